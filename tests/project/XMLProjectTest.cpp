/*
 * Covers what happens between opening a project file and working with its nodes. Loading first
 * checks the structure, then compares the header's brand and versions with the running program,
 * asking the user in a single box if something differs. Answers are queued in FUi before the call
 * that needs them, and the recorded boxes are compared afterwards. Once loaded, binding fills in
 * the nodes that a sparse file lacks, and unit elements can be read, inserted and appended.
 */
#include "ProjectFixtures.h"
#include "common/Fixtures.h"

#include "foundation/Exceptions.h"

#include "common/Printers.h"
#include "common/Raised.h"

#include <QStringList>

namespace {

// Closes the version box whatever paragraphs precede it. Those paragraphs each end with a blank
// line, so an expected text is simply the paragraphs joined with this one.
const QString Tail =
    QStringLiteral("It is advisable to make a backup copy of the configuration database before "
                   "continuing!\r\n\r\nChange this projects file version and format?\r\n"
                   "These changes may be permanent and irreversible.");

// One header and the box it should produce. A null SWV or FV leaves that attribute out, just as a
// null Brand does.
struct TProjectVersionCase {
    const char* Brand; // nullptr: no attribute
    const char* SWV;
    const char* FV;
    // Copied to BrandBlankBypass. It silences a missing brand when SWV is present; with both
    // missing, the brand paragraph still appears.
    bool Bypass;
    QString Expected; // empty: no box
};

// A root with the header attributes that are given.
QString Header(const TProjectVersionCase& c) {
    QString attributes;
    const std::pair<const char*, const char*> header[] = {{"Brand", c.Brand}, {"SWV", c.SWV}, {"FV", c.FV}};
    // Brand "Other" with SWV and FV "2.0" gives a root with all three attributes, while a null
    // value is skipped. Values are inserted without escaping, so they must hold no quotes,
    // ampersands or angle brackets.
    for (const auto& [name, value] : header)
        if (value)
            attributes += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), QLatin1String(value));
    return "<Tessora" + attributes + "><DB><Units/></DB></Tessora>";
}

class XMLProjectTest : public ProjectTest {
protected:
    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. The
    // QFile closes when the function returns, so the content is on disk before a caller loads the
    // path.
    QString WriteFile(const QString& name, const QString& xml) const {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        WriteAll(file, xml.toUtf8());
        return file.fileName();
    }
    // Loads the file into a new document of the running program; the document.
    std::unique_ptr<TXMLProject> Load(const QString& path) {
        // Load can throw on a refused file; the unique_ptr then frees the document while the
        // exception passes to the caller.
        auto document = std::make_unique<TXMLProject>(nullptr);
        PrepareDocument(*document, path);
        document->Load();
        return document;
    }
};

} // namespace

TEST_F(XMLProjectTest, VersionCheckAsksOnceWithTheParagraphsThatApply) {
    const QString older =
        "This configuration database has been modified by an older version of configuration "
        "software. (%1)\r\n\r\n";
    const QString newer = "This configuration database has been modified by a newer version of configuration "
                          "software. (%1)\r\n\r\n";
    const QString noApp = "Unable to determine application version of configuration database!\r\n\r\n";
    const QString noFile = "Unable to determine file version of configuration database!\r\n\r\n";
    const QString tessora = "This file is a 'Tessora' configuration database!\r\n\r\n";
    // Versions compare part by part as numbers: 1.10 is newer than the program although as text it
    // would sort before 1.6. 1.7.0, with fewer parts, counts as older, and five parts cannot be
    // read as a version, which gives the same paragraph as a missing SWV.
    const TProjectVersionCase cases[] = {
        {BrandText, ProgramVersionText, "1.0", false, {}},
        {BrandText, "1.6.0.160", "1.0", false, older.arg("1.6.0.160") + Tail},
        {BrandText, "1.7.0", "1.0", false, older.arg("1.7.0") + Tail},
        {BrandText, "1.10", "1.0", false, newer.arg("1.10") + Tail},
        {BrandText, "1.7.0.170.1", "1.0", false, noApp + Tail},
        {"Other", ProgramVersionText, "1.0", false,
         "This file is a 'Other' configuration database!\r\n\r\n" + Tail},
        {nullptr, ProgramVersionText, "1.0", false, tessora + Tail},
        {nullptr, ProgramVersionText, "1.0", true, {}},
        {nullptr, nullptr, "1.0", true, tessora + noApp + Tail},
        {BrandText, ProgramVersionText, nullptr, false, noFile + Tail},
        {BrandText, ProgramVersionText, "0.9", false,
         "The configuration database has an older file format version. (0.9), The current version is "
         "1.0\r\n\r\n" +
             Tail},
        {"Other", "2.0", "2.0", false,
         "This file is a 'Other' configuration database!\r\n\r\n" + newer.arg("2.0") +
             "The configuration database has an newer file format version. (2.0), The current version is "
             "1.0\r\n\r\n" +
             Tail},
    };
    for (const TProjectVersionCase& c : cases) {
        // Drops the boxes of the previous case, so that the texts read below belong to this header
        // alone.
        FUi.Clear();
        TXMLProject document(nullptr);
        PrepareDocument(document, PathOf("x.cdb"));
        document.BrandBlankBypass = c.Bypass;
        document.LoadFromText(Header(c));
        // The answer is queued first because the box is answered while CheckVersion is running. A
        // header without differences passes without asking.
        FUi.QueueResult(mrYes);
        EXPECT_TRUE(document.CheckVersion()) << Header(c).toStdString();
        const QStringList boxes = FUi.Texts(TMsgDlgType::Warning);
        // Comparing with a one-element list also proves that several differences share one box:
        // the last case joins three paragraphs before the ending.
        EXPECT_EQ(boxes, c.Expected.isEmpty() ? QStringList() : QStringList{c.Expected})
            << Header(c).toStdString();
        // A second check on the same document asks again, so the earlier Yes is not remembered,
        // and Cancel makes the check fail.
        if (!boxes.isEmpty()) {
            EXPECT_EQ(FUi.Requests().constLast().Buttons, unsigned(mbYes | mbCancel));
            FUi.QueueResult(mrCancel);
            EXPECT_FALSE(document.CheckVersion());
        }
    }
}

TEST_F(XMLProjectTest, RefusedVersionEndsTheOpeningSilently) {
    const QString path =
        WriteFile("old.cdb", R"(<Tessora Brand="KavroTech" SWV="1.0" FV="1.0"><DB><Units/></DB></Tessora>)");
    // Version 1.0 is older than the program, so loading asks, and this answer turns into the abort
    // exception. The one recorded request is the question itself; no error box follows.
    FUi.QueueResult(mrCancel);
    EXPECT_EQ(RaisedText([&] { Load(path); }), "EUserAbort: User Abort");
    EXPECT_EQ(FUi.Requests().size(), 1);
    EXPECT_TRUE(FUi.Texts(TMsgDlgType::Error).isEmpty());
}

// Each refusal names the file, then says what it lacks.
TEST_F(XMLProjectTest, FilesThatAreNoProjectFailBeforeAnyQuestion) {
    struct TCase {
        const char* Name;
        const char* Xml;
        const char* Reason;
    };
    // Apart from nounits.cdb, these headers lack versions or carry another brand, which would
    // bring up the version box if it were checked first. That no request is recorded shows the
    // structure is checked before the version.
    const TCase cases[] = {
        {"foo.cdb", "<Foo><DB><Units/></DB></Foo>", "Its root element is 'Foo', not 'Tessora'."},
        {"nounits.cdb", "<Tessora Brand=\"KavroTech\" SWV=\"1.7.0.170\" FV=\"1.0\"><DB/></Tessora>",
         "Its data section holds no 'Units' element."},
        {"both.cdb", "<Tessora><DB><Units/></DB><DBE>00</DBE></Tessora>",
         "Its root holds both a plain 'DB' and an encrypted 'DBE' data section."},
        {"neither.cdb", "<Tessora Brand=\"Other\"/>", "Its root holds no data section ('DB' or 'DBE')."},
    };
    for (const TCase& c : cases) {
        FUi.Clear();
        const QString path = WriteFile(QLatin1String(c.Name), QLatin1String(c.Xml));
        EXPECT_EQ(RaisedText([&] { Load(path); }), "EProjectLoadXML: Error loading project file '" + path +
                                                       "'\r\n\r\n" + QLatin1String(c.Reason));
        EXPECT_TRUE(FUi.Requests().isEmpty()) << c.Name;
    }
}

TEST_F(XMLProjectTest, BindingCreatesTheMissingSkeleton) {
    const QString path = WriteFile(
        "bare.cdb",
        R"(<Tessora Brand="KavroTech" SWV="1.7.0.170" FV="1.0"><DB><Units><Unit name="A" ID="UID1"/></Units></DB></Tessora>)");
    auto document = Load(path);
    // The file holds only the Units branch, so the ID number, the details and the system address
    // read below have to be created by this call. A new ID number starts at 0.
    ASSERT_TRUE(document->BindProjectNodes(document->DataSection()));
    const TXMLProjectNodes& nodes = document->Nodes();
    EXPECT_EQ(TXMLBase::ReadText(nodes.IDNumb), "0");
    EXPECT_EQ(nodes.Units, document->UnitsNode());
    EXPECT_EQ(nodes.Details.ParentNode(), nodes.DB);
    EXPECT_EQ(nodes.SystemAddress.ParentNode(), nodes.Details);
    // Binding to an empty node fails but leaves the earlier binding usable: the address written
    // next still reaches the node bound before.
    EXPECT_FALSE(document->BindProjectNodes({}));
    document->WriteSystemAddress(4711);
    EXPECT_EQ(TXMLBase::ReadText(nodes.SystemAddress), "4711");

    TXMLProjUnitBaseNodes unitNodes;
    const IXMLNode unit = document->UnitsNode().ChildAt(0);
    // The unit has a name and an ID but no Type, and that is enough to refuse it. Once the
    // attribute is added, the same element is accepted.
    EXPECT_FALSE(TXMLProject::GetUnitAttributeNodes(unit, unitNodes));
    TXMLBase::SetAttribute(unit, QStringLiteral("Type"), true, QStringLiteral("D8M"));
    ASSERT_TRUE(TXMLProject::GetUnitAttributeNodes(unit, unitNodes));
    EXPECT_EQ(unitNodes.Type.NodeValue(), "D8M");
    // Position 0 puts the new element ahead of unit A, whereas AddUnitElement places its element
    // after the last one.
    const IXMLNode inserted = document->InsertUnitElement(document->UnitsNode(), 0);
    EXPECT_EQ(document->UnitsNode().ChildAt(0), inserted);
    const IXMLNode appended = document->AddUnitElement(document->UnitsNode());
    EXPECT_EQ(document->UnitsNode().LastChild(), appended);
}
