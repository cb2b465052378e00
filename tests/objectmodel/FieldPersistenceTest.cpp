/*
 * Checks how fields write themselves into a project document and read back, and when several
 * fields hold one description in common. The fixture keeps a temporary directory, a document
 * opened on a copy of fields.xml and an object attached to its Numbers element; the persistence
 * tests change fields and compare the element's saved bytes with an expected text. A load can
 * itself alter the document, so the order of loads and saves decides what is expected. The later
 * tests set texts or limits, ask for sharing and look at which fields still share after a change.
 */
#include "ObjectModelSupport.h"

#include "foundation/XmlTestSupport.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/TextFields.h"

#include "foundation/XmlTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

// A project document over a private copy of the fields fixture, at program version 1.5.
class TFieldsProject : public TXMLBase {
public:
    // The copy is made writable for its owner before it is opened, as SavedNumbers later saves
    // over the same path. The version is given after Load, so that it is the last one set on the
    // document.
    explicit TFieldsProject(const QString& file) : TXMLBase(nullptr) {
        CopyTestFile(FixturesFolder() + QStringLiteral("/xml/fields.xml"), file);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        CreateAppVersion();
        SetKeepFileOpen(false);
        SetFileName(file);
        Load();
        SetAppVersion(QStringLiteral("1.5.0.0"));
    }
    TXmlNode Numbers() const {
        const TXmlNode db = FindChildByName(DocumentElement(), QStringLiteral("DB"), true, 0);
        return FindChildByName(db, QStringLiteral("Numbers"), true, 0);
    }
    // The saved file's "Numbers" element, as bytes.
    std::string SavedNumbers() {
        SetModified();
        Save();
        const QByteArray bytes = ReadFile(FileName());
        const qsizetype start = bytes.indexOf("<Numbers");
        const qsizetype end = bytes.indexOf("</Numbers>");
        // The 10 is the length of </Numbers>, so the slice takes in the closing tag. When either
        // tag is not found the whole file is returned, and a failing comparison prints what was
        // saved.
        return (start < 0 || end < 0 ? bytes : bytes.mid(start, end + 10 - start)).toStdString();
    }
};

// Public, for the table rows' actions.
class FieldPersistenceTest : public ObjectModelTest {
public:
    using ObjectModelTest::BuildObject;
    FieldPersistenceTest() { Reopen(); }
    // A fresh copy of the fixture with a fresh object attached to its "Numbers".
    void Reopen() {
        // The old object goes first because it is attached to the document by pointer, then the
        // document, whose file lies in the directory replaced next. Field pointers taken before
        // this call point into the old object and must be fetched again.
        Object.reset();
        ProjectDocument.reset();
        Dir = std::make_unique<QTemporaryDir>();
        ProjectDocument = std::make_unique<TFieldsProject>(Dir->filePath(QStringLiteral("fields.cdb")));
        Object = BuildObject("Numbers");
        Object->AttachXML(ProjectDocument.get(), ProjectDocument->Numbers());
    }
    template <class T> T* Field(const char* name) { return Object->Field<T>(QString::fromUtf8(name)); }
    TFieldsProject& Project() { return *ProjectDocument; }

    // Members are destroyed in reverse order of declaration: object, document, directory. Reopen
    // follows the same order, so these lines should not be rearranged.
    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<TFieldsProject> ProjectDocument;
    std::unique_ptr<TTestObject> Object;
};

// The fixture's "Numbers" element as saved, before any change.
const std::string Untouched = "<Numbers keep=\"1\">\n"
                              "      <Count d=\"C\">7</Count>\n"
                              "      <Later>3</Later>\n"
                              "      <Flags on=\"1\" onD=\"N\" />\n"
                              "      <FLAG>true</FLAG>\n"
                              "    </Numbers>";

// The untouched element with one more child at its end.
std::string Appended(const std::string& child) {
    // The 14 characters cut off are the closing line, four blanks and the ten of </Numbers>. What
    // is left ends with a line break, so the child gets its own line with the six blanks of its
    // siblings.
    return Untouched.substr(0, Untouched.size() - 14) + "      " + child + "\n    </Numbers>";
}

} // namespace

TEST_F(FieldPersistenceTest, SavingUnchangedKeepsTheFixture) {
    EXPECT_EQ(Project().SavedNumbers(), Untouched);
}

TEST_F(FieldPersistenceTest, ProjectSnapshots) {
    struct TCase {
        const char* Name;
        std::function<void(FieldPersistenceTest&)> Act;
        std::string Expected;
    };
    const TCase cases[] = {
        {"Boolean element with tag C",
         [](FieldPersistenceTest& t) {
             auto* invert = t.Field<TFieldBoolean>("Invert");
             invert->SetAsBoolean(true);
             invert->SaveToProject(false, false);
         },
         Appended("<Invert d=\"C\">1</Invert>")},
        {"attribute form keeps its tags in XMLDBAttribD",
         [](FieldPersistenceTest& t) {
             // The load comes first to bring in the stored tag N from onD. AddModTag then puts C
             // behind it, which gives the saved N,C, while the value goes from 1 to 0.
             auto* on = t.Field<TFieldBoolean>("On");
             on->LoadFromProject(false);
             on->AddModTag("C", false, false);
             on->SetAsBoolean(false);
             on->SaveToProject(false, false);
         },
         "<Numbers keep=\"1\">\n      <Count d=\"C\">7</Count>\n      <Later>3</Later>\n"
         "      <Flags on=\"0\" onD=\"N,C\" />\n      <FLAG>true</FLAG>\n    </Numbers>"},
        {"attribute form creates its missing path",
         [](FieldPersistenceTest& t) {
             // With Flags removed, the save has to make the element again before it can set the
             // attribute. The new element lands behind FLAG, at the end of Numbers, and not in its
             // former place.
             TXmlNode flags = TXMLBase::FindChildByName(t.Project().Numbers(), "Flags", true, 0);
             TXMLBase::RemoveNode(flags);
             auto* on = t.Field<TFieldBoolean>("On");
             on->SetAsBoolean(true);
             on->SaveToProject(false, false);
             EXPECT_TRUE(on->ProjectCopyUpToDate());
         },
         "<Numbers keep=\"1\">\n      <Count d=\"C\">7</Count>\n      <Later>3</Later>\n"
         "      <FLAG>true</FLAG>\n      <Flags on=\"1\" />\n    </Numbers>"},
        {"element and attribute name: the element form",
         [](FieldPersistenceTest& t) {
             auto* both = t.Field<TFieldInteger>("Both");
             both->SetAsInteger(-4);
             both->SaveToProject(false, false);
         },
         Appended("<Both>-4</Both>")},
        {"reference text replaces the element",
         [](FieldPersistenceTest& t) {
             // The case needs two saves. The first runs without a display text and stores the
             // number 9 under Ident; the second, with Pump 1 set, writes UnitID and must leave no
             // Ident element behind.
             auto* ident = t.Field<TFieldIntegerID>("Ident");
             ident->SetReferenceTag("UnitID");
             ident->SetAsInteger(9);
             ident->SaveToProject(false, false);
             ident->SetDisplayText("Pump 1");
             ident->SaveToProject(false, false);
         },
         Appended("<UnitID>Pump 1</UnitID>")},
        {"blanks-only reference goes back to the element",
         [](FieldPersistenceTest& t) {
             // The reverse of the row above. A display text of two blanks counts as none, so the
             // second save drops the UnitID element of the first and stores 9 under Ident.
             auto* ident = t.Field<TFieldIntegerID>("Ident");
             ident->SetReferenceTag("UnitID");
             ident->SetDisplayText("Pump 1");
             ident->SaveToProject(false, false);
             ident->SetAsInteger(9);
             ident->SetDisplayText("  ");
             ident->SaveToProject(false, false);
         },
         Appended("<Ident>9</Ident>")},
        {"an element older than the field is removed on read",
         [](FieldPersistenceTest& t) {
             // The fixture stores 3 for this field, but the load yields 0 and takes the element
             // out of the document. Reading alone changes the saved file here; SaveToProject is
             // not called.
             auto* later = t.Field<TFieldInteger>("Later");
             later->LoadFromProject(false);
             EXPECT_EQ(later->GetAsInteger(), 0);
             EXPECT_FALSE(later->HasProjectNode());
         },
         "<Numbers keep=\"1\">\n      <Count d=\"C\">7</Count>\n"
         "      <Flags on=\"1\" onD=\"N\" />\n      <FLAG>true</FLAG>\n    </Numbers>"},
        {"an unselected field loses its element",
         [](FieldPersistenceTest& t) {
             // This object is not attached to the document, so the field gets its target by hand:
             // the tag Count points it at the fixture's element, and the document and node are
             // passed in. With Kind set to b the field is not selected, and the write removes
             // Count.
             auto selecting = t.BuildObject("Selecting");
             selecting->Field("Kind")->SetAsString("b");
             auto made = TFieldDynamic::BuildNamed<TFieldInteger>(selecting.get(), "Made");
             made->SetXMLDBTag("Count");
             made->SetSelectorName("FieldBeatsEnum");
             made->WriteToProjectNode(&t.Project(), t.Project().Numbers(), false, false);
         },
         "<Numbers keep=\"1\">\n      <Later>3</Later>\n"
         "      <Flags on=\"1\" onD=\"N\" />\n      <FLAG>true</FLAG>\n    </Numbers>"},
    };
    for (const TCase& c : cases) {
        Reopen();
        c.Act(*this);
        EXPECT_EQ(Project().SavedNumbers(), c.Expected) << c.Name;
    }
}

TEST_F(FieldPersistenceTest, ProjectReads) {
    auto* count = Field<TFieldInteger>("Count");
    count->LoadFromProject(false);
    EXPECT_EQ(count->GetAsInteger(), 7);
    EXPECT_EQ(count->ModTags(), TStringArray({"C"}));
    EXPECT_TRUE(count->ProjectCopyUpToDate());

    auto* on = Field<TFieldBoolean>("On");
    on->LoadFromProject(false);
    EXPECT_TRUE(on->GetAsBoolean());
    EXPECT_EQ(on->ModTags(), TStringArray({"N"}));

    // Element names match in any case; the project words in any case, others give Default.
    struct TCase {
        const char* Field;
        const char* Text;
        const char* Value;
    };
    // Yes is not a project word, so it yields the default: 1 for Flag, whose default is true, and
    // 0 for Invert, whose default is false. The word f is known, as it gives 0 against Flag's
    // default. Count takes 1 to 10, so 11 gives its default 5, as does x.
    const TCase cases[] = {
        {"Count", "11", "5"},    {"Count", " 10 ", "10"}, {"Count", "x", "5"},
        {"Flag", "true", "1"},   {"Flag", "Yes", "1"},    {"Flag", "f", "0"},
        {"Invert", "true", "1"}, {"Invert", "Yes", "0"},  {"Invert", "-1", "1"},
    };
    for (const TCase& c : cases) {
        Reopen();
        // The new element has an upper-case name such as COUNT. The loop removes same-named
        // elements found ahead of it, compared without regard to case, until the search returns
        // the new one; for Invert, which the fixture lacks, it stops at once.
        const TXmlNode element = Project().AddChild(Project().Numbers(), QString(c.Field).toUpper(), -1);
        for (TXmlNode old = TXMLBase::FindChildByName(Project().Numbers(), c.Field, false, 0); old != element;
             old = TXMLBase::FindChildByName(Project().Numbers(), c.Field, false, 0))
            TXMLBase::RemoveNode(old);
        Project().WriteText(element, QString::fromUtf8(c.Text));
        auto* field = Object->FindField(c.Field);
        // A preset value exposes a load that does nothing: no Count row expects 2, and the 1 would
        // spoil the Invert row that expects 0.
        field->SetValueStr(c.Field == QLatin1String("Count") ? "2" : "1");
        field->LoadFromProject(false);
        EXPECT_EQ(field->GetValueStr(), QString::fromUtf8(c.Value)) << c.Field << " " << c.Text;
    }
}

TEST_F(FieldPersistenceTest, ReferenceCapableLoad) {
    auto* ident = Field<TFieldIntegerID>("Ident");
    ident->SetReferenceTag("UnitID");
    ident->SetAsInteger(4);
    ident->SetDisplayText("Pump");
    ident->AddModTag("N", false, false);
    ident->LoadFromProject(false);
    EXPECT_EQ(ident->GetAsInteger(), 0);
    EXPECT_EQ(ident->ReferenceText(), "");
    EXPECT_TRUE(ident->ModTags().isEmpty());

    TXmlNode unit = Project().AddChild(Project().Numbers(), "UnitID", -1);
    Project().WriteText(unit, "Tank");
    TXMLBase::SetAttribute(unit, "d", true, "C,N");
    TXmlNode element = Project().AddChild(Project().Numbers(), "Ident", -1);
    Project().WriteText(element, "8");
    // With both elements present the reference wins. Text and tags come from UnitID, with C,N
    // split in two, and the number stays 0 although Ident holds 8.
    ident->LoadFromProject(false);
    EXPECT_EQ(ident->GetDisplayText(), "Tank");
    EXPECT_EQ(ident->ModTags(), TStringArray({"C", "N"}));
    EXPECT_EQ(ident->GetAsInteger(), 0);

    TXMLBase::RemoveNode(unit);
    ident->LoadFromProject(false);
    EXPECT_EQ(ident->GetDisplayText(), "");
    EXPECT_EQ(ident->GetAsInteger(), 8);
}

// Two objects of one definition read from the project file hold one description per field, not copies;
// a change to one field's description gives it a copy of its own and leaves the other field as it was.
TEST_F(FieldPersistenceTest, ObjectsOfOneDefinitionShareTheirFieldsDescriptions) {
    std::unique_ptr<TTestObject> other = BuildObject("Numbers");
    other->AttachXML(ProjectDocument.get(), ProjectDocument->Numbers());
    Object->LoadFromProject(true);
    other->LoadFromProject(true);
    // Taken after both loads and not replaced by Untouched, since loading may drop elements, as
    // the Later case in the snapshots shows.
    const std::string loaded = Project().SavedNumbers();
    EXPECT_TRUE(Object->SharesDescriptionWith(*other));
    for (const char* name : {"Count", "Later", "On", "Invert", "Both"}) {
        SCOPED_TRACE(name);
        TFieldDynamic* mine = Field<TFieldDynamic>(name);
        TFieldDynamic* theirs = other->Field<TFieldDynamic>(QString::fromUtf8(name));
        ASSERT_TRUE(mine && theirs);
        EXPECT_TRUE(mine->SharesDescriptionsWith(*theirs));
        // The counter-check takes another field of the same object: Later for Count and Count for
        // the rest, so no field meets itself.
        EXPECT_FALSE(mine->SharesDescriptionsWith(
            *Field<TFieldDynamic>(std::string(name) == "Count" ? "Later" : "Count")));
    }
    TFieldDynamic* count = Field<TFieldDynamic>("Count");
    TFieldDynamic* otherCount = other->Field<TFieldDynamic>(QStringLiteral("Count"));
    const QString tag = count->XMLDBTag();
    const QString shown = count->DisplayName();
    count->SetXMLDBTag(QStringLiteral("Changed"));
    count->SetDisplayName(QStringLiteral("Shown"));
    EXPECT_FALSE(count->SharesDescriptionsWith(*otherCount));
    EXPECT_EQ(count->XMLDBTag(), QStringLiteral("Changed"));
    EXPECT_EQ(count->DisplayName(), QStringLiteral("Shown"));
    EXPECT_EQ(otherCount->XMLDBTag(), tag);
    EXPECT_EQ(otherCount->DisplayName(), shown);
    // The == of QString takes a null and an empty text as equal, so the null state is compared
    // separately.
    EXPECT_EQ(otherCount->DisplayName().isNull(), shown.isNull());
    // Back to the same texts, the next write shares again and the file is as before.
    count->SetXMLDBTag(tag);
    count->SetDisplayName(shown);
    count->SaveToProject(false, false);
    EXPECT_TRUE(count->SharesDescriptionsWith(*otherCount));
    // No save was made while the tag was Changed, so no element of that name is in the file.
    EXPECT_EQ(Project().SavedNumbers(), loaded);
}

// Fields declared in code share once written when their texts are equal; a null text and an empty one
// are not equal.
TEST_F(FieldPersistenceTest, DeclaredFieldsShareOnlyEqualDescriptions) {
    auto first = TFieldDynamic::BuildNamed<TFieldInteger>(Object.get(), QStringLiteral("Extra"));
    auto second = TFieldDynamic::BuildNamed<TFieldInteger>(Object.get(), QStringLiteral("Extra"));
    auto third = TFieldDynamic::BuildNamed<TFieldInteger>(Object.get(), QStringLiteral("Extra"));
    for (auto* field : {first.get(), second.get(), third.get()})
        field->SetXMLDBTag(QStringLiteral("Extra"));
    // This text is empty but not null, whereas the display names of first and second were not set
    // and stay null.
    third->SetDisplayName(QStringLiteral(""));
    for (auto* field : {first.get(), second.get(), third.get()})
        field->ShareDescriptions();
    EXPECT_TRUE(first->SharesDescriptionsWith(*second));
    // These are two different checks: first and third pass SharesDescriptionWith but fail
    // SharesDescriptionsWith, because their display names differ.
    EXPECT_TRUE(first->SharesDescriptionWith(*third));
    EXPECT_FALSE(first->SharesDescriptionsWith(*third));
    EXPECT_TRUE(first->DisplayName().isNull());
    EXPECT_FALSE(third->DisplayName().isNull());
    // The other holder of the shared description goes away before first is used again; its tag
    // must outlive them.
    second.reset();
    third.reset();
    first->SetAsInteger(5);
    first->SaveToProject(false, false);
    EXPECT_EQ(first->XMLDBTag(), QStringLiteral("Extra"));
    // Object was not loaded in this test, so the Later element is still there and Untouched can
    // serve as the base.
    EXPECT_EQ(Project().SavedNumbers(), Appended("<Extra d=\"C\">5</Extra>"));
}

namespace {

// A kind's limits as a declaring object sets them, and what a field shows of them.
struct TFieldLimitsCase {
    const char* Name;
    std::function<std::unique_ptr<TFieldDynamic>(TObject* parent)> Build;
    // Variant 0 is the common set of limits and variant 1 a different one; the Shown texts of the
    // two must differ.
    std::function<void(TFieldDynamic& field, int variant)> SetLimits;
    std::function<QString(TFieldDynamic& field)> Shown;
};

// Gives the table one plain function per kind. The T named in a row must be the type its lambdas
// cast to, because static_cast does not check it at run time.
template <class T> std::unique_ptr<TFieldDynamic> FieldPersistenceBuild(TObject* parent) {
    return TFieldDynamic::BuildNamed<T>(parent, QStringLiteral("Limited"));
}

const TFieldLimitsCase LimitsCases[] = {
    {"integer range and units", FieldPersistenceBuild<TFieldInteger>,
     [](TFieldDynamic& field, int variant) {
         auto& integer = static_cast<TFieldInteger&>(field);
         integer.SetRange(0, 100 + variant, 5);
         integer.SetUnits(variant == 0 ? QStringLiteral("Sec") : QStringLiteral("ms"));
     },
     [](TFieldDynamic& field) {
         auto& integer = static_cast<TFieldInteger&>(field);
         return QStringLiteral("%1..%2 (%3) %4")
             .arg(integer.Minimum())
             .arg(integer.Maximum())
             .arg(integer.Default())
             .arg(integer.GetUnits());
     }},
    // -0 and 0 are equal numbers but not the same limit.
    {"double range", FieldPersistenceBuild<TFieldDouble>,
     [](TFieldDynamic& field, int variant) {
         static_cast<TFieldDouble&>(field).SetRange(variant == 0 ? 0.0 : -0.0, 2.5, 1.25);
     },
     [](TFieldDynamic& field) {
         auto& number = static_cast<TFieldDouble&>(field);
         // A comparison cannot tell -0.0 from 0.0, so std::signbit supplies the mark that keeps
         // the two variants' texts apart.
         return QStringLiteral("%1%2..%3 (%4)")
             .arg(std::signbit(number.Minimum()) ? QStringLiteral("-") : QString())
             .arg(number.Minimum())
             .arg(number.Maximum())
             .arg(number.Default());
     }},
    {"string default, length and lines", FieldPersistenceBuild<TFieldString>,
     [](TFieldDynamic& field, int variant) {
         auto& text = static_cast<TFieldString&>(field);
         text.SetDefault(variant == 0 ? QStringLiteral("none") : QStringLiteral("some"));
         text.SetLengthRange(0, 30 + variant);
         text.SetMultiLine(variant != 0);
     },
     [](TFieldDynamic& field) {
         auto& text = static_cast<TFieldString&>(field);
         return QStringLiteral("%1 %2..%3 %4")
             .arg(text.Default())
             .arg(text.LengthRange().Min)
             .arg(text.LengthRange().Max)
             .arg(text.MultiLine());
     }},
};

} // namespace

// Fields declared alike share their kinds' limits; changing one field's limits after the sharing changes
// that field alone, and equal limits are shared again without another write.
TEST_F(FieldPersistenceTest, DeclaredFieldsShareTheirLimitsUntilOneChanges) {
    for (const TFieldLimitsCase& limitsCase : LimitsCases) {
        SCOPED_TRACE(limitsCase.Name);
        std::unique_ptr<TFieldDynamic> first = limitsCase.Build(Object.get());
        std::unique_ptr<TFieldDynamic> second = limitsCase.Build(Object.get());
        for (TFieldDynamic* field : {first.get(), second.get()}) {
            limitsCase.SetLimits(*field, 0);
            field->ShareDescriptions();
        }
        const QString original = limitsCase.Shown(*first);
        ASSERT_TRUE(first->SharesDescriptionsWith(*second));

        // The description changed here is still shared with second. Written in place, it would
        // give second the new limits too, which the checks below rule out.
        limitsCase.SetLimits(*first, 1);
        EXPECT_FALSE(first->SharesDescriptionsWith(*second));
        EXPECT_NE(limitsCase.Shown(*first), original);
        EXPECT_EQ(limitsCase.Shown(*second), original);

        // Third asks for sharing itself, while first has not asked again since its change; the two
        // must end up sharing all the same.
        std::unique_ptr<TFieldDynamic> third = limitsCase.Build(Object.get());
        limitsCase.SetLimits(*third, 1);
        third->ShareDescriptions();
        EXPECT_TRUE(third->SharesDescriptionsWith(*first));
        EXPECT_EQ(limitsCase.Shown(*third), limitsCase.Shown(*first));

        // First returns to the limits second still has, and the two share again without a call to
        // ShareDescriptions; third keeps variant 1.
        limitsCase.SetLimits(*first, 0);
        EXPECT_TRUE(first->SharesDescriptionsWith(*second));
        EXPECT_EQ(limitsCase.Shown(*first), original);
        EXPECT_NE(limitsCase.Shown(*third), original);
    }
}

// Equal descriptions hash alike whatever the bytes beside their numbers' values hold, as an optimised
// build leaves them; -0 stays apart from 0.
TEST(FieldDescriptionTest, EqualNumbersHashAlikeWhateverTheirStorageHoldsBesideTheValue) {
    // Fills a buffer with junk, lays the value's own bytes over it and copies the whole into the
    // target. A plain assignment would not promise to carry the bytes beside the value.
    const auto put = [](long double& number, long double value, unsigned char junk) {
        std::array<unsigned char, sizeof(long double)> storage;
        storage.fill(junk);
        // With 64 digits a long double is the x87 extended format, whose value takes 10 bytes, so
        // the rest of the storage keeps the junk. In other formats the full size is copied and no
        // junk remains.
        std::memcpy(storage.data(), &value,
                    std::numeric_limits<long double>::digits == 64 ? 10 : sizeof value);
        std::memcpy(&number, storage.data(), sizeof number);
    };
    TFieldDescription first;
    TFieldDescription second;
    put(first.FloatMinimum, -2.5L, 0x00);
    put(second.FloatMinimum, -2.5L, 0xA5);
    put(first.FloatMaximum, 1e300L, 0x5A);
    put(second.FloatMaximum, 1e300L, 0xFF);
    put(first.FloatDefault, 0.1L, 0x01);
    put(second.FloatDefault, 0.1L, 0x80);
    EXPECT_TRUE(first.SameAs(second));
    EXPECT_EQ(first.Hash(), second.Hash());
    // Both sides get the same junk now, so the sign of zero is the one difference left. The hashes
    // are not compared, as unequal descriptions may still hash alike.
    put(first.FloatDefault, 0.0L, 0x00);
    put(second.FloatDefault, -0.0L, 0x00);
    EXPECT_FALSE(first.SameAs(second));
}
