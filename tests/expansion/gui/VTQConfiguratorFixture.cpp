/*
 * Puts a simulated VTQ module and the program on the two ends of a pseudo-terminal, so that tests
 * can drive the real configurator window and inspect what travelled over the line. Start has to
 * come first: it creates the module, edits the sandbox's settings file and then launches the
 * program, which the other helpers rely on. FromMenu and Show open the window and run the test's
 * action while it is open. Afterwards WritesTo decodes the requests the module recorded, and
 * Informations and Errors return the message boxes.
 */
#include "VTQConfiguratorFixture.h"
#include "common/Fixtures.h"

#include "foundation/ComPortResolver.h"
#include "shell/ProgramStart.h"
#include "shell/gui/FormMain.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Joins two bytes, high byte first, as Modbus sends them: 0x12 0x34 gives 0x1234. The casts to
// uint8 stop a signed char such as 0xA5 from spreading its sign bit into the high byte. Both index
// and index + 1 must lie inside the frame.
std::uint16_t Word(const QByteArray& frame, int index) {
    return std::uint16_t(std::uint8_t(frame.at(index)) << 8 | std::uint8_t(frame.at(index + 1)));
}

} // namespace

VTQConfiguratorTest::VTQConfiguratorTest() {
    // An empty device list keeps the serial ports of the test machine out of the port list; a test
    // that wants devices sets its own lister after this.
    TComPortResolver::Instance().SetDeviceLister([] { return QStringList(); });
}

VTQConfiguratorTest::~VTQConfiguratorTest() {
    // The program stops before the resolver is reset. The resolver is a singleton that outlives
    // the fixture, so mapped ports and lister are put back for the next test.
    Sandbox.Stop();
    TComPortResolver::Instance().SetMappedPorts({});
    TComPortResolver::Instance().SetDeviceLister(nullptr);
}

void VTQConfiguratorTest::Start(std::uint16_t moduleType, bool factoryPages, bool withPort) {
    ASSERT_TRUE(Sandbox.Ready());
    Module = std::make_unique<SimulatedVtqModule>(Pty.MasterFd(), kAddress, moduleType);
    Module->SetSaveKeys(kSaveKey1, kSaveKey2);
    QFile ini(Sandbox.ProgramPath(QStringLiteral("Tessora.INI")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character and back, so the parts of the file that are not
    // replaced survive unchanged.
    QString text = QString::fromLatin1(ini.readAll());
    ini.close();
    if (withPort)
        text.replace(QStringLiteral("[COM_PORTS]"),
                     QStringLiteral("[COM_PORTS]\r\nCOM250=") + Pty.SlavePath());
    text.replace(QStringLiteral("FactoryPages=no"),
                 factoryPages ? QStringLiteral("FactoryPages=yes") : QStringLiteral("FactoryPages=no"));
    text.replace(QStringLiteral("SaveKey1=$5AA5"), QStringLiteral("SaveKey1=$1234"));
    // 17185 is 0x4321, the kSaveKey2 given to the module above; one key is written in hexadecimal
    // and the other in decimal. Keys in the settings and in the module must agree for a save to be
    // confirmed.
    text.replace(QStringLiteral("SaveKey2=$A55A"), QStringLiteral("SaveKey2=17185"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    WriteAll(ini, text.toLatin1());
    ini.close();
    ASSERT_NE(Sandbox.Start(), nullptr);
    ASSERT_NE(Sandbox.Program()->VTQConfigure(), nullptr);
}

TForm_VTQConfigure& VTQConfiguratorTest::Form() const {
    return *Sandbox.Program()->VTQConfigure();
}

void VTQConfiguratorTest::FromMenu(const std::function<void(TModalWindow&)>& action) {
    // The handler must be waiting before the menu item is triggered, because the action runs while
    // the modal window is open. A failed ASSERT inside the action returns from the action alone,
    // so the window is still closed.
    TNextModal modal(QStringLiteral("Form_VTQConfigure"), [&](TModalWindow& window) {
        action(window);
        window.Widget().close();
    });
    auto* item = Sandbox.Main()->findChild<QAction*>(QStringLiteral("MenuItem_ModbusSerialIO"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_TRUE(modal.Acted());
}

bool VTQConfiguratorTest::Show(bool unrestricted, std::uint16_t expectedType,
                               const std::function<void(TModalWindow&)>& action) {
    TNextModal modal(QStringLiteral("Form_VTQConfigure"), [&](TModalWindow& window) {
        action(window);
        window.Widget().close();
    });
    return Form().ShowConfigurator(unrestricted, expectedType, kPort);
}

void VTQConfiguratorTest::Connect(TModalWindow& window) const {
    auto* port = window.Find<QComboBox>(QStringLiteral("ComboBox_Port"));
    ASSERT_NE(port, nullptr);
    // findText gives -1 when no entry matches, which clears the selection and fails the check
    // below. The entry exists only if Start mapped the port.
    port->setCurrentIndex(port->findText(QStringLiteral("COM250 (") + Pty.SlavePath() + u')'));
    ASSERT_GE(port->currentIndex(), 0) << "the port shows its device";
    window.Click(QStringLiteral("Button_Connect"));
}

void VTQConfiguratorTest::ShowPage(TModalWindow& window, const QString& pageName) const {
    auto* pages = window.Find<QTabWidget>(QStringLiteral("PageControl"));
    auto* page = window.Find<QWidget>(pageName);
    ASSERT_TRUE(pages && page);
    pages->setCurrentWidget(page);
}

QStringList VTQConfiguratorTest::VisiblePages() const {
    const auto* pages = Form().findChild<QTabWidget*>(QStringLiteral("PageControl"));
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i))
            captions.append(pages->tabText(i));
    return captions;
}

QString VTQConfiguratorTest::TextOf(TModalWindow& window, const QString& name) const {
    if (const auto* label = window.Widget().findChild<QLabel*>(name))
        return label->text();
    if (const auto* edit = window.Find<QLineEdit>(name))
        return edit->text();
    return {};
}

QList<TRegisterWrite> VTQConfiguratorTest::WritesTo(int reg) const {
    QList<TRegisterWrite> writes;
    for (const QByteArray& request : Module->Requests()) {
        if (request.size() < 8)
            continue;
        const int function = std::uint8_t(request.at(1));
        // Registers are numbered from 0 on the wire and from 1 in the tests, so 124 in the frame
        // becomes 125.
        const int first = Word(request, 2) + 1;
        TRegisterWrite write{first, {}};
        if (function == 6) {
            write.Words.append(Word(request, 4));
        } else if (function == 16) {
            // Function 16 carries the word count at byte 4 and a byte count at byte 6, so the
            // words start at byte 7.
            for (int i = 0; i < Word(request, 4); ++i)
                write.Words.append(Word(request, 7 + 2 * i));
        } else {
            continue;
        }
        // The whole write is returned if it covers the register: eight words from 125 reach 132,
        // so asking for 130 finds them.
        if (reg >= first && reg < first + write.Words.size())
            writes.append(write);
    }
    return writes;
}

QStringList VTQConfiguratorTest::Informations() const {
    return Sandbox.Ui.Texts(TMsgDlgType::Information);
}

QStringList VTQConfiguratorTest::Errors() const {
    return Sandbox.Ui.Texts(TMsgDlgType::Error);
}
