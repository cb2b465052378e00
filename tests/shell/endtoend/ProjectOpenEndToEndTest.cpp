// Opening a project file from the main window leaves the file as it is: stored values the program refuses
// are reported and kept until the user changes them, and a file that cannot be read is named with the
// reason.
#include "shell/support/MappingSteps.h"
#include "shell/support/ShellTestSupport.h"

#include "foundation/ExceptionGuard.h"
#include "mappings/Mapping2Object.h"
#include "mappings/Mappings2Object.h"
#include "mappings/gui/FrameViewMappingsEdit.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "views/FrameViewFieldSpinEdit.h"
#include "views/FrameViewTableManager.h"

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

bool WriteProjectBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The text of the first element of that tag at or after the anchor replaced; false when there is none.
bool ReplaceElementText(QString& text, const QString& anchor, const QString& tag, const QString& value) {
    const qsizetype from = anchor.isEmpty() ? 0 : text.indexOf(anchor);
    if (from < 0)
        return false;
    const QRegularExpression element("<" + tag + ">[^<]*</" + tag + ">|<" + tag + " */>");
    const QRegularExpressionMatch match = element.match(text, from);
    if (!match.hasMatch())
        return false;
    text.replace(match.capturedStart(), match.capturedLength(), "<" + tag + ">" + value + "</" + tag + ">");
    return true;
}

// One stored value of each kind the fields refuse: where it is, the text, and whose it is in the report.
struct TRefusedCase {
    const char* Anchor;
    const char* Tag;
    const char* Stored;
    const char* Holder;
};
const TRefusedCase RefusedCases[] = {
    {"<Details>", "SystemAddress", "99999999999", "Project SystemAddress"},
    {"<Units>", "IDNumb", "12x", "Units IDNumb"},
    {"<IO ID=\"Ain1\">", "RegHigh", "70000", "RegHigh"},
    {"<IO ID=\"Ain1\">", "RegLow", "abc", "RegLow"},
    {"<IO ID=\"Ain1\">", "Span", "-20000", "Span"},
    {"<IO ID=\"Ain1\">", "SPLow", "NaN", "SetPointLow"},
    {"<IO ID=\"Ain1\">", "UpdateTime", "1e400", "FilterTime"},
    {"<er0>", "IP_Address", "300.1.2.3", "IPAddress"},
    {"<Unit ", "RadioTxAckCountOverride", "maybe", "RadioTxAckCountOverride"},
    {"<NetworkList", "SystemAddress", "-1", "SystemAddress"},
};

class ProjectOpen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Sandbox.Ready());
        ASSERT_NE(StartWithNewProject(Sandbox, Path), nullptr);
    }
    TForm_Main& Main() const { return *Sandbox.Main(); }
    TFrame_ViewConfigNavigator& Navigator() const { return *Main().Navigator(); }
    QStringList Errors() const { return Sandbox.Ui.Texts(TMsgDlgType::Error); }
    void CloseProject() {
        Main().M_ProjectClose->trigger();
        RunMainWindowEvents();
    }
    // A unit and a radio network added as a user adds them; the project closed.
    void AddUnitAndNetwork() {
        ASSERT_TRUE(AddUnitThroughTypeSelection(Main(), QStringLiteral("D8 Mesh Unit")));
        AddRadioNetwork();
        if (HasFatalFailure())
            return;
        CloseProject();
    }
    // A radio network added through its edit form with the form's values.
    void AddRadioNetwork() {
        TFrame_ViewTableManager* table = ShowTableOfNode(Main(), QStringLiteral("System Radio Networks"));
        ASSERT_NE(table, nullptr);
        const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"),
                              [](TModalWindow& window) { window.Click(QStringLiteral("BitBtn_OK")); });
        ButtonOf(*table, QStringLiteral("BitBtn_Add"))->click();
        RunMainWindowEvents();
        ASSERT_TRUE(edit.Acted());
    }
    // The first network's system address set in its edit form, as a user changes it.
    void ChangeNetworkSystemAddress(int value) {
        TFrame_ViewTableManager* table = ShowTableOfNode(Main(), QStringLiteral("System Radio Networks"));
        ASSERT_NE(table, nullptr);
        table->FrameTable()->SelectObjectRow(
            dynamic_cast<TObjectListBase*>(table->GetViewedObject())->GetItem(0));
        const TNextModal edit(QStringLiteral("Form_ViewRadioNetworkEdit"), [value](TModalWindow& window) {
            auto* systemAddress =
                window.Find<TFrame_ViewFieldSpinEdit>(QStringLiteral("Frame_SystemAddress"));
            ASSERT_NE(systemAddress, nullptr);
            systemAddress->SpinEdit->SetValue(value);
            window.Click(QStringLiteral("BitBtn_OK"));
        });
        ButtonOf(*table, QStringLiteral("BitBtn_Edit"))->click();
        RunMainWindowEvents();
        ASSERT_TRUE(edit.Acted());
    }

    // A radio network and two D8 mesh units added as a user adds them.
    void AddNetworkAndTwoUnits() {
        AddRadioNetwork();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(AddUnitThroughTypeSelection(Main(), QStringLiteral("D8 Mesh Unit")));
    }
    TUnits* Units() const { return Navigator().GetSelectedProject()->Units(); }
    // Opens the file through the main window as File/Open does; the text of the one warning box it shows.
    void OpenWithOneWarning(QString& warning) {
        Sandbox.Ui.Clear();
        Main().OpenProjectFile(Path);
        RunMainWindowEvents();
        ASSERT_NE(Navigator().GetSelectedProject(), nullptr);
        const QStringList warnings = Sandbox.Ui.Texts(TMsgDlgType::Warning);
        ASSERT_EQ(warnings.size(), 1) << "one box";
        warning = warnings.first();
    }

    TProgramSandbox Sandbox;
    const QString Path = Sandbox.WorkPath(QStringLiteral("plant.cdb"));
};

} // namespace

TEST_F(ProjectOpen, RefusedStoredValuesAreReportedAndStayInTheFileUntilTheUserChangesThem) {
    AddUnitAndNetwork();
    QString text = Utf16FileText(Path);
    for (const TRefusedCase& c : RefusedCases)
        ASSERT_TRUE(
            ReplaceElementText(text, QLatin1String(c.Anchor), QLatin1String(c.Tag), QLatin1String(c.Stored)))
            << c.Tag;
    // A value the field takes, in a form the program would not write, is no refusal and stays too.
    ASSERT_TRUE(ReplaceElementText(text, QStringLiteral("<IO ID=\"Ain1\">"), QStringLiteral("EngHigh"),
                                   QStringLiteral("99999999999999999999999")));
    ASSERT_TRUE(WriteProjectBytes(Path, text.toUtf8().prepend("\xEF\xBB\xBF")));
    const QByteArray stored = FileBytesOf(Path);

    QString warning;
    OpenWithOneWarning(warning);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(warning.contains(Path));
    EXPECT_TRUE(
        warning.contains(QStringLiteral("holds %1 values that are not valid").arg(std::size(RefusedCases))))
        << "the count of the list";
    for (const TRefusedCase& c : RefusedCases) {
        const QRegularExpression line("\r\n[^\r\n]*" + QRegularExpression::escape(QLatin1String(c.Holder)) +
                                      " ?: '" + QRegularExpression::escape(QLatin1String(c.Stored)) + "'");
        EXPECT_TRUE(line.match(warning).hasMatch()) << c.Holder << " in " << warning.toStdString();
    }
    EXPECT_FALSE(warning.contains(QStringLiteral("99999999999999999999999")));
    EXPECT_EQ(Navigator().GetSelectedProject()->SystemAddress(), 0) << "the default in its place";
    CloseProject();
    EXPECT_EQ(FileBytesOf(Path), stored) << "opening and closing write nothing";

    // Changed by the user, one value is written; the other refused texts stay as stored.
    Main().OpenProjectFile(Path);
    RunMainWindowEvents();
    ChangeNetworkSystemAddress(7);
    CloseProject();
    const QString written = Utf16FileText(Path);
    const qsizetype list = written.indexOf(QStringLiteral("<NetworkList"));
    ASSERT_GE(list, 0);
    EXPECT_EQ(written.indexOf(QStringLiteral("<SystemAddress>7</SystemAddress>"), list),
              written.indexOf(QStringLiteral("<SystemAddress>"), list));
    for (const TRefusedCase& c : RefusedCases) {
        if (QLatin1String(c.Tag) == QLatin1String("SystemAddress"))
            continue;
        const QString element = "<" + QLatin1String(c.Tag) + ">" + QLatin1String(c.Stored) + "</";
        EXPECT_TRUE(written.contains(element)) << c.Tag;
    }
    EXPECT_TRUE(written.contains(QStringLiteral("<EngHigh>99999999999999999999999</EngHigh>")));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// What the program cannot take as the file holds it is named in the open's one warning: units that share
// an ID, and text that is not valid in the encoding it is read in (which the next save would lose).
TEST_F(ProjectOpen, SharedUnitIDsAndTextInvalidInItsEncodingAreNamedInTheOpensWarning) {
    ASSERT_TRUE(AddUnitThroughTypeSelection(Main(), QStringLiteral("D8 Mesh Unit")));
    ASSERT_TRUE(AddUnitThroughTypeSelection(Main(), QStringLiteral("D8 Mesh Unit")));
    CloseProject();
    const QString whole = Utf16FileText(Path);
    const QRegularExpression unitElement(QStringLiteral(R"re(<Unit [^>]*name="([^"]*)" ID="([^"]*)")re"));
    QRegularExpressionMatchIterator units = unitElement.globalMatch(whole);
    ASSERT_TRUE(units.hasNext());
    const QRegularExpressionMatch first = units.next();
    ASSERT_TRUE(units.hasNext());
    const QRegularExpressionMatch second = units.next();
    // The units after the first of an ID take the next number no unit has.
    const QString NextUnitID = QStringLiteral("UID3");
    QString shared = whole;
    shared.replace(second.capturedStart(2), second.capturedLength(2), first.captured(2));
    const auto utf16 = [](const QString& text) {
        QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    };
    QByteArray invalid = utf16(whole);
    // A lone high surrogate inside the second unit's name.
    const QByteArray name = utf16("name=\"" + second.captured(1)).mid(2);
    const qsizetype at = invalid.indexOf(name);
    ASSERT_GT(at, 0);
    invalid.insert(at + name.size(), QByteArray("\x00\xD8", 2));
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Remark;
    };
    const TCase cases[] = {
        {"a shared ID", utf16(shared),
         "More than one unit of the project file '" + Path +
             "' has the same ID; the units after the first take new IDs, which the file holds from its next "
             "save:\r\n'" +
             second.captured(1) + "': '" + first.captured(2) + "' becomes '" + NextUnitID + "'"},
        {"a lone surrogate", invalid,
         "The text of the project file '" + Path +
             "' is not valid UTF-16, the encoding it is read in. The characters that are not cannot be read "
             "as "
             "they stand: they are left out or replaced, and the file loses them at its next save."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(WriteProjectBytes(Path, c.Bytes));
        QString warning;
        OpenWithOneWarning(warning);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(warning, c.Remark);
        CloseProject();
        EXPECT_EQ(FileBytesOf(Path), c.Bytes) << "opening and closing write nothing";
    }
}

// A Gather/Scatter mapping with one pair, made in the "Mapping" dialog: the file holds its 31 unused pairs,
// and opening it again reports nothing.
TEST_F(ProjectOpen, AGatherScatterMappingMadeInTheDialogReopensWithoutARefusal) {
    AddNetworkAndTwoUnits();
    ASSERT_EQ(Units()->Count(), 2);
    const QString source = Units()->GetUnit(0)->GetUnitName();
    const QString destination = Units()->GetUnit(1)->GetUnitName();
    QTreeWidgetItem* unitNode = ChildNamed(ProjectChildNode(Main(), QStringLiteral("Units")), source);
    auto* mappings =
        ShowNodeFrame<TFrame_ViewMappingsEdit>(Main(), ChildNamed(unitNode, QStringLiteral("Mappings")));
    ASSERT_NE(mappings, nullptr);
    const TNextModal dialog(QStringLiteral("Form_ViewMapping"), [&](TModalWindow& window) {
        auto* form = qobject_cast<TForm_ViewMapping*>(&window.Widget());
        ASSERT_NE(form, nullptr);
        window.Choose(QStringLiteral("ComboBox_MappingType"),
                      form->ComboBox_MappingType->findText(QStringLiteral("Gather/Scatter")));
        window.Choose(QStringLiteral("ComboBox_Destination"), MappingDialogRadioEntry(*form, destination));
        EXPECT_FALSE(MappingDialogSelectRegister(*form, 1, 1, 30001).isEmpty());
        EXPECT_FALSE(MappingDialogSelectRegister(*form, 1, 4, 40001).isEmpty());
        EXPECT_TRUE(form->BitBtn_OK->isEnabled());
        window.Click(QStringLiteral("BitBtn_OK"));
    });
    ButtonOf(*mappings, QStringLiteral("BitBtn_Add"))->click();
    RunMainWindowEvents();
    ASSERT_TRUE(dialog.Acted());
    TMappingList* list = Units()->GetUnit(0)->Mappings()->GatherScatterMeshList();
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Mapping(0)->GetRegisterCount(), 1);

    // File > Close, then the file again from the recent list.
    Sandbox.Ui.Clear();
    ASSERT_TRUE(ReopenFromRecentList(Main()));
    const QString written = Utf16FileText(Path);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<LReg1[^>]*>30001</LReg1>")).match(written).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<RReg32[^>]*>-1</RReg32>")).match(written).hasMatch())
        << "the unused pairs are written";
    ASSERT_NE(Navigator().GetSelectedProject(), nullptr);
    EXPECT_EQ(Sandbox.Ui.Texts(TMsgDlgType::Warning), QStringList()) << "no refused value";
    list = Units()->GetUnit(0)->Mappings()->GatherScatterMeshList();
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Mapping(0)->GetLocalRegister(0), 30001);
    EXPECT_EQ(list->Mapping(0)->GetRemoteRegister(0), 40001);
    EXPECT_EQ(list->Mapping(0)->GetRegisterCount(), 1);
    CloseProject();
    EXPECT_EQ(Utf16FileText(Path), written) << "opening and closing write nothing";
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// Each file that is no readable project: the refusal names the file and the reason; the file stays.
TEST_F(ProjectOpen, AnUnreadableProjectFileIsNamedWithTheReasonAndLeftAsItIs) {
    CloseProject();
    const QByteArray whole = FileBytesOf(Path);
    const QString notReadable = QStringLiteral("' is not a readable project file.\r\n\r\n");
    const QString notLoaded = QStringLiteral("Error loading project file '");
    struct TDamagedCase {
        const char* Name;
        QByteArray Bytes;
        QString Opening;
        QString Reason;
    };
    const TDamagedCase cases[] = {
        {"half.cdb", whole.left(whole.size() / 2), notReadable, QStringLiteral("XML parse error: ")},
        {"empty.cdb", QByteArray(), notReadable, QStringLiteral("No document element found at offset 0")},
        {"binary.cdb", QByteArray("\x00\x01\x02\xFF\xFE garbage", 13), notReadable,
         QStringLiteral(" at offset ")},
        {"deep.cdb", QByteArray("<a>").repeated(300) + QByteArray("</a>").repeated(300), notReadable,
         QStringLiteral("nested deeper than")},
        {"foreign.cdb", QByteArray("<Foo><DB><Units/></DB></Foo>"), notLoaded,
         QStringLiteral("Its root element is 'Foo', not 'Tessora'.")},
    };
    for (const TDamagedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Sandbox.WorkPath(QLatin1String(c.Name));
        ASSERT_TRUE(WriteProjectBytes(path, c.Bytes));
        Sandbox.Ui.Clear();
        GuardedCall([&] { Main().OpenProjectFile(path); });
        RunMainWindowEvents();
        ASSERT_EQ(Errors().size(), 1);
        const QString message = Errors().first();
        const QString expectedStart =
            c.Opening == notLoaded ? notLoaded + path + "'\r\n\r\n" : "The file '" + path + c.Opening;
        EXPECT_TRUE(message.startsWith(expectedStart)) << message.toStdString();
        EXPECT_TRUE(message.contains(c.Reason)) << message.toStdString();
        EXPECT_EQ(Navigator().GetProjectCount(), 0);
        EXPECT_EQ(FileBytesOf(path), c.Bytes);
    }
}
