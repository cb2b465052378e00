// Every action of the configurator against every failure of the line: the window ends in time and stays
// usable, names the cause, and neither shows nor writes a value that was not read or given.
#include "VTQConfiguratorFixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>

#include <unistd.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

using TFault = SimulatedVtqModule::TFault;

// The first five leave the window open. Closed is the user shutting the window while a reply is
// still on its way, so it must be the last fault of a window.
enum class TLineFault { NothingListening, Mute, Dropped, DamagedReply, Refused, Closed };

// The name goes into the test trace, so a failed expectation tells which cell it came from. The
// default branch stands for Closed.
const char* FaultName(TLineFault fault) {
    switch (fault) {
    case TLineFault::NothingListening:
        return "nothing listening";
    case TLineFault::Mute:
        return "accepted but mute";
    case TLineFault::Dropped:
        return "dropped in the middle";
    case TLineFault::DamagedReply:
        return "damaged reply";
    case TLineFault::Refused:
        return "refused command";
    default:
        return "closed at a wait";
    }
}

// The cause each fault is named with.
QString CauseOf(TLineFault fault) {
    // NothingListening, Mute and Dropped share the default text, because from the window's side
    // all three are a request without a reply. Cell does not ask for the cause of Closed. The 04
    // is the exception code RunWithFault gives the module, so the two must change together.
    switch (fault) {
    case TLineFault::DamagedReply:
        return QStringLiteral("Invalid or no response.");
    case TLineFault::Refused:
        return QStringLiteral("Modbus Exception Response = 04.");
    default:
        return QStringLiteral("does not answer");
    }
}

// A read waits this long in all; a silent module costs two of them.
constexpr int kMatrixReadWait = 250;
// A delayed reply for the close at a wait, shorter than a silent module.
constexpr int kMatrixDelay = 300;
// What a cell may take on a loaded machine: one silent wait and the healthy exchanges around it.
constexpr qint64 kMatrixCellLimit = 5000;

// Both keys must be set on a module again whenever it is replaced, which Revive does. The test
// body sets them on the first one.
constexpr std::uint16_t kMatrixSaveKey1 = 0x1234;
constexpr std::uint16_t kMatrixSaveKey2 = 0x4321;

// The module registers before a cell.
using THoldingSnapshot = std::map<int, std::uint16_t>;

// Covers registers 1 to 210, above the highest one a row checks (203). A row that checks a higher
// register needs a larger bound here, since ExpectHoldingFrom looks registers up with at(), which
// throws on a missing key.
THoldingSnapshot Snapshot(const SimulatedVtqModule& module) {
    THoldingSnapshot registers;
    for (int reg = 1; reg <= 210; ++reg)
        registers[reg] = module.HoldingRegister(reg);
    return registers;
}

// A null control and a control without the property both count as not marked, because an invalid
// QVariant converts to false.
bool Marked(const QWidget* control) {
    return control && control->property("Unread").toBool();
}

// Each register holds what it held or what the user gave.
void ExpectHoldingFrom(const SimulatedVtqModule& module, const THoldingSnapshot& before, int first, int count,
                       std::uint16_t given) {
    // The choice is made register by register, since an action broken off between two requests may
    // leave some registers new and others old. What fails is a third value, one that was neither
    // in the module before nor entered.
    for (int reg = first; reg < first + count; ++reg) {
        const std::uint16_t now = module.HoldingRegister(reg);
        EXPECT_TRUE(now == before.at(reg) || now == given) << "register " << reg << " holds " << now;
    }
}

// Two values a cell's module alternates between, so that what a failed read left is never what the
// module holds now.
std::uint16_t Pick(int cell, std::uint16_t even, std::uint16_t odd) {
    // Neighbouring cells differ in parity. After cell 3 has shown 6250, cell 4 sets 3125, so a
    // 6250 left in the window without a mark fails the check.
    return cell % 2 == 0 ? even : odd;
}

// One count is 32 ms, rounded to whole seconds: 3125 counts are 100 s, shown as 0:01:40, and 6250
// are 200 s, shown as 0:03:20.
QTime TimeOfCount(std::uint16_t count) {
    return QTime(0, 0).addSecs(int(std::lround(count * 32 / 1000.0)));
}

// One action of the window and how to judge it. Ready calls Prepare and then Enter, RunWithFault
// or Usable calls Act, and Check comes last. The rows are filled by position, so a new field
// belongs at the end with a default, and a row that sets CauseInTips must also give SaveRegister.
struct TMatrixRow {
    const char* Name;
    std::uint16_t ModuleType;
    const char* Page;
    // The request of the action (from 1) from which the dropped, damaged, refused and closed faults act.
    int Middle;
    // The module's values for the cell.
    std::function<void(SimulatedVtqModule&, int cell)> Prepare;
    // The user's values before the action.
    std::function<void(TModalWindow&)> Enter;
    std::function<void(TModalWindow&)> Act;
    // Nothing not read is shown as read and nothing not given is written; with healthy, the action did
    // all it should.
    std::function<void(TModalWindow&, const SimulatedVtqModule&, const THoldingSnapshot&, int cell,
                       bool healthy)>
        Check;
    // The command register a completed action saves with; 0 for none.
    int SaveRegister = 0;
    // The action shows no box: its cause is in the tips of the values it could not read.
    bool CauseInTips = false;
};

// A time picker cannot be emptied, so a picker that was not read may still display some time as
// long as it carries the mark.
void ExpectUpdateTimes(TModalWindow& w, std::uint16_t count) {
    for (int i = 1; i <= 8; ++i) {
        const auto* picker = w.Find<QTimeEdit>(QStringLiteral("TimeEdit_UpdateTime%1").arg(i));
        EXPECT_TRUE(picker->time() == TimeOfCount(count) || Marked(picker)) << "update time " << i;
    }
}

// A row whose title is marked must have no button checked. In an unmarked row the button of the
// given column is checked and the other two are not.
void ExpectScaleGrid(TModalWindow& w, const QString& prefix, int column) {
    for (int row = 1; row <= 8; ++row) {
        const auto* title = w.Find<QLabel>(prefix + QStringLiteral("_Title%1").arg(row));
        for (int c = 1; c <= 3; ++c) {
            const bool checked =
                w.Find<QRadioButton>(prefix + QStringLiteral("_%1_%2").arg(row).arg(c))->isChecked();
            EXPECT_EQ(checked, !Marked(title) && c == column) << "row " << row << " column " << c;
        }
    }
}

// Stricter than the check of the times: a marked edit must also be empty, so an old number beside
// a mark fails.
void ExpectEdits(TModalWindow& w, const QString& name, const QString& value) {
    for (int i = 1; i <= 8; ++i) {
        const auto* edit = w.Find<QLineEdit>(name + QString::number(i));
        EXPECT_TRUE(edit->text() == value || (Marked(edit) && edit->text().isEmpty()))
            << name.toStdString() << i << " shows " << edit->text().toStdString();
    }
}

// The low two bits give the column of the scale grid: 0x1101 & 3 is 1, labelled 0 to 5V, and
// 0x1102 & 3 is 2, labelled 0 to 10V.
std::uint16_t ScaleCode(int cell) {
    return Pick(cell, 0x1101, 0x1102);
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. The lambdas capture nothing; whatever changes from cell to cell reaches them through the
// cell number.
const std::vector<TMatrixRow>& MatrixRows() {
    static const std::vector<TMatrixRow> rows = {
        {"connect", SimulatedVtqModule::AnalogueOutput, "TabSheet_Connect", 3,
         [](SimulatedVtqModule& m, int cell) {
             for (int i = 0; i < 8; ++i) {
                 m.SetInputRegister(133 + i, 4353);
                 m.SetInputRegister(101 + i, ScaleCode(cell));
                 m.SetHoldingRegister(109 + i, Pick(cell, 3125, 6250));
                 m.SetInputRegister(125 + i, Pick(cell, 300, 400));
             }
         },
         [](TModalWindow&) {}, [](TModalWindow& w) { w.Click("Button_Connect"); },
         [](TModalWindow& w, const SimulatedVtqModule&, const THoldingSnapshot&, int cell, bool healthy) {
             const auto* pages = w.Find<QTabWidget>("PageControl");
             // A hidden output page means the connection did not come about. That is acceptable
             // after a fault, and there are then no values to judge.
             if (!pages->isTabVisible(TForm_VTQConfigure::pgVoltageOutput)) {
                 EXPECT_FALSE(healthy);
                 return;
             }
             ExpectScaleGrid(w, "RadioButton_VO", ScaleCode(cell) & 3);
             ExpectUpdateTimes(w, Pick(cell, 3125, 6250));
             ExpectEdits(w, "Edit_AOTCalSpan", QString::number(Pick(cell, 300, 400)));
             // The label may be empty or say that the channel was not read, but if it names a
             // range, it must be the range of this cell's scale code.
             const QString channel = w.Find<QLabel>("Label_Channel1")->text();
             EXPECT_TRUE(channel.isEmpty() || channel == "AOT1: not read" ||
                         channel == (ScaleCode(cell) == 0x1101 ? "AOT1: 0 to 5V" : "AOT1: 0 to 10V"))
                 << channel.toStdString();
             // The helpers above accept a marked value as well. Ruling out the mark on a healthy
             // line is what forces the real value to be there, and the other reading rows work the
             // same way.
             if (healthy) {
                 EXPECT_FALSE(Marked(w.Find<QLabel>("RadioButton_VO_Title1")));
             }
         }},
        {"set comms", SimulatedVtqModule::AnalogueOutput, "TabSheet_Comms", 2,
         [](SimulatedVtqModule&, int) {}, [](TModalWindow& w) { w.Choose("ComboBox_CommsBaudRate", 3); },
         [](TModalWindow& w) { w.Click("Button_SetComms"); },
         [](TModalWindow&, const SimulatedVtqModule& m, const THoldingSnapshot& before, int, bool healthy) {
             // Either register may still hold its old value after a fault, for the two are judged
             // separately. This row has no save register, so no save count is compared.
             ExpectHoldingFrom(m, before, 202, 1, 96);
             ExpectHoldingFrom(m, before, 203, 1, 0x0011);
             if (healthy) {
                 EXPECT_EQ(m.HoldingRegister(202), 96);
             }
         }},
        {"read update times", SimulatedVtqModule::AnalogueOutput, "TabSheet_PulsedOutputsSetup", 2,
         [](SimulatedVtqModule& m, int cell) {
             for (int i = 0; i < 8; ++i)
                 m.SetHoldingRegister(109 + i, Pick(cell, 3125, 6250));
         },
         [](TModalWindow&) {}, [](TModalWindow& w) { w.Click("Button_ReadUpdateTimes"); },
         [](TModalWindow& w, const SimulatedVtqModule&, const THoldingSnapshot&, int cell, bool healthy) {
             ExpectUpdateTimes(w, Pick(cell, 3125, 6250));
             if (healthy) {
                 EXPECT_FALSE(Marked(w.Find<QTimeEdit>("TimeEdit_UpdateTime1")));
             }
         }},
        {"save update times", SimulatedVtqModule::AnalogueOutput, "TabSheet_PulsedOutputsSetup", 2,
         [](SimulatedVtqModule&, int) {},
         [](TModalWindow& w) {
             for (int i = 1; i <= 8; ++i)
                 w.Find<QTimeEdit>(QStringLiteral("TimeEdit_UpdateTime%1").arg(i))->setTime(QTime(0, 0, 5));
         },
         [](TModalWindow& w) { w.Click("Button_SaveUpdateTimes"); },
         [](TModalWindow&, const SimulatedVtqModule& m, const THoldingSnapshot& before, int, bool healthy) {
             // The 5 s entered are 5000 / 32 = 156.25 counts, written as 156.
             ExpectHoldingFrom(m, before, 109, 8, 156);
             // Register 116 is the last of the eight from 109, so the healthy run is checked at
             // the far end of the block. The other saving rows look at a last register too.
             if (healthy) {
                 EXPECT_EQ(m.HoldingRegister(116), 156);
             }
         },
         194},
        {"save configuration", SimulatedVtqModule::AnalogueOutput, "TabSheet_VO", 2,
         [](SimulatedVtqModule& m, int) {
             // The start value 257 differs from the 4353 a save writes, so a healthy save that
             // wrote nothing would be noticed.
             for (int i = 0; i < 8; ++i)
                 m.SetHoldingRegister(133 + i, 257);
         },
         [](TModalWindow&) {}, [](TModalWindow& w) { w.Click("Button_VOSaveConfig"); },
         [](TModalWindow&, const SimulatedVtqModule& m, const THoldingSnapshot& before, int, bool healthy) {
             ExpectHoldingFrom(m, before, 141, 2, 585);
             ExpectHoldingFrom(m, before, 133, 8, 4353);
             if (healthy) {
                 EXPECT_EQ(m.HoldingRegister(140), 4353);
             }
         },
         193},
        {"read scales", SimulatedVtqModule::AnalogueOutput, "TabSheet_VO", 2,
         [](SimulatedVtqModule& m, int cell) {
             for (int i = 0; i < 8; ++i)
                 m.SetInputRegister(101 + i, ScaleCode(cell));
         },
         [](TModalWindow& w) { w.Check("CheckBox_VODIPSet", true); },
         [](TModalWindow& w) { w.Click("Button_VOReadScales"); },
         [](TModalWindow& w, const SimulatedVtqModule&, const THoldingSnapshot&, int cell, bool healthy) {
             ExpectScaleGrid(w, "RadioButton_VO", ScaleCode(cell) & 3);
             if (healthy) {
                 EXPECT_FALSE(Marked(w.Find<QLabel>("RadioButton_VO_Title8")));
             }
         }},
        {"save scales", SimulatedVtqModule::AnalogueOutput, "TabSheet_VO", 2, [](SimulatedVtqModule&, int) {},
         [](TModalWindow& w) {
             w.Check("CheckBox_VODIPSet", true);
             // Checks the third column for all outputs at once. The code expected in the registers
             // is 0x1103, whose low two bits are 3.
             w.Check("RadioButton_VO_ALL_3", true);
         },
         [](TModalWindow& w) { w.Click("Button_VOSaveScales"); },
         [](TModalWindow&, const SimulatedVtqModule& m, const THoldingSnapshot& before, int, bool healthy) {
             ExpectHoldingFrom(m, before, 101, 8, 0x1103);
             if (healthy) {
                 EXPECT_EQ(m.HoldingRegister(108), 0x1103);
             }
         },
         191},
        {"read calibration", SimulatedVtqModule::AnalogueOutput, "TabSheet_AOTCal", 2,
         [](SimulatedVtqModule& m, int cell) {
             // Reading takes the calibration from input registers, spans from 125 and offsets from
             // 117. The save row below looks for its values in the holding registers of the same
             // numbers.
             for (int i = 0; i < 8; ++i) {
                 m.SetInputRegister(125 + i, Pick(cell, 300, 400));
                 m.SetInputRegister(117 + i, Pick(cell, 20, 30));
             }
         },
         [](TModalWindow&) {}, [](TModalWindow& w) { w.Click("Button_AOTCalReadCal"); },
         [](TModalWindow& w, const SimulatedVtqModule&, const THoldingSnapshot&, int cell, bool healthy) {
             ExpectEdits(w, "Edit_AOTCalSpan", QString::number(Pick(cell, 300, 400)));
             ExpectEdits(w, "Edit_AOTCalOffset", QString::number(Pick(cell, 20, 30)));
             if (healthy) {
                 EXPECT_FALSE(Marked(w.Find<QLineEdit>("Edit_AOTCalOffset8")));
             }
         }},
        {"save calibration", SimulatedVtqModule::AnalogueOutput, "TabSheet_AOTCal", 2,
         [](SimulatedVtqModule&, int) {},
         [](TModalWindow& w) {
             // Span and offset get different numbers, so a value written to the wrong block is
             // neither the old one nor the given one there and fails.
             for (int i = 1; i <= 8; ++i) {
                 w.Enter(QStringLiteral("Edit_AOTCalSpan%1").arg(i), "500");
                 w.Enter(QStringLiteral("Edit_AOTCalOffset%1").arg(i), "40");
             }
         },
         [](TModalWindow& w) { w.Click("Button_AOTCalSaveCal"); },
         [](TModalWindow&, const SimulatedVtqModule& m, const THoldingSnapshot& before, int, bool healthy) {
             ExpectHoldingFrom(m, before, 125, 8, 500);
             ExpectHoldingFrom(m, before, 117, 8, 40);
             if (healthy) {
                 EXPECT_EQ(m.HoldingRegister(124), 40);
             }
         },
         192},
        {"live raw values", SimulatedVtqModule::AnalogueOutput, "TabSheet_AOTCal", 2,
         [](SimulatedVtqModule& m, int cell) {
             for (int i = 0; i < 8; ++i)
                 m.SetInputRegister(25 + i, Pick(cell, 700, 800));
         },
         [](TModalWindow& w) { w.Enter("Edit_AOTCalAll", ""); },
         [](TModalWindow& w) {
             // The tick is called directly, so the poll runs at a known moment and its duration
             // can be measured. A failed assertion leaves just this lambda; the checks of the cell
             // still run.
             auto* form = qobject_cast<TForm_VTQConfigure*>(&w.Widget());
             ASSERT_NE(form, nullptr);
             form->PollTimerTick();
         },
         [](TModalWindow& w, const SimulatedVtqModule&, const THoldingSnapshot&, int cell, bool healthy) {
             // A label that could not be read must both carry the mark and say "not read"; one
             // without the other fails.
             for (int i = 1; i <= 8; ++i) {
                 const auto* live = w.Find<QLabel>(QStringLiteral("Label_AOTCalLiveRaw%1").arg(i));
                 EXPECT_TRUE(live->text() == QString::number(Pick(cell, 700, 800)) ||
                             (Marked(live) && live->text() == "not read"))
                     << "live " << i << " shows " << live->text().toStdString();
                 if (healthy) {
                     EXPECT_FALSE(Marked(live));
                 }
             }
         },
         0, true},
        {"read maximum rates", SimulatedVtqModule::DigitalIO, "TabSheet_PulseInputsSetup", 2,
         [](SimulatedVtqModule& m, int cell) {
             // The register holds sixty times the rate shown: 600 reads as 10.00 and 1200 as
             // 20.00.
             for (int i = 0; i < 4; ++i)
                 m.SetInputRegister(101 + i, Pick(cell, 600, 1200));
         },
         [](TModalWindow&) {}, [](TModalWindow& w) { w.Click("Button_ReadMaxRates"); },
         [](TModalWindow& w, const SimulatedVtqModule&, const THoldingSnapshot&, int cell, bool healthy) {
             for (int i = 1; i <= 4; ++i) {
                 const auto* edit = w.Find<QLineEdit>(QStringLiteral("Edit_MaxRate%1").arg(i));
                 EXPECT_TRUE(edit->text() == (cell % 2 == 0 ? "10.00" : "20.00") ||
                             (Marked(edit) && edit->text().isEmpty()))
                     << "rate " << i << " shows " << edit->text().toStdString();
                 if (healthy) {
                     EXPECT_FALSE(Marked(edit));
                 }
             }
         }},
        {"save maximum rates", SimulatedVtqModule::DigitalIO, "TabSheet_PulseInputsSetup", 2,
         [](SimulatedVtqModule&, int) {},
         [](TModalWindow& w) {
             for (int i = 1; i <= 4; ++i)
                 w.Enter(QStringLiteral("Edit_MaxRate%1").arg(i), "5");
         },
         [](TModalWindow& w) { w.Click("Button_SaveMaxRates"); },
         [](TModalWindow&, const SimulatedVtqModule& m, const THoldingSnapshot& before, int, bool healthy) {
             // The rate of 5 entered becomes 5 * 60 = 300 in the register.
             ExpectHoldingFrom(m, before, 101, 4, 300);
             if (healthy) {
                 EXPECT_EQ(m.HoldingRegister(104), 300);
             }
         },
         191},
    };
    return rows;
}

// Runs one row of the table against one fault. Cell breaks the action and judges what is left,
// then Usable repeats it with the same cell number on a working line. The fixture's Module is null
// between RunWithFault and Revive when nothing listens, so code in that stretch must not touch it.
class VTQFaultMatrixTest : public VTQConfiguratorTest {
protected:
    // A module of the type on the line, with its save keys.
    void Revive(std::uint16_t type) {
        // Requests sent while no module listened may still lie in the line. They are drained
        // first, or the new module would receive them as if they had just been sent.
        SimulatedVtqModule::DrainLine(Pty.MasterFd());
        Module = std::make_unique<SimulatedVtqModule>(Pty.MasterFd(), kAddress, type);
        Module->SetSaveKeys(kMatrixSaveKey1, kMatrixSaveKey2);
    }

    // Connects unless the window shows the row's module, then shows the row's page with the module's and
    // the user's values.
    void Ready(TModalWindow& w, const TMatrixRow& row, int cell) {
        // The module gets its values before a possible connection, because connecting reads some
        // of them into the window.
        row.Prepare(*Module, cell);
        const auto* pages = w.Find<QTabWidget>("PageControl");
        const auto* reconnect = w.Find<QPushButton>("Button_Reconnect");
        // The page that tells whether the window is connected to this kind of module: pulse inputs
        // for digital modules, voltage output for the others.
        const TForm_VTQConfigure::TPage page = row.ModuleType == SimulatedVtqModule::DigitalIO
                                                   ? TForm_VTQConfigure::pgPulseInputsSetup
                                                   : TForm_VTQConfigure::pgVoltageOutput;
        // Connecting is the action of the connect row itself, so it is not done beforehand there.
        // For other rows a hidden page, a visible reconnect button or another module type each
        // call for a new connection.
        if (QString::fromLatin1(row.Page) != "TabSheet_Connect" &&
            (!pages->isTabVisible(page) || reconnect->isVisible() || Form().ModuleType != row.ModuleType))
            Connect(w);
        ShowPage(w, row.Page);
        // The user's values come last, since connecting fills some of the same fields, such as the
        // update times and spans, and would replace them.
        row.Enter(w);
    }

    // Runs the action with the fault; the time it took.
    qint64 RunWithFault(TModalWindow& w, const TMatrixRow& row, TLineFault fault) {
        // Middle counts from 1 and the fault takes the number of requests to let through. With
        // Middle 3, two requests are answered and the third is the first one hit.
        const int from = row.Middle - 1;
        switch (fault) {
        case TLineFault::NothingListening:
            // Without the module object nobody reads the line, but the line itself stays open, so
            // the request can still be sent and Cell can count its bytes afterwards.
            Module.reset();
            break;
        case TLineFault::Mute:
            Module->SetFault({TFault::NoReply});
            break;
        case TLineFault::Dropped:
            Module->SetFault({TFault::NoReply, 0, 0, 0, from});
            break;
        case TLineFault::DamagedReply:
            Module->SetFault({TFault::BadReplyCrc, 0, 0, 0, from});
            break;
        case TLineFault::Refused:
            Module->SetFault({TFault::ExceptionReply, 0, 4, 0, from});
            break;
        case TLineFault::Closed:
            // The late reply keeps the window waiting long enough for the closer below to act in
            // the middle of the exchange.
            Module->SetFault({TFault::Delay, kMatrixDelay, 0, 0, from});
            break;
        }
        // Cleared after Ready, so the requests of a connection made there do not count as requests
        // of the action.
        if (Module)
            Module->ClearFrames();
        QTimer closer;
        if (fault == TLineFault::Closed) {
            // The timer can fire during the action because the window handles events while it
            // waits. It looks every 2 ms whether the module has received request number Middle,
            // whose reply is being held back.
            closer.setInterval(2);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                if (Module->Requests().size() >= row.Middle) {
                    // Stopped before the close, so that a further tick during the closing cannot
                    // close the window a second time.
                    closer.stop();
                    w.Widget().close();
                }
            });
            closer.start();
        }
        QElapsedTimer clock;
        clock.start();
        row.Act(w);
        return clock.elapsed();
    }

    // One cell: the fault, then what the window shows and the module holds.
    void Cell(TModalWindow& w, const TMatrixRow& row, TLineFault fault, int cell) {
        SCOPED_TRACE(FaultName(fault));
        Ready(w, row, cell);
        // Taken after Ready and before the fault, so it holds the cell's prepared values and
        // nothing of the action.
        THoldingSnapshot before = Snapshot(*Module);
        int saves = row.SaveRegister ? Module->SaveCount(row.SaveRegister) : 0;
        // The lists of boxes grow through the whole test. The counts before the action let the
        // cell judge just the boxes that came after it.
        const int errors = int(Errors().size());
        const int informations = int(Informations().size());
        const qint64 took = RunWithFault(w, row, fault);
        EXPECT_LT(took, kMatrixCellLimit) << "the window ends within the time-out";
        if (fault == TLineFault::NothingListening) {
            QByteArray sent(4096, '\0');
            // A Modbus RTU request to read, or to write one register, is 8 bytes: address,
            // function, two of register, two of count or value, and two of CRC. A second request
            // sent into the silence would make the number larger.
            const ssize_t n = ::read(Pty.MasterFd(), sent.data(), std::size_t(sent.size()));
            EXPECT_EQ(n, 8) << "one request met the silence, none waited after it";
            Revive(row.ModuleType);
            // The old snapshot and save count belonged to the module that was destroyed. The new
            // one starts with its own registers and no saves.
            before = Snapshot(*Module);
            saves = 0;
        } else {
            // Silence must end the action at once. A mute module sees one request; a line dropped
            // at Middle 3 sees three, two answered and one not. Damaged and refused replies are
            // left out of this count.
            if (fault == TLineFault::Mute || fault == TLineFault::Dropped || fault == TLineFault::Closed) {
                EXPECT_EQ(Module->Requests().size(), fault == TLineFault::Mute ? 1 : row.Middle)
                    << (fault == TLineFault::Closed ? "nothing is sent after the window closed"
                                                    : "one request met the silence, none waited after it");
            }
            // The fault is lifted here because the next Ready may connect, which needs a module
            // that answers.
            Module->SetFault({});
        }
        if (fault == TLineFault::Closed) {
            EXPECT_FALSE(w.Widget().isVisible());
            EXPECT_EQ(Errors().size(), errors) << "a closed window shows no box";
            EXPECT_EQ(Informations().size(), informations);
        } else {
            QString shown = Errors().mid(errors).join("\n");
            // The poll opens no box, so its cause is looked for in the tip of the first live
            // value.
            if (row.CauseInTips)
                shown += "\n" + w.Find<QLabel>("Label_AOTCalLiveRaw1")->toolTip();
            EXPECT_TRUE(shown.contains(CauseOf(fault), Qt::CaseInsensitive))
                << "the cause is named: " << shown.toStdString();
        }
        // Runs after a close as well: the hidden window's controls can still be searched, and the
        // module must hold nothing but old or given values.
        row.Check(w, *Module, before, cell, false);
        if (row.SaveRegister) {
            // The save command makes the module store its settings, so it must not follow a write
            // that was broken off, or a half-changed set would be kept.
            EXPECT_EQ(Module->SaveCount(row.SaveRegister), saves) << "nothing is stored";
        }
    }

    // The same action again on a healthy line does all it should.
    void Usable(TModalWindow& w, const TMatrixRow& row, int cell) {
        SCOPED_TRACE("healthy again");
        // Prepares the same cell again. After Revive this is necessary, since the new module does
        // not have the values set for the cell.
        Ready(w, row, cell);
        const THoldingSnapshot before = Snapshot(*Module);
        const int saves = row.SaveRegister ? Module->SaveCount(row.SaveRegister) : 0;
        const int errors = int(Errors().size());
        row.Act(w);
        // Comparing with an empty list makes a failure print the text of the unexpected boxes.
        EXPECT_EQ(Errors().mid(errors), QStringList());
        row.Check(w, *Module, before, cell, true);
        if (row.SaveRegister) {
            // Exactly one more save: none would lose the settings, and two would mean the command
            // was sent twice.
            EXPECT_EQ(Module->SaveCount(row.SaveRegister), saves + 1);
        }
    }
};

} // namespace

// Each row opens two windows. The first goes through the faults that leave it open, with a healthy
// run after each, and ends with the close. The second shows that the action works again in a
// window opened after that close. Module and registers carry over from row to row, so a row relies
// on its own Prepare for the values it checks.
TEST_F(VTQFaultMatrixTest, EveryActionAgainstEveryLineFault) {
    Start(SimulatedVtqModule::AnalogueOutput, true);
    Module->SetSaveKeys(kMatrixSaveKey1, kMatrixSaveKey2);
    Form().Connection.SetReplyWaits(kMatrixReadWait, -1);
    // Closed is missing here because no healthy run could follow it in the same window.
    const TLineFault openFaults[] = {TLineFault::NothingListening, TLineFault::Mute, TLineFault::Dropped,
                                     TLineFault::DamagedReply, TLineFault::Refused};
    // Counts on across the rows. A row uses seven numbers, so connect has 1 to 7 and the next row
    // 8 to 14.
    int cell = 0;
    for (const TMatrixRow& row : MatrixRows()) {
        SCOPED_TRACE(row.Name);
        // Set before the window opens, so that the connection finds the kind of module the row
        // needs.
        Module->SetModuleType(row.ModuleType);
        FromMenu([&](TModalWindow& w) {
            Connect(w);
            for (const TLineFault fault : openFaults) {
                // The number rises before the cell, and Usable gets the same one, so the healthy
                // run must show the very values the fault kept from being read.
                Cell(w, row, fault, ++cell);
                Usable(w, row, cell);
            }
            Cell(w, row, TLineFault::Closed, ++cell);
        });
        FromMenu([&](TModalWindow& w) {
            Connect(w);
            Usable(w, row, ++cell);
        });
    }
}
