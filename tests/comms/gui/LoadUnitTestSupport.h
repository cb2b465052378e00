// The Load Unit and Program Unit dialogs over a project of the shipped definitions and a simulated module.
#pragma once

#include "comms/gui/FormViewUnitLoad.h"

#include "UnitProjectSandbox.h"
#include "common/Fixtures.h"
#include "comms/gui/FormViewUnitProgram.h"
#include "comms/gui/FormViewUnitVersionSelection.h"
#include "comms/gui/FrameViewUnitConnection.h"
#include "comms/support/SimulatedD8Module.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceProg.h"
#include "objectmodel/FieldDynamic.h"
#include "project/ConnectionHistoryObject.h"
#include "project/DeviceInfoRec.h"
#include "shell/support/ModalWindow.h"
#include "shell/support/Screenshots.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString ModuleName = QStringLiteral("Pump Station 4");
constexpr int TransferWaitMs = 20000;

// A project of the shipped definitions whose unit "Remote" (Ethernet 127.0.0.1) is a simulated module
// with its own password; the developer settings aim both module ports at it.
class LoadUnitTest : public UnitProjectSandbox {
protected:
    static inline const QString ModulePassword = QStringLiteral("k3y-of-78");
    // The unit type's login time-out, which the transfers give every reply of the module.
    static constexpr int ReplyTimeoutMs = 3000;

    void SetUp() override {
        QByteArray settings = ShippedSettings();
        settings.replace("LoginTimeout=5000", "LoginTimeout=" + QByteArray::number(ReplyTimeoutMs));
        AdjustSettings(settings);
        LoadCountryAndUnitTypeTables();
        MakeSandbox(settings, QStringLiteral("Transfers"));
        SimulatedD8Settings module = Module.Settings();
        module.Password = ModulePassword;
        AdjustModule(module);
        Module.SetSettings(module);
        ASSERT_TRUE(Module.Start());
        WriteDeveloperPorts();
        Gateway = AddUnit(QStringLiteral("G1"), "192.168.0.10", true);
        Remote = AddUnit(QStringLiteral("Remote"), "127.0.0.1", false);
        SetRadioAddress(Remote, "10.20.0.5");
        Remote->SetProductNameID(QStringLiteral("D8M"));
        Remote->SetRadioType(QStringLiteral("AU915"));
        Remote->SetLocale(QStringLiteral("AU"));
        Remote->ConnectionHistory()->SetPasswordLastProgrammed(QStringLiteral("pw-programmed"));
        Remote->ConnectionHistory()->SetPasswordLastSuccessful(QStringLiteral("pw-successful"));
        Module.SetFile(SimulatedD8Module::ConfigFile, ModuleFileOf(*Remote));
        FProject->GetXMLProject()->Save();
    }
    // The simulated module's file with the unit merged in, under the module's own device name.
    static QByteArray ModuleFileOf(TUnitBase& unit, QByteArray text = SimulatedD8ConfigFile()) {
        EXPECT_TRUE(AsUnit(&unit)->MergeIntoDownloadedConfiguration(nullptr, text, unit.GetConfigFormat()));
        text.replace("<val>" + unit.GetUnitName().toUtf8() + "</val>",
                     "<val>" + ModuleName.toUtf8() + "</val>");
        return text;
    }
    void TearDown() override {
        UnitProjectSandbox::TearDown();
        CountryTable().clear();
        UnitTypeTable().clear();
    }
    virtual void AdjustSettings(QByteArray&) {}
    virtual void AdjustModule(SimulatedD8Settings&) {}

    void WriteDeveloperPorts() const { WriteDeveloperPorts(Module.TelnetPort(), Module.FtpPort()); }
    void WriteDeveloperPorts(std::uint16_t telnetPort, std::uint16_t ftpPort) const {
        QFile dev(QFileInfo(Settings->Path()).dir().filePath(QStringLiteral("Tessora.ini._Dev.INI")));
        ASSERT_TRUE(dev.open(QIODevice::WriteOnly | QIODevice::Truncate));
        WriteAll(
            dev,
            QStringLiteral("[Dev]\nTelnetPort=%1\nFtpPort=%2\n").arg(telnetPort).arg(ftpPort).toLatin1());
    }
    TXMLRefProg* Prog() const {
        auto* frameView = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceUnitFrameView>(
            QStringLiteral(R"(Views[@ID="D8M"]/TVNView/UnitFrameView[@ID="Default"])"), true);
        return frameView ? frameView->Prog() : nullptr;
    }
    QString ProjectPath() const { return FProject->GetXMLProject()->FileName(); }
    // The unit's element as the project file holds it.
    QString UnitElementOf(const QString& name) const {
        const QString file = FileText(ProjectPath());
        const qsizetype at = file.indexOf(QStringLiteral("name=\"%1\"").arg(name));
        const qsizetype start = file.lastIndexOf(QStringLiteral("<Unit "), at);
        const qsizetype end = file.indexOf(QStringLiteral("</Unit>"), at);
        EXPECT_TRUE(at >= 0 && start >= 0 && end > start);
        return file.mid(start, end - start);
    }
    QString TranscriptText() const { return Module.Transcript().join(QLatin1Char('\n')); }
    QStringList Boxes(qsizetype from = 0) const {
        QStringList texts;
        for (const auto& request : FUi.Requests().mid(from))
            texts.append(request.Text);
        return texts;
    }

    // A dialog built as the launchers build it, not shown.
    template <class T = TForm_ViewUnitLoad>
    std::unique_ptr<T> MakeDialog(TUnitBase* unit, TUnitBase* source, TXMLRefProgForm* definition) {
        std::unique_ptr<T> dialog(static_cast<T*>(
            definition
                ? TForm_View::BuildOfClassForObjectAndDefinition(T::ClassRef(), nullptr, unit, definition)
                : TForm_View::BuildOfClassForObject(T::ClassRef(), nullptr, unit)));
        dialog->SetSourceUnit(source);
        dialog->LoadFromObject();
        return dialog;
    }
    // In a modal dialog: OK with the password; a transfer that does not close the dialog is cancelled.
    static void ClickOkAndWait(TModalWindow& window, const QString& password) {
        TForm_ViewUnitLoad* dialog = DialogOf(window);
        ASSERT_NE(dialog, nullptr);
        dialog->FrameConnection->Edit_UserName->setText(QStringLiteral("vade"));
        // Only the simulated module is ever reached.
        dialog->FrameConnection->ComboEthernetAddr->setEditText(LocalHost);
        ASSERT_EQ(dialog->FrameConnection->GetTargetAddress(), LocalHost);
        dialog->FrameConnection->Edit_Password->setText(password);
        window.Click(QStringLiteral("BitBtn_OK"));
        EXPECT_TRUE(WaitUntil([&] { return !dialog->TransferRunning(); }, TransferWaitMs));
        if (dialog->isVisible()) {
            ADD_FAILURE() << "still open: " << dialog->stProgress->text().toStdString();
            dialog->BitBtn_Cancel->click();
        }
    }
    // OK with the password; waits until the module transfer has ended.
    static void RunTransfer(TForm_ViewUnitLoad& dialog, const QString& password) {
        dialog.FrameConnection->Edit_Password->setText(password);
        dialog.BitBtn_OK->click();
        EXPECT_TRUE(WaitUntil([&] { return !dialog.TransferRunning(); }, TransferWaitMs));
    }
    static TForm_ViewUnitLoad* DialogOf(TModalWindow& window) {
        return qobject_cast<TForm_ViewUnitLoad*>(&window.Widget());
    }
    // A new unit of Remote's type, as Load Unit makes it.
    std::unique_ptr<TUnitBase> NewUnit() const { return FProject->Units()->CreateUnit(Remote->TypeName()); }

    SimulatedD8Module Module;
    TUnitBase* Gateway = nullptr;
    TUnitBase* Remote = nullptr;
};

} // namespace
