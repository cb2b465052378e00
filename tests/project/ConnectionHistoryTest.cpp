/*
 * Checks how the connection history of a unit moves between its fields, the XML document and the
 * project file. A history is attached below a unit element; SaveToProject then writes its fields
 * into the document, and only the document's own Save brings them to disk, so the file tests need
 * both calls in that order. The thread through the tests is the pair of module passwords, which
 * reach the document only while the project has a password. The first half works on bare
 * documents, the second on whole projects that are saved, closed and opened again.
 */
#include "common/Fixtures.h"
#include "project/ConnectionHistoryObject.h"

#include "ProjectFixtures.h"
#include "ProjectTestSupport.h"

#include "common/IPAddressText.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/IniUnit.h"
#include "foundation/XmlTestSupport.h"
#include "objectmodel/FieldListDynamic.h"
#include "platform/ProgramFile.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// Without a parent and before AttachChildXML the history belongs to no document, so what it
// returns are its defaults.
std::unique_ptr<TConnectionHistory> NewHistory() {
    return TObjectBasic::BuildWithParent<TConnectionHistory>(nullptr);
}

// The history attached below the document's first "Unit" element.
std::unique_ptr<TConnectionHistory> AttachedHistory(TXMLBase& document, const TXmlNode& unit) {
    auto history = NewHistory();
    history->AttachChildXML(&document, unit);
    return history;
}

// The search starts at the plain data node, so in an encrypted project it finds the unit only
// after decryption has filled that node.
TXmlNode FirstUnit(const TTestProjectXML& document) {
    return TXMLBase::FindPath(document.PlainDataNode, {{"Units", {}, {}}, {"Unit", {}, {}}}, true, true);
}

} // namespace

TEST(ConnectionHistoryTest, ANewHistory) {
    auto history = NewHistory();
    EXPECT_EQ(history->Name(), "ConnectionHistory");
    EXPECT_EQ(history->GetPasswordDefault(), "vade");
    EXPECT_EQ(BuiltInSecrets::DeviceLogin, "vade");
    for (const QString& text :
         {history->GetPasswordLastProgrammed(), history->GetPasswordLastSuccessful(),
          history->GetUSBMSDPathLastSuccessful(), history->GetFileSaveLoadLastSuccessful(),
          history->GetEthernetConfigFile(), history->GetRadioGatewayIDLastProg(),
          history->GetRadioGatewayIDLastConnected(), history->GetOpDiagLast(), history->GetOpProgLast()})
        EXPECT_EQ(text, "");
    // An address that was never set is the number 0, which the save test below sees written as
    // 0.0.0.0.
    for (const std::uint32_t address :
         {history->GetEthernetIPAddressLastProgrammed(), history->GetEthernetIPAddressLastSuccessful(),
          history->GetRadioIPAddrLastProg(), history->GetRadioIPAddrLastConnected(),
          history->GetRadioIPGateLastProg(), history->GetRadioIPGateLastConnected()})
        EXPECT_EQ(address, 0u);
    QStringList names;
    for (int i = 0; i < history->FieldList()->Count(); ++i) {
        TFieldDynamic* field = history->FieldList()->GetField(i);
        names.append(field->FieldName());
        EXPECT_FALSE(field->IsInCfg()) << field->FieldName().toStdString();
    }
    // The order counts as well as the names: a save writes its elements in this order, leaving out
    // PasswordDefault and EthernetConfigFile.
    EXPECT_EQ(names, QStringList({"PasswordDefault", "PasswordLastProgrammed", "PasswordLastSuccessful",
                                  "USBMSDPathLastSuccessful", "FileSaveLoadLastSuccessful",
                                  "EthernetIPAddressLastProgrammed", "EthernetIPAddressLastSuccessful",
                                  "EthernetConfigFile", "RadioIPAddrLastProg", "RadioIPAddrLastConnected",
                                  "RadioIPGateLastProg", "RadioIPGateLastConnected", "RadioGatewayIDLastProg",
                                  "RadioGatewayIDLastConnected", "OpDiagLast", "OpProgLast"}));
    // EthProg is the XML tag of EthernetIPAddressLastProgrammed. Fields are looked up by field
    // name, so the tag finds nothing.
    EXPECT_EQ(history->FindField("EthProg"), nullptr);
    // The tag has an extra A that the field name lacks. Files are written and read with this
    // spelling, so a changed tag would no longer find the values already stored.
    EXPECT_EQ(history->Field(TConnectionHistory::RadioIPGateLastProg)->XMLDBTag(), "RadioIPAGateLastProg");
}

TEST(ConnectionHistoryTest, ASaveWritesTheStoredFieldsOnly) {
    TTextDocument document("<Unit/>");
    // This history is attached to nothing. Its save must pass without raising and must leave no
    // trace in the document, which the exact text below confirms.
    auto loose = NewHistory();
    loose->SaveToProject(true, false);
    auto history = AttachedHistory(document, document.Root());
    // This value is set and yet missing from the expected text, because the field is kept for the
    // session and has no element.
    history->SetEthernetConfigFile("eth.conf");
    history->SetEthernetIPAddressLastSuccessful(Ip("10.0.0.5"));
    history->SetOpProgLast("asRadio");
    history->SaveToProject(true, false);
    EXPECT_EQ(document.Text(), "<Unit><ConnectionHistory>"
                               "<PWProg></PWProg><PWLast></PWLast><USBLast></USBLast>"
                               "<FilePathLast></FilePathLast><EthProg>0.0.0.0</EthProg>"
                               "<EthLast>10.0.0.5</EthLast><RadioIPAddrLastProg>0.0.0.0</RadioIPAddrLastProg>"
                               "<RadioIPAddrLastConnected>0.0.0.0</RadioIPAddrLastConnected>"
                               "<RadioIPAGateLastProg>0.0.0.0</RadioIPAGateLastProg>"
                               "<RadioIPGateLastConnected>0.0.0.0</RadioIPGateLastConnected>"
                               "<RadioGatewayIDLastProg></RadioGatewayIDLastProg>"
                               "<RadioGatewayIDLastConnected></RadioGatewayIDLastConnected>"
                               "<OpDiagLast></OpDiagLast><OpProgLast>asRadio</OpProgLast>"
                               "</ConnectionHistory></Unit>");
}

TEST(ConnectionHistoryTest, StoredValuesReadBack) {
    // The PasswordDefault element is a decoy: the field is not stored, so loading must pass over
    // it and keep the built-in value. Elements that are absent here simply leave their fields at
    // the defaults.
    TTextDocument document("<Unit><ConnectionHistory>"
                           "<RadioIPAGateLastProg>192.168.2.254</RadioIPAGateLastProg>"
                           "<RadioGatewayIDLastProg>UID4</RadioGatewayIDLastProg>"
                           "<PWLast>older</PWLast>"
                           "<PasswordDefault>stolen</PasswordDefault>"
                           "</ConnectionHistory></Unit>");
    auto history = AttachedHistory(document, document.Root());
    history->LoadFromProject(true);
    EXPECT_EQ(IPAddressToStr(history->GetRadioIPGateLastProg()), "192.168.2.254");
    EXPECT_EQ(history->GetRadioGatewayIDLastProg(), "UID4");
    EXPECT_EQ(history->GetPasswordLastSuccessful(), "older") << "a plain file's password is used for the run";
    EXPECT_EQ(history->GetPasswordDefault(), "vade");

    history->SetRadioIPGateLastProg(Ip("192.168.2.253"));
    history->SaveToProject(true, false);
    // A second history on the same document can see only what the save put into the elements, not
    // what the first one still holds in memory.
    auto reread = AttachedHistory(document, document.Root());
    reread->LoadFromProject(true);
    EXPECT_EQ(IPAddressToStr(reread->GetRadioIPGateLastProg()), "192.168.2.253");
    // The first history still had the password it loaded, but the document has no project
    // password, so its save emptied the element.
    EXPECT_EQ(reread->GetPasswordLastSuccessful(), "") << "the plain file no longer holds it";
}

// Module passwords are written only while the project is encrypted: a password set on an open plain
// project brings them in with the next save of the history.
TEST(ConnectionHistoryTest, APasswordSetOnAnOpenProjectLetsTheModulePasswordsIn) {
    QTemporaryDir dir;
    const QString file = CopyProjectFixture(dir, QStringLiteral("p.cdb"));
    {
        // The block ends the first document's life before the reader opens the same file.
        TTestProjectXML document;
        document.SetFileName(file);
        document.Load();
        auto history = AttachedHistory(document, FirstUnit(document));
        history->SetPasswordLastProgrammed("prog-secret");
        history->SetPasswordLastSuccessful("login-secret");
        // This call fills the document and the next one writes the file. The history keeps the
        // passwords in its fields although the save left their elements empty.
        history->SaveToProject(true, false);
        document.Save();
        // The file is UTF-16 and has to be decoded first. Searching the raw bytes for "secret"
        // would find nothing even if it were there, and the check below would prove nothing.
        const QString saved = QStringDecoder(QStringDecoder::Utf16)(ReadFile(file));
        EXPECT_TRUE(saved.contains("<PWProg></PWProg>")) << saved.toStdString();
        EXPECT_FALSE(saved.contains("secret"));

        // Setting the project password does not touch the history's elements. They get the module
        // passwords only when the history is saved once more, which works because its fields still
        // hold them.
        document.SetPassword("project-pw");
        history->SaveToProject(true, false);
        document.Save();
        document.Close();
    }
    TTestProjectXML reader;
    reader.SetFileName(file);
    reader.Load();
    reader.SetPassword("project-pw");
    // Decryption must succeed before FirstUnit is called, as the unit is looked up in the
    // decrypted data. ASSERT stops the test here, since the history would otherwise be attached to
    // a missing node.
    ASSERT_TRUE(reader.DecryptSubDocument());
    auto history = AttachedHistory(reader, FirstUnit(reader));
    history->LoadFromProject(true);
    EXPECT_EQ(history->GetPasswordLastProgrammed(), "prog-secret");
    EXPECT_EQ(history->GetPasswordLastSuccessful(), "login-secret");
}

TEST(ConnectionHistoryTest, TheDefaultPasswordFollowsTheSetting) {
    QTemporaryDir dir;
    // The settings file is found through the program path: same folder, same base name, extension
    // INI. The path must therefore be set before the settings are initialised.
    SetProgramFilePath(dir.filePath("Tessora"));
    {
        // The inner block closes the file, so its text is on disk before InitialiseIniUnit reads
        // it.
        QFile settings(dir.filePath("Tessora.INI"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        WriteAll(settings, "[SECURITY]\r\nDeviceLogin=operator\r\n");
    }
    {
        // The setting holds only while this scope lives; after it the default login is the
        // built-in one again, as the last line checks.
        const TIniUnitScope scope;
        ASSERT_FALSE(InitialiseIniUnit().has_value());
        EXPECT_EQ(DefaultDeviceLogin(), "operator");
        EXPECT_EQ(NewHistory()->GetPasswordDefault(), "operator");
    }
    // The program path is shared by the whole process, so it is reset to keep later tests away
    // from this temporary folder.
    SetProgramFilePath(QString());
    EXPECT_EQ(DefaultDeviceLogin(), "vade");
}

namespace {

// Histories below a unit element of projects made from the shipped definitions.
class ConnectionHistoryProjectTest : public ProjectTest {
protected:
    // A project with one unit element whose history holds both module passwords, not saved yet.
    std::unique_ptr<TProject> WithPasswords(const QString& name, const QString& projectPassword) {
        // An empty project password makes a plain project, any other an encrypted one. That choice
        // decides whether the save below lets the module passwords into the document.
        auto project = NewProject(name, projectPassword);
        TXMLProject& document = *project->GetXMLProject();
        auto history = TObjectBasic::BuildWithParent<TConnectionHistory>(project.get());
        history->AttachChildXML(&document, document.AddUnitElement(document.UnitsNode()));
        history->SetPasswordLastProgrammed("prog-secret");
        history->SetPasswordLastSuccessful("login-secret");
        // The history is destroyed on return, so from here on its values live only in the
        // document's elements.
        history->SaveToProject(true, false);
        return project;
    }
    // The same, saved to its file.
    void SaveWithPasswords(const QString& name, const QString& projectPassword) {
        // The project is a temporary that ends with this statement, so the file is free again when
        // a test reopens it.
        WithPasswords(name, projectPassword)->GetXMLProject()->Save();
    }
    // The history of the reopened project's unit element.
    std::unique_ptr<TConnectionHistory> Reopened(const QString& name) {
        // The project goes into the fixture because the returned history has it as parent and is
        // attached to its document; a local project would be gone on return. For an encrypted
        // project the password answer must be queued before this call.
        FOpened = OpenProject(PathOf(name + ".cdb"));
        TXMLProject& document = *FOpened->GetXMLProject();
        auto history = TObjectBasic::BuildWithParent<TConnectionHistory>(FOpened.get());
        history->AttachChildXML(&document, TXMLBase::FindChildByName(document.UnitsNode(), "Unit", true, 0));
        history->LoadFromProject(true);
        return history;
    }
    std::unique_ptr<TProject> FOpened;
};

} // namespace

TEST_F(ConnectionHistoryProjectTest, APlainProjectFileHoldsNeitherModulePassword) {
    SaveWithPasswords("Plain", {});
    const QString text = FileText(PathOf("Plain.cdb"));
    // The element and both tags must be present, so that the missing passwords are not explained
    // by a history that was never written.
    EXPECT_TRUE(text.contains("<ConnectionHistory>")) << text.toStdString();
    EXPECT_TRUE(text.contains("PWProg"));
    EXPECT_TRUE(text.contains("PWLast"));
    EXPECT_FALSE(text.contains("secret"));
    const auto history = Reopened("Plain");
    EXPECT_EQ(history->GetPasswordLastProgrammed(), "");
    EXPECT_EQ(history->GetPasswordLastSuccessful(), "");
}

TEST_F(ConnectionHistoryProjectTest, AnEncryptedProjectKeepsBothModulePasswords) {
    const QString password = QStringLiteral("Correct horse 1");
    SaveWithPasswords("Locked", password);
    EXPECT_FALSE(FileText(PathOf("Locked.cdb")).contains("secret"));
    // Opening the encrypted project asks for its password, and this queued answer is what the
    // prompt receives.
    FUi.QueuePassword(true, password);
    const auto history = Reopened("Locked");
    EXPECT_EQ(history->GetPasswordLastProgrammed(), "prog-secret");
    EXPECT_EQ(history->GetPasswordLastSuccessful(), "login-secret");
}

// Switching the encryption off restores the plain data element: a save right after must hold no module
// password, whether the passwords were written in this session or read from the encrypted file.
TEST_F(ConnectionHistoryProjectTest, ClearingThePasswordLeavesNoModulePasswordInThePlainFile) {
    const QString password = QStringLiteral("Correct horse 1");
    {
        auto project = WithPasswords(QStringLiteral("Written"), password);
        // The history is not saved again after this. The passwords are already in the document's
        // elements, so clearing the project password and saving must remove them without the
        // history's help.
        project->GetXMLProject()->ClearPassword();
        project->GetXMLProject()->Save();
        EXPECT_FALSE(FileText(PathOf("Written.cdb")).contains("secret"));
    }
    SaveWithPasswords("Read", password);
    FUi.QueuePassword(true, password);
    // Reading the password back first proves that it really was in the reopened document; without
    // that the checks below could pass for want of anything to remove.
    ASSERT_EQ(Reopened("Read")->GetPasswordLastSuccessful(), "login-secret");
    TXMLProject& document = *FOpened->GetXMLProject();
    document.ClearPassword();
    document.Save();
    const QString text = FileText(PathOf("Read.cdb"));
    EXPECT_TRUE(text.contains("PWLast")) << "the element keeps its place";
    EXPECT_FALSE(text.contains("secret")) << text.toStdString();
}
