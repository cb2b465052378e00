// The Connect page: the port chosen in the open list, and the port and address kept between runs.
#include "VTQConfiguratorFixture.h"

#include "foundation/ComPortResolver.h"
#include "foundation/gui/SpinEdit.h"
#include "shell/support/ModuleSteps.h"
#include "views/ScreenScale.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

namespace {

// Opens the list as a click on the closed list does, and waits until it shows.
bool OpenList(QComboBox& combo) {
    combo.showPopup();
    // Events keep running during the wait, so the popup can appear; the result is false if it is
    // still hidden after 5 seconds.
    return WaitWithEvents([&] { return combo.view()->isVisible(); }, 5000);
}

} // namespace

TEST_F(VTQConfiguratorTest, APortIsChosenInsideTheOpenList) {
    Start(SimulatedVtqModule::AnalogueOutput);
    // Set after Start but before the window opens. The two devices become COM1 and COM2, and the
    // mapped COM250 makes the third entry.
    TComPortResolver::Instance().SetDeviceLister([] {
        return QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")};
    });
    FromMenu([&](TModalWindow& w) {
        auto* combo = w.Find<QComboBox>("ComboBox_Port");
        ASSERT_EQ(combo->count(), 3);
        w.Widget().activateWindow();
        // A widget gets the keyboard focus only in an active window, so activation is awaited
        // before the focus is set and checked.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w.Widget(), 5000));
        combo->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(WaitWithEvents([&] { return combo->hasFocus(); }, 5000)) << "the list has the focus";
        // A known starting point: one Down from entry 0 must land on entry 1, COM2.
        combo->setCurrentIndex(0);

        ASSERT_TRUE(OpenList(*combo));
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        EXPECT_TRUE(WaitWithEvents([&] { return !combo->view()->isVisible(); }, 5000));
        EXPECT_EQ(combo->currentText(), "COM2 (/dev/ttyS1)") << "Down and Return inside the open list";

        ASSERT_TRUE(OpenList(*combo));
        // Row 2 is COM250. visualRect answers in viewport coordinates, which is why the click goes
        // to the viewport and not to the view itself.
        const QRect item = combo->view()->visualRect(combo->model()->index(2, 0));
        QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, item.center());
        EXPECT_TRUE(WaitWithEvents([&] { return !combo->view()->isVisible(); }, 5000));
        EXPECT_EQ(Form().SelectedPort(), kPort) << "a click inside the open list";

        ASSERT_TRUE(OpenList(*combo));
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        EXPECT_EQ(Form().SelectedPort(), kPort) << "Escape keeps the choice";
    });
}

TEST_F(VTQConfiguratorTest, ThePortAndSlaveAddressAreKeptBetweenRuns) {
    Start(SimulatedVtqModule::AnalogueOutput);
    TComPortResolver::Instance().SetDeviceLister([] { return QStringList{QStringLiteral("/dev/ttyS0")}; });
    FromMenu([&](TModalWindow& w) {
        EXPECT_EQ(w.Find<QComboBox>("ComboBox_Port")->currentText(), "COM1 (/dev/ttyS0)");
        Connect(w);
        // Changed after connecting, because the simulated module is set up with address 100. Both
        // the port and the address now differ from what a fresh window showed or the module uses,
        // so finding them again proves that they were kept.
        w.Find<TSpinEdit>("SpinEdit_SlaveAddress")->SetValue(42);
    });
    // Restarts the program alone. Going through the fixture's Start would edit the settings file
    // again and replace the module.
    Sandbox.Stop();
    ASSERT_NE(Sandbox.Start(), nullptr);
    FromMenu([&](TModalWindow& w) {
        EXPECT_EQ(Form().SelectedPort(), kPort);
        EXPECT_EQ(w.Find<TSpinEdit>("SpinEdit_SlaveAddress")->Value(), 42);
    });
    // Opened restricted, the window shows 100 in place of the kept 42. Nothing connects here, so
    // the expected type need not match the simulated module.
    EXPECT_TRUE(Show(false, SimulatedVtqModule::DigitalIO, [&](TModalWindow& w) {
        EXPECT_EQ(w.Find<TSpinEdit>("SpinEdit_SlaveAddress")->Value(), 100)
            << "a restricted window presets 100";
    }));
    // The 100 preset by the restricted window was kept when it closed, and so replaces the 42
    // entered earlier.
    FromMenu([&](TModalWindow& w) {
        EXPECT_EQ(w.Find<TSpinEdit>("SpinEdit_SlaveAddress")->Value(), 100) << "what the window showed last";
    });
}

TEST_F(VTQConfiguratorTest, TheCalibrationGridHeadingsStandApart) {
    Start(SimulatedVtqModule::AnalogueOutput, true);
    FromMenu([&](TModalWindow& w) {
        Connect(w);
        ShowPage(w, "TabSheet_AOTCal");
        SaveScreenshot(w.Widget(), "vtq-aot-calibration");
        for (const char* name : {"GroupBox_AINCalGrid", "GroupBox_AOTCalGrid"}) {
            SCOPED_TRACE(name);
            const auto* group = w.Find<QGroupBox>(name);
            QList<std::pair<QString, QRect>> texts;
            for (const QLabel* label : group->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
                // Keeps the headings at the top of the group and passes over the labels further
                // down the grid; the limit is scaled like the form.
                if (label->text().isEmpty() || label->y() > ScaleValue(60))
                    continue;
                // Measures the text as drawn, with the label's alignment and wrapping, because a
                // label can be larger than its text. Moving the rectangle by the label's position
                // puts it in the group's coordinates, where texts of different labels can be
                // compared.
                const QRect text = label->fontMetrics().boundingRect(
                    label->contentsRect(),
                    int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), label->text());
                texts.append({label->text(), text.translated(label->pos())});
            }
            // Guards the loops below, which would pass without checking anything if no heading
            // were found.
            ASSERT_EQ(texts.size(), 7) << "five headings, \"Copy to\" and \"grid\"";
            for (int i = 0; i < texts.size(); ++i) {
                EXPECT_GE(texts[i].second.top(), group->contentsRect().top())
                    << texts[i].first.toStdString() << " is below the group's caption and frame";
                // Starting at i + 1 compares each pair once, 21 pairs for seven texts, and never a
                // text with itself.
                for (int j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(texts[i].second.intersects(texts[j].second))
                        << texts[i].first.toStdString() << " / " << texts[j].first.toStdString();
            }
        }
    });
}
