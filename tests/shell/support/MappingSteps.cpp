/*
 * Operates the two mapping dialogs through their own controls, so that the editors' handlers run
 * as they do for a user. The Modbus form wraps a dialog already found by a modal helper, while the
 * functions for the "Mapping" dialog open a cell editor in the association grid and then answer
 * either its drop-down or the separate selector window. The cell has to be opened first, because
 * the drop-down is looked up by name afterwards.
 */
#include "MappingSteps.h"

#include "MainWindowSteps.h"
#include "Screenshots.h"
#include "mappings/gui/FrameViewIOAssociation.h"
#include "mappings/gui/GridViewIOAssociation.h"

#include "views/CanvasFunctionsIO.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Tries the offered registers in list order on the selector itself: if 10 is refused and 11
// accepted, the result is 11. The former register is put back at the end, but the count stays at
// the value passed in.
std::int32_t FirstValidRegister(TComboBox_IOSelector& selector, int count) {
    const std::int32_t kept = selector.GetRegister();
    std::int32_t found = -1;
    for (const TIORegisterDescription& description : selector.RegisterList()) {
        selector.SetRegister(description.Register);
        selector.SetCount(count);
        if (selector.Validate()) {
            found = description.Register;
            break;
        }
    }
    selector.SetRegister(kept);
    return found;
}

// Holds the window by reference, so the form must not outlive the modal action that received it. A
// dialog of another class leaves Dialog null with a failure recorded, and ChooseDirection would
// then dereference null.
TModbusMappingForm::TModbusMappingForm(TModalWindow& window)
    : Window(window), Dialog(qobject_cast<TForm_ViewModbusTCPMapping*>(&window.Widget())) {
    EXPECT_NE(Dialog, nullptr);
}

void TModbusMappingForm::TypeRegister(TComboBox_IOSelector* selector, const QString& text) {
    selector->lineEdit()->clear();
    QTest::keyClicks(selector, text);
    QTest::keyClick(selector, Qt::Key_Return);
}

void TModbusMappingForm::ChooseDirection(int index) const {
    Dialog->ComboBox_Direction->setCurrentIndex(index);
}

// The name is the part after the prefix, so "Word" looks for RadioButton_Word. The button must
// exist, as the result is used directly.
void TModbusMappingForm::ClickType(const QString& name) const {
    Window.Find<QRadioButton>("RadioButton_" + name)->click();
}

int MappingDialogRadioEntry(TForm_ViewMapping& form, const QString& unitName) {
    for (int i = 0; i < form.ComboBox_Destination->count(); ++i) {
        const QString text = form.ComboBox_Destination->itemText(i);
        // The two spaces and the bracket end the unit name, so "Unit 1" does not match an entry
        // that starts with "Unit 10  (".
        if (text.startsWith(unitName + "  (") && text.contains(QStringLiteral("Radio")))
            return i;
    }
    ADD_FAILURE() << "no radio entry of " << unitName.toStdString();
    return -1;
}

void MappingDialogPickRegister(TForm_ViewMapping& form, int row, int column, std::int32_t registerNumber) {
    form.Frame_IOAssociation->EditCell(row, column);
    const bool local = column < 3;
    auto* combo = form.findChild<TComboBoxIODropDown*>(local ? QStringLiteral("ComboBox_LocalRegister")
                                                             : QStringLiteral("ComboBox_RemoteRegister"));
    ASSERT_NE(combo, nullptr);
    int index = -1;
    QStringList offered;
    for (int i = 0; i < combo->RegisterList().size(); ++i) {
        if (combo->RegisterList()[i].Register == registerNumber)
            index = i;
        // Collected only for the failure message, which is cut to 600 characters.
        offered.append(QString::number(combo->RegisterList()[i].Register));
    }
    ASSERT_GE(index, 0) << registerNumber << " of " << offered.join(' ').left(600).toStdString();
    combo->setCurrentIndex(index);
    combo->CloseEditor();
    // Clearing the name keeps a later findChild from returning this finished editor if it has not
    // been deleted yet.
    combo->setObjectName({});
    RunMainWindowEvents();
}

QStringList MappingDialogSelectRegister(TForm_ViewMapping& form, int row, int column,
                                        std::int32_t registerNumber, const QString& screenshot) {
    QStringList pages;
    // Armed before the cell is opened. The lambda fills pages through a reference while the
    // selector is showing, so the list is complete once the events have run.
    const TNextModal selector(QStringLiteral("Form_ViewUnitIOSelector"), [&](TModalWindow& window) {
        // Pages are numbered from 0 without gaps; the first missing number ends the search.
        for (int i = 0;; ++i) {
            auto* tab = window.Widget().findChild<QPushButton*>(QStringLiteral("Tab_%1").arg(i));
            if (!tab)
                break;
            pages.append(tab->text());
        }
        window.Enter(QStringLiteral("Edit_Address"), QString::number(registerNumber));
        // Taken after the address is entered and before OK closes the window, so the picture shows
        // the found register.
        if (!screenshot.isEmpty())
            SaveScreenshot(window.Widget(), screenshot);
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    form.Frame_IOAssociation->EditCell(row, column);
    RunMainWindowEvents();
    EXPECT_TRUE(selector.Acted()) << "no selector for register " << registerNumber;
    return pages;
}
