/*
 * Checks how the program finds, loads and packs its definition documents. File names are derived
 * from the program's path: the developer files with the suffixes O and V hold the object and view
 * definitions, and BuildApplicationConfig packs both into one encrypted .bin file that TXMLApp or
 * TApplicationDefinitions can load again. The tests work in a temporary folder, first with tiny
 * documents and at the end with the shipped ones. Program path, settings, published definitions
 * and the global script unit are shared by the whole process, so each test has to leave them as it
 * found them.
 */
#include "definitions/XMLApp.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/TessoraAppEncryptedFileStream.h"
#include "definitions/XMLReferenceBaseObject.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "definitions/XMLReferenceValueObject.h"
#include "foundation/Exceptions.h"
#include "foundation/IniUnit.h"
#include "foundation/StringTableLookup.h"
#include "platform/ProgramFile.h"
#include "platform/ScriptedUiServices.h"
#include "shell/ApplicationContext.h"

#include "common/Fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Invalid = QStringLiteral("' is not a valid Application configuration file!");

class XMLAppTest : public testing::Test {
protected:
    // Derived file names now lead into the temporary folder. The path is process-wide, so TearDown
    // clears it again.
    void SetUp() override { SetProgramFilePath(Path("Tessora")); }
    void TearDown() override { SetProgramFilePath(QString()); }

    QString Path(const QString& name) const { return Dir.filePath(name); }

    // A failed write ends the test there.
    void Write(const QString& name, const QByteArray& bytes) const { WriteTestFile(Path(name), bytes); }

    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The smallest pair that loads: each document has a global script, and the view document has
    // the Views element into which an extra file can be merged.
    void WriteDeveloperFiles() const {
        Write("TessoraO.XML", "<TessoraDef><ConstList><Const ID=\"Root\">1</Const></ConstList>"
                              "<GlobalScript ID=\"Obj\"><Code>var a;</Code></GlobalScript></TessoraDef>");
        Write("TessoraV.XML", "<TessoraDef><GlobalScript ID=\"View\"/><Views ID=\"Global\"/></TessoraDef>");
    }

    void CopyShippedData() const { ASSERT_TRUE(CopyFolder(QStringLiteral(TESSORA_DATA), Dir.path())); }

    // The message of Load's failure on the ".bin" file.
    QString BinLoadFailure(const TAESKey256* key = nullptr) const {
        // Settings as for reading a built file. Without a key argument the document keeps the key
        // it starts with; a given key replaces that before Load. An empty result means that the
        // load succeeded.
        TXMLApp document(nullptr);
        document.SetFileExtension(".bin");
        document.SetBinaryEncrypted(true);
        document.SetReadOnly(true);
        if (key)
            document.BinaryEncryptionDetails.Details.Key256 = *key;
        try {
            document.Load();
        } catch (const EApplicationXMLLoad& e) {
            return e.Message();
        }
        return QString();
    }

    // The text that precedes the actual cause in a load failure. Spaces and CR LFs are part of
    // what the tests compare.
    QString LoadErrorPrefix() const {
        return "Application configuration file error \r\n\r\nFile name: '" + Path("Tessora.bin") +
               "'\r\n\r\n    Error: ";
    }

    static const TStringArrayArray& TableRows(TXMLReferenceBase& root, const QString& name) {
        auto* table = dynamic_cast<TXMLReferenceConstantCSVData*>(root.FindConstant(name));
        EXPECT_NE(table, nullptr) << name.toStdString();
        // Static because the function returns a reference, which must stay valid when the table is
        // not found. Callers then see an empty table, and their size checks fail.
        static const TStringArrayArray none;
        return table ? table->Rows() : none;
    }

    QTemporaryDir Dir;
    TScriptedUiServices Ui;
    // Members are destroyed in reverse order: the context goes first, then this scope, and last
    // the services object it refers to.
    TUiServicesScope UiScope{Ui};
    TApplicationContext Context;
};

TEST_F(XMLAppTest, NamesItsFilesAfterTheProgramInEitherLetterCase) {
    TXMLApp document(nullptr);
    EXPECT_EQ(document.GetFileName(), Path("Tessora.XML"));
    document.SetFileSuffix("O");
    EXPECT_EQ(document.GetFileName(), Path("TessoraO.XML"));
    EXPECT_FALSE(document.FileExists());
    Write("tessorao.xml", "<TessoraDef/>");
    // Setting the suffix again after the file has appeared makes the name follow the spelling
    // found on disk, tessorao.xml, instead of the built one.
    document.SetFileSuffix("O");
    EXPECT_EQ(document.GetFileName(), Path("tessorao.xml"));
    EXPECT_EQ(document.FileName(), document.GetFileName());
    EXPECT_TRUE(document.FileExists());
    EXPECT_FALSE(document.KeepFileOpen());
}

TEST_F(XMLAppTest, MissingFile) {
    TXMLApp document(nullptr);
    document.SetFileSuffix("O");
    try {
        document.Load();
        // Reached only if Load did not raise. A missing file has a text of its own, without the
        // general lead that other load failures carry.
        FAIL();
    } catch (const EApplicationXMLLoad& e) {
        EXPECT_EQ(e.Message(), "Application configuration file is missing!\r\n\r\nFile name: '" +
                                   Path("TessoraO.XML") + "'");
    }
}

TEST_F(XMLAppTest, DeveloperModeMergesExtraFilesBeforeBuildingTheTree) {
    WriteDeveloperFiles();
    Write("extraO.xml", "<TessoraDef><ConstList><Const ID=\"Extra\">2</Const></ConstList></TessoraDef>");
    Write("extraV.xml", "<TessoraDef><Views ID=\"Global\"><ProjectViews/></Views></TessoraDef>");
    TApplicationDefinitions definitions;
    // With false as the first argument, the definitions come from the two XML files, which stay
    // separate documents, and not from the .bin file.
    definitions.Load(false, {Path("extraO.xml")}, {Path("extraV.xml")});

    TXMLApp* objects = definitions.ObjectDefinitions();
    TXMLApp* views = definitions.ViewDefinitions();
    ASSERT_NE(objects, views);
    EXPECT_TRUE(objects->ReadOnly());
    EXPECT_TRUE(views->ReadOnly());
    EXPECT_FALSE(objects->FileIsOpen());
    EXPECT_FALSE(views->FileIsOpen());
    EXPECT_NE(objects->Definitions()->FindConstant("Root"), nullptr);
    // The constant is found through the definition tree, so the extra file was merged before that
    // tree was built.
    EXPECT_NE(objects->Definitions()->FindConstant("Extra"), nullptr);
    // The extra Views element has the same ID, Global, as the existing one. It must be merged into
    // that element, so there is still one Views, now with ProjectViews inside.
    EXPECT_EQ(views->DocumentElement().SelectNodes("Views").size(), 1u);
    EXPECT_FALSE(views->DocumentElement().SelectSingleNode("Views/ProjectViews").IsNull());

    ASSERT_NE(definitions.ObjScript(), nullptr);
    EXPECT_EQ(definitions.ObjScript()->Node().AttributeValue("ID"), "Obj");
    ASSERT_NE(definitions.ViewScript(), nullptr);
    EXPECT_EQ(definitions.ViewScript()->Node().AttributeValue("ID"), "View");
    EXPECT_TRUE(definitions.ViewScript()->Node().SameDocument(views->DocumentElement()));
    // A successful load also publishes both trees through the global getters.
    EXPECT_EQ(GetObjectDefinitions(), objects->Definitions());
    EXPECT_EQ(GetViewDefinitions(), views->Definitions());
}

TEST_F(XMLAppTest, ExtraFileThatCannotBeMergedFailsTheLoad) {
    WriteDeveloperFiles();
    TApplicationDefinitions definitions;
    try {
        definitions.Load(false, {Path("absent.xml")}, {});
        FAIL();
    } catch (const EApplicationXMLLoad& e) {
        // The error names the main document being loaded, TessoraO.XML, even though the extra file
        // is the one that is absent.
        EXPECT_TRUE(e.Message().startsWith("Application configuration file error \r\n\r\nFile name: '" +
                                           Path("TessoraO.XML") + "'\r\n\r\n    Error: "));
    }
    // A failed load must not leave definitions published.
    EXPECT_EQ(GetObjectDefinitions(), nullptr);
}

TEST_F(XMLAppTest, HeaderFailuresAreWrappedWithTheExactText) {
    WriteDeveloperFiles();
    ASSERT_EQ(BuildApplicationConfig(false, {}, {}), acBuilt);
    // Cuts off the 23 header bytes and keeps the valid body, so that only the replaced header can
    // make the load fail.
    const QByteArray body = Read("Tessora.bin").mid(23);
    const QByteArray headers[] = {"AppConfig\r\n1.0\r\n1\r\n\r\n", "AppConfig\n1.0\n1\n\n\n"};
    for (const QByteArray& header : headers) {
        Write("Tessora.bin", header + body);
        // The file name appears twice: once in the general lead and once in the header reader's
        // own message.
        EXPECT_EQ(BinLoadFailure(), LoadErrorPrefix() + "'" + Path("Tessora.bin") + Invalid);
    }
}

TEST_F(XMLAppTest, WrongKeyOrDamagedBodyFailsWithTheFailuresText) {
    WriteDeveloperFiles();
    ASSERT_EQ(BuildApplicationConfig(false, {}, {}), acBuilt);
    // Shows that the file loads before anything is changed, so the later failures come from the
    // key or the damage.
    EXPECT_EQ(BinLoadFailure(), QString());

    TAESKey256 otherKey = DefinitionFileKey();
    // A difference of one bit in the key is enough to fail the load.
    otherKey[0] ^= 1;
    const QString wrongKey = BinLoadFailure(&otherKey);
    EXPECT_TRUE(wrongKey.startsWith(LoadErrorPrefix())) << wrongKey.toStdString();
    // Something must follow the lead; the cause may not be empty.
    EXPECT_GT(wrongKey.size(), LoadErrorPrefix().size());

    QByteArray bytes = Read("Tessora.bin");
    // Starts behind the 23 byte header and alters every seventh byte, so the header still passes
    // and the body is what fails.
    for (int i = 23; i < bytes.size(); i += 7)
        bytes[i] = char(bytes[i] ^ 0x5A);
    Write("Tessora.bin", bytes);
    const QString damaged = BinLoadFailure();
    EXPECT_TRUE(damaged.startsWith(LoadErrorPrefix())) << damaged.toStdString();

    // Leaves 40 - 23 = 17 body bytes, which is not a whole number of 16 byte blocks.
    Write("Tessora.bin", Read("Tessora.bin").left(40));
    EXPECT_TRUE(BinLoadFailure().startsWith(LoadErrorPrefix()));
}

TEST_F(XMLAppTest, BuildAndLoadTakeTheKeyFromTheSettings) {
    WriteDeveloperFiles();
    Write("Tessora.INI",
          "[SECURITY]\r\nDefinitionFileKey=" + QByteArray(32, '5') + QByteArray(32, 'A') + "\r\n");
    struct TIniScope {
        // A destructor does this so that the settings are dropped even when an ASSERT leaves the
        // test early; otherwise later tests would run with this key.
        ~TIniScope() { FinaliseIniUnit(); }
    } iniScope;
    ASSERT_FALSE(InitialiseIniUnit().has_value());
    // If both keys were equal, the test would pass without the setting having any effect.
    ASSERT_NE(DefinitionFileKey(), BuiltInSecrets::DefinitionFileKey);
    ASSERT_EQ(BuildApplicationConfig(false, {}, {}), acBuilt);
    EXPECT_EQ(BinLoadFailure(), QString());
    const TAESKey256 builtIn = BuiltInSecrets::DefinitionFileKey;
    // The file was built with the key from the settings, so the built-in one must no longer open
    // it.
    EXPECT_TRUE(BinLoadFailure(&builtIn).startsWith(LoadErrorPrefix()));
}

TEST_F(XMLAppTest, InlineScriptSources) {
    // The byte E9 stands alone, which is not valid UTF-8. The inlined text must still hold the
    // letter é, so the source file is read in a single-byte encoding.
    Write("s.js", "function f() { return '\xE9'; }");
    TXMLApp document(nullptr);
    // Four cases in one document: a source file that does not exist, one that replaces existing
    // code, a script nested in that one, and a script without a source file.
    document.LoadFromText("<TessoraDef><A><Script SourceFile=\"missing.js\"/>"
                          "<Script SourceFile=\"s.js\"><Code>old<![CDATA[x]]></Code>"
                          "<Script SourceFile=\"s.js\"/></Script></A>"
                          "<Script ID=\"plain\"><Code>keep</Code></Script></TessoraDef>");
    document.InlineScriptSources(document.DocumentElement());

    const IXMLNode root = document.DocumentElement();
    const IXMLNode missing = root.SelectSingleNode("A/Script[1]");
    // A missing source file raises nothing and leaves the element as it was.
    EXPECT_EQ(missing.AttributeValue("SourceFile"), "missing.js");
    EXPECT_TRUE(missing.AttributeNode("SourceFileX").IsNull());
    EXPECT_TRUE(missing.SelectSingleNode("Code").IsNull());

    const IXMLNode inlined = root.SelectSingleNode("A/Script[2]");
    EXPECT_TRUE(inlined.AttributeNode("SourceFile").IsNull());
    // The attribute is renamed, not dropped. The origin stays readable, while the element no
    // longer asks for inlining.
    EXPECT_EQ(inlined.AttributeValue("SourceFileX"), "s.js");
    const IXMLNode code = inlined.SelectSingleNode("Code");
    // The old code consisted of a text and a CDATA section; both give way to a single node.
    EXPECT_EQ(code.ChildCount(), 1);
    EXPECT_EQ(code.NodeValue(), QString::fromUtf8("function f() { return '\xC3\xA9'; }"));

    const IXMLNode nested = inlined.SelectSingleNode("Script");
    // Inlining does not go down into a script that was itself inlined, so the nested one keeps its
    // SourceFile although s.js exists.
    EXPECT_EQ(nested.AttributeValue("SourceFile"), "s.js");
    EXPECT_TRUE(nested.SelectSingleNode("Code").IsNull());
    EXPECT_EQ(root.SelectSingleNode("Script/Code").NodeValue(), "keep");
}

// Each call gets one stage further than the last: no object file, no view file, a malformed view
// file, and finally good files with an extra file that cannot be merged, which is reported as a
// failure of the .bin file.
TEST_F(XMLAppTest, BuildModeErrors) {
    EXPECT_EQ(BuildApplicationConfig(false, {}, {}), acObjectDefinitions);
    Write("TessoraO.XML", "<TessoraDef/>");
    EXPECT_EQ(BuildApplicationConfig(false, {}, {}), acViewDefinitions);
    Write("TessoraV.XML", "<TessoraDef");
    EXPECT_EQ(BuildApplicationConfig(false, {}, {}), acViewDefinitions);
    WriteDeveloperFiles();
    EXPECT_EQ(BuildApplicationConfig(false, {Path("absent.xml")}, {}), acBinFile);
    const QString prefix = "Application Configuration File Generation : Error ";
    // One message per failed call, in call order. The prefix ends with a space and each ending
    // starts with one, so two spaces are expected.
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error),
              QStringList({prefix + " opening object defintions", prefix + " opening view defintions",
                           prefix + " opening view defintions", prefix + " opening bin file"}));
}

TEST_F(XMLAppTest, DateCheckUsesTheLoadersFileNames) {
    WriteDeveloperFiles();
    ASSERT_EQ(BuildApplicationConfig(false, {}, {}), acBuilt);
    // The reference for the dates below. A distance of 60 seconds either way keeps coarse file
    // times from blurring the comparison.
    const QDateTime built = QFileInfo(Path("Tessora.bin")).lastModified();
    auto setDate = [this](const QString& name, const QDateTime& date) {
        QFile file(Path(name));
        // A failed ASSERT leaves only this lambda; the test itself goes on.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
    };
    setDate("TessoraO.XML", built.addSecs(-60));
    setDate("TessoraV.XML", built.addSecs(-60));
    // With true as the first argument, nothing is built while both developer files are older than
    // the .bin file.
    EXPECT_EQ(BuildApplicationConfig(true, {}, {}), acUpToDate);
    // Developer files in another letter case are found all the same.
    for (const char* name : {"TessoraO.XML", "TessoraV.XML"})
        ASSERT_TRUE(QFile::rename(Path(name), Path(QString::fromLatin1(name).toLower())));
    EXPECT_EQ(BuildApplicationConfig(true, {}, {}), acUpToDate);
    EXPECT_TRUE(Ui.Texts(TMsgDlgType::Error).isEmpty());
    for (const char* name : {"TessoraO.XML", "TessoraV.XML"})
        ASSERT_TRUE(QFile::rename(Path(QString::fromLatin1(name).toLower()), Path(name)));
    // One newer developer file is enough to trigger a build.
    setDate("TessoraV.XML", built.addSecs(60));
    EXPECT_EQ(BuildApplicationConfig(true, {}, {}), acBuilt);
    QFile::remove(Path("TessoraV.XML"));
    // Makes the .bin file the newest of all. The missing view file must still be an error and may
    // not pass as up to date.
    setDate("Tessora.bin", QDateTime::currentDateTime().addSecs(60));
    EXPECT_EQ(BuildApplicationConfig(true, {}, {}), acViewDefinitions);
    EXPECT_EQ(Ui.Texts(TMsgDlgType::Error).value(0),
              "Application Configuration File Generation : Error  view defintions date");
}

TEST_F(XMLAppTest, GlobalIncludesLastAsLongAsTheDefinitions) {
    CopyShippedData();
    // Makes a new engine on each call, with the global unit as its parent, so the second answer
    // cannot be left over from the first.
    const auto seenThroughGlobalUnit = [] {
        TScriptEngine script;
        script.SetParent(&TScriptEngine::GlobalUnit());
        script.SetLines("function Seen() { return typeof RandomInt; }");
        EXPECT_TRUE(script.Compile());
        TScriptArgs none;
        return script.CallFunction("Seen", none).AsVariant().ToString();
    };
    {
        // The inner block ends the life of the definitions. RandomInt must be visible through the
        // global unit until then and gone afterwards.
        TApplicationDefinitions definitions;
        definitions.Load(false, {}, {});
        EXPECT_EQ(seenThroughGlobalUnit(), "function");
    }
    EXPECT_EQ(seenThroughGlobalUnit(), "undefined");
}

TEST_F(XMLAppTest, ShippedGlobalScriptsSeeTheModelModulesAndTheTablesLoad) {
    CopyShippedData();
    TApplicationDefinitions definitions;
    definitions.Load(false, {}, {});
    TScriptEngine script;
    script.SetParent(&TScriptEngine::GlobalUnit());
    // Asks only for the type of each name, so a missing function shows as undefined instead of
    // stopping the script.
    script.SetLines(
        "function Seen() { return [typeof GetTFieldInteger, typeof GetTObjectBase,"
        " typeof CreateObjectListQuery, typeof GetTShortListItems, typeof GetTQueryParams].join(); }");
    ASSERT_TRUE(script.Compile());
    TScriptArgs none;
    EXPECT_EQ(script.CallFunction("Seen", none).AsVariant().ToString(),
              "function,function,function,function,function");
    // Needs the definitions loaded above, from which the tables are taken.
    LoadCountryAndUnitTypeTables();
    ASSERT_GE(CountryTable().size(), 1);
    // The lookup answers a row index, which the next line uses to read that row's second column.
    // Not finding a row gives a negative number, as the last check implies.
    EXPECT_EQ(FindTableRowByCode(CountryTable(), "US"), 2);
    EXPECT_EQ(CountryTable()[2].value(1).trimmed(), "3");
    EXPECT_GE(FindTableRowByColumns(UnitTypeTable(), "D8M", "US"), 0);
}

TEST_F(XMLAppTest, ShippedDefinitionsLoadInBothModes) {
    CopyShippedData();
    // The first pass reads the XML files. The second packs the same files into a .bin file and
    // must find the same content in it.
    for (const bool binary : {false, true}) {
        if (binary) {
            ASSERT_EQ(BuildApplicationConfig(false, {}, {}), acBuilt);
        }
        TApplicationDefinitions definitions;
        definitions.Load(binary, {}, {});
        ASSERT_NE(definitions.ObjScript(), nullptr);
        ASSERT_NE(definitions.ViewScript(), nullptr);
        const IXMLNode objScript = definitions.ObjScript()->Node();
        EXPECT_FALSE(objScript.SelectSingleNode("GlobalIncludes/Module[@Name=\"Common\"]").IsNull());
        ASSERT_NE(definitions.ObjScript()->GlobalIncludes(), nullptr);
        EXPECT_TRUE(definitions.ObjScript()->LoadScriptSource().contains("function IsBlank"));
        EXPECT_TRUE(definitions.ViewScript()->LoadScriptSource().contains("function JoinNonEmpty"));
        for (TXMLRefScriptGlobalObject* script : {definitions.ObjScript(), definitions.ViewScript()}) {
            // Loading does not compile the global scripts; that happens on the first request, and
            // both must then succeed.
            EXPECT_FALSE(script->ScriptInterface()->IsCompiled());
            EXPECT_TRUE(script->ScriptInterface()->EnsureCompiled());
        }

        TXMLReferenceBase& root = *definitions.ObjectDefinitions()->Definitions();
        const TStringArrayArray& countries = TableRows(root, "CountryTable");
        ASSERT_GE(countries.size(), 1);
        for (const TStringArray& row : countries)
            EXPECT_EQ(row.size(), 5) << row.join(',').toStdString();
        const TStringArrayArray& unitTypes = TableRows(root, "UnitTypeTable");
        ASSERT_GE(unitTypes.size(), 1);
        for (const TStringArray& row : unitTypes) {
            EXPECT_EQ(row.size(), 4) << row.join(',').toStdString();
            // The first column of a unit type row is a country code and must have its row in the
            // country table.
            EXPECT_GE(FindTableRowByCode(countries, row.at(0)), 0);
        }

        const IXMLNode views = definitions.ViewDefinitions()->DocumentElement();
        for (const char* path : {"Views[@ID=\"Global\"]/ProjectViews/ObjQueries[@ID=\"Persistent\"]/"
                                 "ObjQuery[@ID=\"GlobalRadioNetworkQuery\"]",
                                 "Views[@ID=\"Global\"]/ProjectViews/ObjQueries[@ID=\"Persistent\"]/"
                                 "ObjQuery[@ID=\"DefaultRadioNetworkQuery\"]",
                                 "Views[@ID=\"Global\"]/ProjectViews/ObjQueries[@ID=\"temporary\"]/"
                                 "ObjQuery[@ID=\"RadioListExcludeUnit\"]"})
            EXPECT_FALSE(views.SelectSingleNode(path).IsNull()) << path;
        const IXMLNode defaultQuery = views.SelectSingleNode("//ObjQuery[@ID=\"DefaultRadioNetworkQuery\"]");
        // Selected fields come before listed ones, so the joined text gives the full column order
        // of the query.
        EXPECT_EQ(defaultQuery.SelectSingleNode("SelectFields").NodeValue() + "," +
                      defaultQuery.SelectSingleNode("ListFields").NodeValue(),
                  "NetworkID,NetworkName,NetworkAddress,NetworkAddressMask,Locale");
    }
}

} // namespace
