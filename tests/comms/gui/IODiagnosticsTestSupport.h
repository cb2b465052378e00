// The I/O diagnostics window over a connection logged in to the simulated module, and the block grid of
// the unit "Remote".
#pragma once

#include "LiveWindowTestSupport.h"
#include "comms/EthernetCommsObject.h"
#include "comms/gui/FormViewUnitIODiagnostics.h"
#include "comms/gui/GridViewUnitIOBlocks.h"
#include "foundation/FixedFormats.h"
#include "project/UnitClassD8.h"
#include "views/FrameDrawGrid.h"
#include "views/GridsOverride.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <memory>

// The number written with the user's decimal separator, as the grid shows it.
inline QString LocalNumber(const char* text) {
    return QString::fromLatin1(text).replace(QLatin1Char('.'), LocalFormatSettings().DecimalSeparator);
}

class IODiagnosticsTest : public LiveWindowTest {
protected:
    void TearDown() override {
        Window.reset();
        Connection.reset();
        LiveWindowTest::TearDown();
    }

    // The module's settings changed before the connection is made.
    void SetModule(const std::function<void(SimulatedD8Settings&)>& change) {
        SimulatedD8Settings settings = Module.Settings();
        change(settings);
        Module.SetSettings(settings);
    }
    // The window for Remote over a connection of its own, logged in; nothing read yet.
    void OpenWindow() {
        Connection = MakeConnection<Td8TelnetConnection>(Remote);
        Connection->Host = LocalHost;
        ASSERT_EQ(Connection->OpenAs(QStringLiteral("vade"), ModulePassword, false), 0);
        Window.reset(TForm_View::BuildForObject<TForm_ViewUnitZ8UZDiagnostics>(nullptr, Remote));
        Window->SetConnection(Connection.get());
        Window->LoadFromObject();
        LoginLines = Module.Transcript().size();
    }
    TFrame_ViewUnitIODiagGrid& Frame(int tab = 0) const { return *Window->Frames().at(tab); }
    TGridViewUnitZ8UZ& Item(int tab = 0) const { return *Frame(tab).Item(); }
    TDrawGrid& Grid(int tab = 0) const { return *Frame(tab).Frame_Table->DrawGrid(); }
    // The telnet commands since the login.
    QStringList Commands() const {
        QStringList commands;
        for (const QString& line : Module.Transcript().mid(LoginLines))
            if (line.startsWith(QLatin1String("telnet: ")) && line != QLatin1String("telnet: disconnected"))
                commands.append(line.mid(8));
        return commands;
    }
    QStringList CommandsStartingWith(const char* word) const {
        return Commands().filter(QRegularExpression(QStringLiteral("^") + QString::fromLatin1(word)));
    }
    // Processes events for the time.
    static void Pause(int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Processes events until the window has nothing more to do.
    void Settle() const {
        Pause(100);
        EXPECT_TRUE(WaitUntil([this] { return !Window->IsUpdating(); }, 10000));
    }
    // The grid cell of the block's value.
    void ValueCell(int block, int index, int& col, int& row, int tab = 0) const {
        const int perRow = Item(tab).ValuesPerRow();
        col = TGridViewUnitIOBlocks::FixedColumnCount + index % perRow;
        row = Item(tab).FirstRowOfBlock(block) + index / perRow;
    }
    void PressOnGrid(int key, const QString& text = {}, int tab = 0) const {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&Grid(tab), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(&Grid(tab), &release);
    }

    TConnectionPtr<Td8TelnetConnection> Connection;
    std::unique_ptr<TForm_ViewUnitZ8UZDiagnostics> Window;
    qsizetype LoginLines = 0;
};

// Indexes of the general tab's built-in blocks.
enum : int {
    DigitalInputsBlock = 0,
    DigitalOutputsBlock = 1,
    PulsedOutputsBlock = 2,
    AnalogueOutputsBlock = 11,
    CustomBlockIndex = 12
};
