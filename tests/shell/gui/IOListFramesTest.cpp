// The tables of a D8 unit's I/O points: headings and lines per kind, cell texts, changes made elsewhere,
// and the ways to edit a point from its row (with a stand-in of the point's edit dialog).
#include "shell/support/ShellTestSupport.h"

#include "project/ProjectFixtures.h"
#include "project/UnitTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "foundation/FixedFormats.h"
#include "platform/WindowMessage.h"
#include "project/IOAnalogueObject.h"
#include "project/IOsObject.h"
#include "project/UnitClassD8.h"
#include "project/UnitClassD8IOs.h"
#include "project/UnitsObject.h"
#include "shell/gui/FrameViewIOsBase.h"
#include "shell/gui/ListViewIO.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

// Lets pending paints, posted events and deferred deletes happen before a test goes on. It does
// not stand in for the idle tick, which the rename test sends by itself. The explicit
// DeferredDelete is needed because processEvents outside an event loop leaves those requests
// waiting.
void RunIOListEvents() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The text with the PC's decimal separator in place of ".".
QString Local(QString text) {
    // The text is taken by value, so the replacement works on a copy. All dots are replaced, which
    // suits a single number but not a text with other dots in it.
    return text.replace(QLatin1Char('.'), LocalFormatSettings().DecimalSeparator);
}

// Stands in for the point's "IO Edit" dialog: "Edit_Name" with the point's name; OK gives it the name.
class TIOListEditStandIn : public QDialog {
public:
    explicit TIOListEditStandIn(TIO* point) : FPoint(point) {
        // The object names are what the tests go by: TNextModal waits for this form name, and the
        // edit and buttons are found by theirs. Renaming one here breaks the tests at run time,
        // not at compile time.
        setObjectName(QStringLiteral("Form_ViewIOEdit"));
        Edit = new QLineEdit(point->GetName(), this);
        Edit->setObjectName(QStringLiteral("Edit_Name"));
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("BitBtn_OK"));
        // There is no layout, so the buttons are placed by hand to keep them off the edit and each
        // other.
        ok->move(0, 30);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
        cancel->move(80, 30);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    int Run() {
        // Closing the dialog in any way other than OK returns before the name is committed, which
        // leaves the point unchanged.
        if (exec() != QDialog::Accepted)
            return 2;
        FPoint->SetUserNameAndCommit(nullptr, Edit->text());
        return 1;
    }
    QLineEdit* Edit = nullptr;

private:
    // Not owned; the point must outlive the dialog, because Run writes to it after the dialog has
    // closed.
    TIO* FPoint;
};

// The stand-in's class, under the dialog's registered name.
const TClassRef& IOEditStandInClass() {
    // Static, so every call gives the same class reference and its address stays valid for the
    // whole run of the program.
    static const TClassRef ref(QStringLiteral("TForm_ViewIOEdit"), &TObject::ClassRef());
    return ref;
}

// Holds one D8M unit, a shown host window and at most one frame at a time. A test sets the points
// and the scaling setting, calls Make, and then reads the table through Headings and Cell.
class IOListFrames : public ProjectTest {
protected:
    IOListFrames() : FProject(NewProject(QStringLiteral("IOList"))) {
        TUnits& units = *FProject->Units();
        Unit = AsUnitD8M(units.AddUnit(units.CreateUnit(QStringLiteral("D8M"))));
        Unit->SetUnitName(nullptr, QStringLiteral("U"));
        Unit->SaveToProject(true, false);
        // The host has a real size and is shown, so the grid gets cell rectangles that can be
        // clicked and receives paint events.
        FHost.resize(900, 500);
        FHost.show();
    }
    ~IOListFrames() override {
        // The frame goes before the host and the project it displays. The pointer may be null
        // here, if no frame was made or it is already gone, and deleting null does nothing.
        delete FFrame;
        RunIOListEvents();
    }

    TIOs& IOs() const { return *Unit->IOs(); }
    TIOsD8& IOsD8() const { return *AsIOsD8(Unit->IOs()); }
    // The dynamic_cast also accepts points of derived classes, so the list can mix kinds. The
    // order is that of the unit, and tests rely on it when they take entry 0 for row 1.
    template <class T> QList<T*> PointsOf() const {
        QList<T*> points;
        for (TIO* point : IOs().Points())
            if (auto* typed = dynamic_cast<T*>(point))
                points.append(typed);
        return points;
    }
    // The kind's frame as its navigator node makes it.
    template <class T> T* Make(const std::function<QObject*(TIOsD8&, QWidget*)>& operation) {
        // The previous frame is deleted first, so that no two tables follow the same points. A
        // result of another class than T leaves the pointer null, and the caller's ASSERT reports
        // it.
        delete FFrame;
        FFrame = qobject_cast<T*>(operation(IOsD8(), &FHost));
        if (FFrame) {
            FFrame->resize(FHost.size());
            FFrame->show();
        }
        RunIOListEvents();
        return static_cast<T*>(FFrame.data());
    }
    // Needs a successful Make beforehand, as it dereferences the current frame.
    TFrame_DrawGrid& Grid() const { return *FFrame->FrameTable(); }
    // The headings of the grid's shown line.
    QStringList Headings() const {
        QStringList texts;
        TListViewItem* heading = Grid().GetRowItem(0);
        // The grid has as many columns as its widest line, so shorter lines end in empty titles.
        // Analogue inputs have 12 columns while "Low and High Values" fills 10; the last two are
        // dropped below. An empty title in the middle would stay, so positions in the list remain
        // column numbers.
        for (int column = 0; column < Grid().DrawGrid()->ColCount(); ++column)
            texts.append(
                heading->GetColumnTitle(heading->GetFieldID(Grid().FieldSetIndex(), column), column));
        while (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast();
        return texts;
    }
    // The cell of the data row (from 1) under the heading on the shown line.
    QString Cell(int row, const QString& heading) const {
        const int column = int(Headings().indexOf(heading));
        EXPECT_GE(column, 0) << heading.toStdString();
        return Grid().GetRowItem(row)->GetLineCellText(row, Grid().FieldSetIndex(), column);
    }
    // Has to be called before Make, since the columns are settled when the frame is created. The
    // old settings are ended before the new ones are made.
    void SetDisplayAOTScaling(bool on) {
        FSettings.reset();
        FSettings.emplace(QByteArray("[D8]\r\nDisplayAOTScaling=") + (on ? "yes" : "no") + "\r\n");
        ASSERT_TRUE(FSettings->Loaded);
    }
    // The stand-in dialog registered under the edit dialog's name.
    void RegisterEditStandIn() {
        const TClassRef& ref = IOEditStandInClass();
        // The maker notes who asked for the dialog and refers to this fixture through the captured
        // this, so each test that edits has to register again for itself.
        ref.SetFactory<TFormViewMaker>(std::function<TFormViewMaker>([this](const TFormViewRequest& request) {
            EditOwners.append(request.Owner);
            return new TIOListEditStandIn(AsIO(request.Object));
        }));
        // The cast relies on the maker above having produced the form; both factories belong to
        // the same class reference and must be changed together.
        ref.SetFactory<TFormModalRunner>(std::function<TFormModalRunner>(
            [](QObject* form) { return static_cast<TIOListEditStandIn*>(form)->Run(); }));
        RegisterViewClass(ref);
    }

    std::unique_ptr<TProject> FProject;
    TUnitD8M* Unit = nullptr;
    QWidget FHost;
    QPointer<TFrame_ViewIOsBase> FFrame;
    std::optional<TSettingsFile> FSettings;
    QList<QObject*> EditOwners;
};

// These five give the member calls one common shape, so that Make and the table of cases can take
// them as values. The widget passed in becomes the parent of the frame.
QObject* DigitalInputs(TIOsD8& ios, QWidget* parent) {
    return ios.CreateDigitalInputsFrame(nullptr, parent);
}
QObject* DigitalOutputs(TIOsD8& ios, QWidget* parent) {
    return ios.CreateDigitalOutputsFrame(nullptr, parent);
}
QObject* PulsedOutputs(TIOsD8& ios, QWidget* parent) {
    return ios.CreatePulsedOutputsFrame(nullptr, parent);
}
QObject* AnalogueInputs(TIOsD8& ios, QWidget* parent) {
    return ios.CreateAnalogueInputsFrame(nullptr, parent);
}
QObject* AnalogueOutputs(TIOsD8& ios, QWidget* parent) {
    return ios.CreateAnalogueOutputsFrame(nullptr, parent);
}

// ---- the kinds ----

TEST_F(IOListFrames, EachKindHasItsCaptionColumnsAndLines) {
    struct TCase {
        const char* Name;
        std::function<QObject*(TIOsD8&, QWidget*)> Operation;
        bool Scaling;
        QString Caption;
        int Columns;
        // The headings of lines 0, 1 and 2 (one line for the digital kinds).
        QList<QStringList> Lines;
    };
    const QStringList outputStart = {"#", "Name", "Fail-Safe Time (Sec)", "Fail-Safe Value (mA)", "Address"};
    const QStringList inputStart = {"#",      "Name",   "Filter (Sec)", "Lower Setpoint", "Upper Setpoint",
                                    "Invert", "Window", "Address"};
    // The column count is that of the widest line: 8 common columns and 4 for the registers make
    // 12 for inputs, 5 and 4 make 9 for outputs with scaling. With scaling off, the output's three
    // lines are all the same 5 columns.
    const QList<TCase> cases = {
        {"digital inputs",
         DigitalInputs,
         false,
         "Digital Inputs",
         4,
         {{"#", "Name", "Debounce Time (Sec)", "Address"}}},
        {"digital outputs",
         DigitalOutputs,
         false,
         "Digital Outputs",
         5,
         {{"#", "Name", "Fail-Safe Time (Sec)", "Fail-Safe State", "Address"}}},
        {"pulsed outputs",
         PulsedOutputs,
         false,
         "Pulsed Outputs",
         4,
         {{"#", "Name", "Update Time (Sec)", "Address"}}},
        {"analogue inputs",
         AnalogueInputs,
         false,
         "Analogue Inputs",
         12,
         {inputStart + QStringList{"Low", "High"}, inputStart + QStringList{"Offset", "Multiplier"},
          inputStart + QStringList{"Low", "Reg Low", "High", "Reg High"}}},
        {"analogue outputs without scaling",
         AnalogueOutputs,
         false,
         "Analogue Outputs",
         5,
         {outputStart, outputStart, outputStart}},
        {"analogue outputs with scaling",
         AnalogueOutputs,
         true,
         "Analogue Outputs",
         9,
         {outputStart + QStringList{"Low", "High"}, outputStart + QStringList{"Offset", "Multiplier"},
          outputStart + QStringList{"Reg Low", "Low", "Reg High", "High"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetDisplayAOTScaling(c.Scaling);
        auto* frame = Make<TFrame_ViewIOsBase>(c.Operation);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GroupBoxTable()->title(), c.Caption);
        EXPECT_EQ(Grid().DrawGrid()->ColCount(), c.Columns);
        EXPECT_EQ(Grid().DrawGrid()->FixedRows(), 1);
        EXPECT_EQ(Grid().DrawGrid()->FixedCols(), 1);
        EXPECT_GT(Grid().Rows().DataItemCount(), 0);
        // The digital and pulsed kinds are not of the analogue frame class and have no format
        // combo, so their case ends after the one line of headings.
        auto* analogue = qobject_cast<TFrame_ViewAnalogue*>(frame);
        if (!analogue) {
            EXPECT_EQ(Headings(), c.Lines.at(0));
            continue;
        }
        // Opens on the register values, which the combo offers as its third item.
        EXPECT_EQ(Grid().FieldSetIndex(), 2);
        EXPECT_EQ(analogue->ComboBox_DisplayFormat->currentText(), "Register Values");
        EXPECT_EQ(Headings(), c.Lines.at(2));
        for (const int line : {0, 1, 2}) {
            // Each line is chosen through the combo as a user would, and the grid must follow at
            // once, without a new frame.
            analogue->ComboBox_DisplayFormat->setCurrentIndex(line);
            EXPECT_EQ(Grid().FieldSetIndex(), line);
            EXPECT_EQ(Headings(), c.Lines.at(line)) << "line " << line;
        }
        EXPECT_EQ(analogue->ComboBox_DisplayFormat->itemText(0), "Low and High Values");
        EXPECT_EQ(analogue->ComboBox_DisplayFormat->itemText(1), "Offset and Multiplier");
    }
}

// ---- cell texts ----

TEST_F(IOListFrames, DigitalOutputsShowDisabledFailSafeAndTheState) {
    const QList<TIODot*> outputs = PointsOf<TIODot>();
    ASSERT_GE(outputs.size(), 2);
    // A time of 0 reads as "Disabled" and 5 as a number. Two points with different states show
    // that each row takes its text from its own point.
    outputs[0]->SetFailSafeTime(0);
    outputs[1]->SetFailSafeTime(5);
    outputs[1]->SetFailSafeState(true);
    ASSERT_NE(Make<TFrame_ViewDigitalOutputs>(DigitalOutputs), nullptr);
    EXPECT_EQ(Grid().Rows().DataItemCount(), outputs.size());
    EXPECT_EQ(Cell(1, "#"), "1");
    EXPECT_EQ(Cell(2, "#"), "2");
    EXPECT_EQ(Cell(1, "Name"), outputs[0]->GetName());
    EXPECT_EQ(Cell(1, "Fail-Safe Time (Sec)"), "Disabled");
    EXPECT_EQ(Cell(2, "Fail-Safe Time (Sec)"), "5");
    EXPECT_EQ(Cell(1, "Fail-Safe State"), "OFF");
    EXPECT_EQ(Cell(2, "Fail-Safe State"), "ON");
    EXPECT_EQ(Cell(2, "Address"), QString::number(outputs[1]->GetRegister()));
    SaveScreenshot(FHost, QStringLiteral("io-list-digital-outputs"));
}

TEST_F(IOListFrames, InputsAndPulsedOutputsShowTheirTimes) {
    TIODin* input = PointsOf<TIODin>().value(0);
    TIOPot* pulsed = PointsOf<TIOPot>().value(0);
    ASSERT_NE(input, nullptr);
    input->SetDebounceTime(1.25);
    ASSERT_NE(Make<TFrame_ViewDigitalInputs>(DigitalInputs), nullptr);
    EXPECT_EQ(Cell(1, "Debounce Time (Sec)"), Local("1.25"));
    // A unit without pulsed outputs skips this part; the value(0) above gives null for an empty
    // list.
    if (pulsed) {
        pulsed->SetUpdateTime(30);
        ASSERT_NE(Make<TFrame_ViewPulsedOutputs>(PulsedOutputs), nullptr);
        EXPECT_EQ(Cell(1, "Update Time (Sec)"), "30");
    }
}

TEST_F(IOListFrames, AnalogueCellsOnEachLine) {
    TIOAin* input = nullptr;
    // PointsOf also returns points of derived classes, so those that AsIOPin or AsIOAinV
    // recognises are passed over and the first of the rest is kept.
    for (TIOAin* point : PointsOf<TIOAin>())
        if (!AsIOPin(point) && !AsIOAinV(point))
            input = input ? input : point;
    ASSERT_NE(input, nullptr);
    input->SetFilterTime(2.5);
    input->SetSetPointLow(4);
    input->SetSetPointHigh(16.5);
    input->SetSetPointInvert(true);
    input->SetRegLow(8192);
    // The high register is below the low one; the cells must show both as they are, without
    // sorting them.
    input->SetRegHigh(4095);
    auto* frame = Make<TFrame_ViewAnalogueInputs>(AnalogueInputs);
    ASSERT_NE(frame, nullptr);
    // The point chosen need not be the first in the table, so its row is asked for and not
    // assumed.
    const int row = Grid().RowOfObject(input);
    ASSERT_GT(row, 0);
    EXPECT_EQ(Cell(row, "Filter (Sec)"), Local("2.5"));
    EXPECT_EQ(Cell(row, "Lower Setpoint"), "4");
    EXPECT_EQ(Cell(row, "Upper Setpoint"), Local("16.5"));
    EXPECT_EQ(Cell(row, "Invert"), "ON");
    EXPECT_EQ(Cell(row, "Window"), "OFF");
    EXPECT_EQ(Cell(row, "Reg Low"), " 8192 (2000 Hex)");
    EXPECT_EQ(Cell(row, "Reg High"), " 4095 (0FFF Hex)");
    EXPECT_EQ(Cell(row, "Low"), FloatToStrPrecision(6, input->GetEngLow()) + " " + input->Units());
    SaveScreenshot(FHost, QStringLiteral("io-list-analogue-inputs"));

    frame->ComboBox_DisplayFormat->setCurrentIndex(0);
    // The unit is cut or padded to two characters, so "mA" stays as it is and "V" would become "
    // V".
    const QString units = input->Units().left(2).rightJustified(2);
    // On this line the values are computed from the default low register and AnalogueHighRegister,
    // not from the registers set above, and are shown with two decimals beside the signal they
    // belong to.
    EXPECT_EQ(Cell(row, "Low"), Local(QString::number(input->RegToEng(input->DefaultLowRegister()), 'f', 2)) +
                                    " " + units + " => " + input->GetLowLabel());
    EXPECT_EQ(Cell(row, "High"), Local(QString::number(input->RegToEng(AnalogueHighRegister), 'f', 2)) + " " +
                                     units + " => 20mA");
    frame->ComboBox_DisplayFormat->setCurrentIndex(1);
    EXPECT_EQ(Cell(row, "Offset"), QString::number(input->GetZero()) + " Count");
    EXPECT_EQ(Cell(row, "Multiplier"),
              Local(QString::number(input->GetSpan())) + " " + input->ScalingUnits());
}

TEST_F(IOListFrames, RegisterTextsAreFivePlacesAndUpperCaseHex) {
    // The number is padded on the left to five places, so 8192 gets one blank, 0 gets four and
    // 65535 none. The hexadecimal part has four digits, enough for 65535.
    EXPECT_EQ(IORegisterText(8192), " 8192 (2000 Hex)");
    EXPECT_EQ(IORegisterText(0), "    0 (0000 Hex)");
    EXPECT_EQ(IORegisterText(4095), " 4095 (0FFF Hex)");
    EXPECT_EQ(IORegisterText(65535), "65535 (FFFF Hex)");
}

TEST_F(IOListFrames, AnalogueOutputsShowFailSafeValueAndDisabledTime) {
    SetDisplayAOTScaling(false);
    const QList<TIOAot*> outputs = PointsOf<TIOAot>();
    ASSERT_GE(outputs.size(), 1);
    outputs[0]->SetFailSafeTime(0);
    outputs[0]->SetFailSafeValue(12.5);
    ASSERT_NE(Make<TFrame_ViewAnalogueOutputs>(AnalogueOutputs), nullptr);
    EXPECT_EQ(Cell(1, "Fail-Safe Time (Sec)"), "Disabled");
    EXPECT_EQ(Cell(1, "Fail-Safe Value (mA)"), Local("12.5"));

    // With the scaling columns, line 2 shows the register before the engineering value.
    SetDisplayAOTScaling(true);
    outputs[0]->SetRegLow(0);
    outputs[0]->SetRegHigh(65535);
    // A new frame is made after the setting changes, because the one already open keeps the
    // columns it was created with.
    ASSERT_NE(Make<TFrame_ViewAnalogueOutputs>(AnalogueOutputs), nullptr);
    EXPECT_EQ(Cell(1, "Reg Low"), "    0 (0000 Hex)");
    EXPECT_EQ(Cell(1, "Reg High"), "65535 (FFFF Hex)");
    EXPECT_EQ(Cell(1, "High"), FloatToStrPrecision(6, outputs[0]->GetEngHigh()) + " " + outputs[0]->Units());
    SaveScreenshot(FHost, QStringLiteral("io-list-analogue-outputs-scaling"));
}

// ---- changes made elsewhere ----

TEST_F(IOListFrames, ARenameElsewhereRepaintsAtOnceAndSizesTheColumnsOnTheNextTick) {
    TIODot* output = PointsOf<TIODot>().value(0);
    ASSERT_NE(output, nullptr);
    ASSERT_NE(Make<TFrame_ViewDigitalOutputs>(DigitalOutputs), nullptr);
    // A scroll area paints its contents on the viewport, so the paint events have to be counted
    // there and not on the grid.
    QWidget* viewport = Grid().DrawGrid()->viewport();
    struct TPaintCounter : QObject {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            // The comparison adds 1 for a paint event and 0 for others. Returning false lets the
            // event go on, so the grid still paints.
            Paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    viewport->installEventFilter(&counter);
    // Paints still pending from the creation are used up before the counter is set to zero;
    // otherwise they would pass for a repaint after the rename.
    RunIOListEvents();
    counter.Paints = 0;
    const int width = Grid().DrawGrid()->ColWidth(1);
    EXPECT_TRUE(FFrame->IsUpToDate());

    const QString name = QStringLiteral("A much longer name than any default name");
    // The name is changed through the unit's register names, not through the frame, so the frame
    // learns of it by notification alone.
    IOs().SetRegisterName(output->GetRegister(), name);
    RunIOListEvents();
    EXPECT_EQ(Cell(1, "Name"), name);
    EXPECT_GT(counter.Paints, 0) << "repainted at once";
    EXPECT_EQ(Grid().DrawGrid()->ColWidth(1), width) << "sized only on the idle tick";
    EXPECT_FALSE(FFrame->IsUpToDate());

    // The tick is sent by hand, since the event rounds above do not produce one. It widens the
    // column and makes the frame up to date again.
    SendWindowMessage(FFrame, WM_IDLE_TICK);
    EXPECT_GT(Grid().DrawGrid()->ColWidth(1), width);
    EXPECT_TRUE(FFrame->IsUpToDate());
    viewport->removeEventFilter(&counter);
}

// ---- editing from a row ----

TEST_F(IOListFrames, EveryWayToEditOpensThePointsDialogAndShowsTheResult) {
    RegisterEditStandIn();
    const QList<TIODot*> outputs = PointsOf<TIODot>();
    ASSERT_GE(outputs.size(), 2);
    ASSERT_NE(Make<TFrame_ViewDigitalOutputs>(DigitalOutputs), nullptr);
    TDrawGrid* grid = Grid().DrawGrid();
    struct TWay {
        const char* Name;
        std::function<void()> Edit;
    };
    // Each way targets row 2, which is outputs[1]. The double click comes first and sets no row
    // beforehand, so the click itself has to select the row. Enter needs the focus on the grid for
    // the key to be handled there.
    const QList<TWay> ways = {
        {"double click",
         [&] {
             const QRect cell = grid->CellRect(1, 2);
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
         }},
        {"Enter",
         [&] {
             grid->SetRow(2);
             grid->setFocus();
             QTest::keyClick(grid, Qt::Key_Return);
         }},
        {"Edit button",
         [&] {
             grid->SetRow(2);
             FFrame->findChild<QPushButton*>(QStringLiteral("BitBtn_Edit"))->click();
         }},
        {"popup menu",
         [&] {
             grid->SetRow(2);
             FFrame->PopupMenu()->findChild<QAction*>(QStringLiteral("pum_Edit"))->trigger();
         }},
    };
    int n = 0;
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.Name);
        const QString name = QStringLiteral("Valve %1").arg(++n);
        QString shownName;
        // Registered before the edit starts, because the modal dialog runs inside way.Edit().
        const TNextModal dialog(QStringLiteral("Form_ViewIOEdit"), [&](TModalWindow& window) {
            shownName = window.Find<QLineEdit>(QStringLiteral("Edit_Name"))->text();
            window.Enter(QStringLiteral("Edit_Name"), name);
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        way.Edit();
        RunIOListEvents();
        EXPECT_TRUE(dialog.Acted());
        // The first round finds the default name, later ones the name given in the round before,
        // for example "Valve 1" in round 2. That proves the dialog opens on the current value.
        EXPECT_EQ(shownName, n == 1 ? outputs[1]->GetDefaultName() : QStringLiteral("Valve %1").arg(n - 1));
        EXPECT_EQ(outputs[1]->GetName(), name);
        EXPECT_EQ(Cell(2, "Name"), name);
    }
    // One dialog was made for each way, and the frame was the owner each time, whichever way led
    // to it.
    EXPECT_EQ(EditOwners.size(), ways.size());
    for (QObject* owner : EditOwners)
        EXPECT_EQ(owner, FFrame.data());

    // Cancel changes nothing.
    const TNextModal cancel(QStringLiteral("Form_ViewIOEdit"),
                            [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_Cancel")); });
    // Row 1 has not been edited so far, so its default name after Cancel shows that nothing was
    // written.
    grid->SetRow(1);
    FFrame->Edit();
    RunIOListEvents();
    EXPECT_TRUE(cancel.Acted());
    EXPECT_EQ(Cell(1, "Name"), outputs[0]->GetDefaultName());
}

TEST_F(IOListFrames, ADoubleClickOnTheHeadingEditsNothing) {
    RegisterEditStandIn();
    ASSERT_NE(Make<TFrame_ViewDigitalOutputs>(DigitalOutputs), nullptr);
    TDrawGrid* grid = Grid().DrawGrid();
    // The dialog must not open, but if it did, this action would close it and the test would fail
    // at the check instead of waiting in a modal loop.
    const TNextModal dialog(QStringLiteral("Form_ViewIOEdit"),
                            [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_Cancel")); });
    // Row 0 of the grid is the heading, and the same double click on row 2 does open the dialog in
    // the test above.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 0).center());
    RunIOListEvents();
    EXPECT_FALSE(dialog.Acted());
    EXPECT_TRUE(EditOwners.isEmpty());
}

} // namespace
