/*
 * Tests the reader of textual form definitions and the design-time lookups built on it. A manager
 * loads a definition by class name, from the program's resources or from a folder, parses it into
 * a tree of objects with properties, and keeps the tree for later calls. The design lookups walk
 * from a form class through its ancestors over such trees. The folder tests write their own
 * definition to a temporary directory first, which lets them check parsing details, error texts
 * and caching line by line.
 */
#include "foundation/DFM_Object.h"
#include "common/Fixtures.h"

#include "common/Raised.h"
#include "foundation/Exceptions.h"
#include "platform/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Form classes whose resources are in DFM_ObjectTest.qrc.
const TClassRef& TestBaseClass() {
    // A function-local static is built on first use, so the parent reference exists before a child
    // takes its address, whatever the initialisation order between source files. Class references
    // are linked by address and must therefore outlive their children.
    static const TClassRef ref(QStringLiteral("TForm_TestBase"), &TFormClass::ClassRef());
    return ref;
}

const TClassRef& TestDerivedClass() {
    static const TClassRef ref(QStringLiteral("TForm_TestDerived"), &TestBaseClass());
    return ref;
}

// Each test gets an empty directory and a manager of its own, so no cached definition carries over
// from another test.
class DFMFolder : public testing::Test {
protected:
    void Write(const QString& className, const QByteArray& text) {
        // The loader is asked for the class name but looks for it in upper case, so the file is
        // named that way, without an extension.
        QFile file(dir.path() + '/' + className.toUpper());
        // A failed assertion leaves this helper but not the calling test, which then goes on and
        // fails at its own checks.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteAll(file, text);
    }
    // Several calls in one test may reuse the name TA, because a load that fails is not cached.
    // After a successful load the new text would not be read.
    QString LoadError(const QByteArray& text) {
        Write(QStringLiteral("TA"), text);
        return RaisedText([this] { manager.FindOrLoad(dir.path(), QStringLiteral("TA")); });
    }

    QTemporaryDir dir;
    TDFMObjectManager manager;
};

const QString kRaised = QStringLiteral("EDFMDefObject: ");

QString Prefix(int line) {
    return "DFM Definition Object Error in Resource 'TA' at line " + QString::number(line) + ": '";
}

} // namespace

TEST(DFMObject, ConstraintsWalkTheAncestorsMostDerivedWins) {
    // Both classes set a minimum width, 300 in the base and 400 in the derived one, and the nearer
    // value wins. The heights come back as 0.
    const TSizeConstraints derived = GetDesignConstraints(TestDerivedClass());
    EXPECT_EQ(derived.MinWidth, 400);
    EXPECT_EQ(derived.MaxWidth, 800);
    EXPECT_EQ(derived.MinHeight, 0);
    EXPECT_EQ(derived.MaxHeight, 0);
    EXPECT_EQ(GetDesignConstraints(TestBaseClass()).MinWidth, 300);
}

TEST(DFMObject, ClientHeightFromTheChainOrDefault) {
    EXPECT_EQ(GetDesignClientHeight(TestDerivedClass()), 300);
    EXPECT_EQ(GetDesignClientHeight(TestBaseClass()), 206);
    // The second class bounds the walk and is not searched itself. Stopping at the base class
    // yields the default -1, while going on to TFormClass takes in the base class and finds 0.
    EXPECT_EQ(GetDesignPropertyInt(TestDerivedClass(), TestBaseClass(), QStringLiteral("Left"), -1), -1);
    EXPECT_EQ(GetDesignPropertyInt(TestDerivedClass(), TFormClass::ClassRef(), QStringLiteral("Left"), -1),
              0);
}

TEST(DFMObject, NonIntegerValueRaisesTheConversionError) {
    // The value found is the quoted text 'Tahoma'. The default stands in for a missing property,
    // not for one that cannot be converted.
    EXPECT_THROW(
        GetDesignPropertyInt(TestDerivedClass(), TFormClass::ClassRef(), QStringLiteral("Font.Name"), 0),
        EConvertError);
}

TEST(DFMObject, MissingResourceOfAnAncestorRaises) {
    // Being static, the reference can be used in the lambda without a capture.
    static const TClassRef orphan(QStringLiteral("TForm_NoResource"), &TFormClass::ClassRef());
    EXPECT_EQ(RaisedText([] { GetDesignClientHeight(orphan); }),
              kRaised + "DFM Definition Object Error 'TForm_NoResource'" + kCrLf +
                  "Resource TFORM_NORESOURCE not found");
}

TEST(DFMObject, TreeOfObjectsAndContinuedValues) {
    TDFMObjectManager manager;
    const TDFMObjectDef* root = manager.FindOrLoad(kDFMProgramModule, QStringLiteral("TForm_TestBase"));
    EXPECT_EQ(root->Name(), "Form_TestBase");
    // The root is filed under its class name, while the child further down is filed under its
    // object name, StatusBar1. The root's kind is empty; children report the word that opened
    // them.
    EXPECT_EQ(root->Key(), "TForm_TestBase");
    EXPECT_EQ(root->Kind(), "");

    const TDFMPropertyValue* caption = root->FindProperty(QStringLiteral("Caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->LineIndex(), 4);
    EXPECT_EQ(caption->Value(), kCrLf + "    'abc' +    'def'");
    int index = -1;
    // The search starts at the given position and reports where it found the key. Starting at 1
    // skips position 0, so Left is not found two lines below.
    EXPECT_EQ(root->Properties().FindByKey(QStringLiteral("Caption"), 1, &index), caption);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(root->Properties().FindByKey(QStringLiteral("Left"), 1), nullptr);
    const TDFMPropertyValue* font = root->FindProperty(QStringLiteral("Font.Name"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->LineIndex(), 7);
    EXPECT_EQ(font->Value(), "'Tahoma'");

    ASSERT_EQ(root->Children().Count(), 1);
    const TDFMObjectDef* bar = root->Children().Items(0);
    EXPECT_EQ(bar->Key(), "StatusBar1");
    EXPECT_EQ(bar->DefClassName(), "TStatusBar");
    EXPECT_EQ(bar->Kind(), "object");
    EXPECT_EQ(bar->Children().Count(), 0);
    ASSERT_EQ(bar->Properties().Count(), 1);
    EXPECT_EQ(bar->Properties().Items(0)->Value(), "<" + kCrLf + "      item        Width = 100      end>");

    const TDFMObjectDef* derived = manager.FindOrLoad(kDFMProgramModule, QStringLiteral("TForm_TestDerived"));
    EXPECT_EQ(derived->Children().Items(0)->Kind(), "inherited");
}

TEST_F(DFMFolder, ListsBinaryDataAndClosedValues) {
    // A line holding a lone bracket does not close the list; it closes at the line of 'b', where
    // the bracket ends an item. Blanks after a closing brace are ignored, and a value may open and
    // close on one line. The nested frame stands before Tag to show that properties may follow a
    // child.
    Write(QStringLiteral("TA"), "object A: TA\r\n"
                                "  Items.Strings = (\r\n"
                                "    'a'\r\n"
                                "    )\r\n"
                                "    'b')\r\n"
                                "  Data = {\r\n"
                                "    0102\r\n"
                                "    0304}  \r\n"
                                "  Empty = <>\r\n"
                                "  One = ('x')\r\n"
                                "  inline Frame1: TFrame1\r\n"
                                "  end\r\n"
                                "  Tag = 5\r\n"
                                "end\r\n");
    const TDFMObjectDef* root = manager.FindOrLoad(dir.path(), QStringLiteral("TA"));
    const QStringList expected = {"Items.Strings", "Data", "Empty", "One", "Tag"};
    ASSERT_EQ(root->Properties().Count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(root->Properties().Items(i)->Name(), expected[i]);
    EXPECT_EQ(root->FindProperty(QStringLiteral("Items.Strings"))->Value(),
              "(" + kCrLf + "    'a'    )    'b')");
    EXPECT_EQ(root->FindProperty(QStringLiteral("Tag"))->LineIndex(), 12);
    EXPECT_EQ(root->Children().Items(0)->Kind(), "inline");
}

TEST_F(DFMFolder, ExactErrorTexts) {
    // A bad line is reported twice, once by the object being read and once by the line itself.
    EXPECT_EQ(LoadError("object A: TA\n  Left = 1\n  xyz\nend\n"),
              kRaised + Prefix(2) + kCrLf + Prefix(2) + "  xyz");
    EXPECT_EQ(LoadError("object A: TA\n  object B: TB\n    xyz\n  end\nend\n"),
              kRaised + Prefix(1) + kCrLf + Prefix(2) + kCrLf + Prefix(2) + "    xyz");
    EXPECT_EQ(LoadError("object A: TA\n  = 1\nend\n"), kRaised + Prefix(1) + kCrLf + Prefix(1) + "  = 1");
    // A bad header fails before an object is open, so the message appears once, without a wrapping
    // prefix.
    EXPECT_EQ(LoadError("object A TA\nend\n"),
              kRaised + "DFM Definition Object Error in Resource 'TA' at line 0: 'object A TA");
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(DFMFolder, CacheReadsOnceAndRetriesAFailedLoad) {
    // The file does not exist yet. The failure must leave no entry behind, or the load after the
    // next line could not succeed.
    EXPECT_THROW(manager.FindOrLoad(dir.path(), QStringLiteral("TA")), EDFMDefObject);
    Write(QStringLiteral("TA"), "object A: TA\n  Tag = 1\nend\n");
    const TDFMObjectDef* first = manager.FindOrLoad(dir.path(), QStringLiteral("TA"));
    Write(QStringLiteral("TA"), "object A: TA\n  Tag = 2\nend\n");
    const TDFMObjectDef* second = manager.FindOrLoad(dir.path(), QStringLiteral("TA"));
    // The same pointer and the old Tag show that the second file text was never read. The manager
    // keeps the tree, so callers hold a pointer they must not delete.
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->FindProperty(QStringLiteral("Tag"))->Value(), "1");
    EXPECT_EQ(manager.Count(), 1);
    EXPECT_EQ(manager.FindByKey(QStringLiteral("TA")), first);
}

TEST_F(DFMFolder, PropertyLookupIsCaseSensitive) {
    Write(QStringLiteral("TA"), "object A: TA\n  Tag = x\nend\n");
    const TDFMObjectDef* root = manager.FindOrLoad(dir.path(), QStringLiteral("TA"));
    EXPECT_EQ(root->FindProperty(QStringLiteral("tag")), nullptr);
    // The value is kept as raw text, so an unquoted word is accepted when parsing; conversion
    // comes later.
    EXPECT_EQ(root->FindProperty(QStringLiteral("Tag"))->Value(), "x");
}
