/*
 * Checks single I/O points of every concrete kind: their constants, default scaling, naming,
 * catalogue lookup, storage and views. The fixture builds points by kind, name and register, with
 * a recording list as their owner, and holds a small catalogue that a test must bind itself before
 * a point takes names from it. Values go in through setters, module configuration rows or project
 * elements, and come back through getters, the saved XML text or a second point that reads what
 * the first one wrote. In project documents a point is attached to its element before it saves or
 * loads. Documents are written without indentation so that whole texts can be compared exactly.
 */
#include "common/Fixtures.h"
#include "project/IOAnalogueObject.h"

#include "common/Raised.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/ModelRegistrations.h"
#include "foundation/IniUnit.h"
#include "foundation/XMLBase.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/TextFields.h"
#include "platform/ProgramFile.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// An I/O list that knows a few taken names and records what it was asked.
class TTestIOList : public TObject, public IIOList {
public:
    // Asked is filled before the comparison, so it also holds the names that are refused. The
    // match ignores case: with "pump" taken, "PUMP" is not unique. The asking point is ignored, so
    // a point gets no exemption for its own name.
    bool IsNameUnique(const QString& name, const TIO*) override {
        Asked.append(name);
        for (const QString& taken : Taken)
            if (SameText(taken, name))
                return false;
        return true;
    }
    QStringList Taken;
    // The names in call order, exactly as the point passed them, which lets a test see trimming
    // and whether the list was asked at all.
    QStringList Asked;
};

// A view that records the kinds it is told.
class TKindView : public TObject, public IConfigObjView {
public:
    TViewNotifyRoutine GetNotifyRoutine() override {
        // The routine captures this view by pointer, so the view has to be unregistered before it
        // goes out of scope.
        return [this](TObject*, const TViewNotification& record) { Kinds.append(record.Kind); };
    }
    QString GetViewName() const override { return QStringLiteral("Kinds"); }
    QList<int> Kinds;
};

// A document held in memory, written without indentation.
class TMemoryDocument : public TXMLBase {
public:
    explicit TMemoryDocument(const QByteArray& xml) : TXMLBase(nullptr) {
        LoadFromBytes(xml);
        // Without this the writer could put white space between elements, and the literal texts
        // the tests compare with would not match.
        SetIndent({});
    }
    TXmlNode First(const QString& tag) const { return FindChildByName(DocumentElement(), tag, true, 0); }
    // The text from the first "<DB" to the end, so whatever precedes it is dropped. When DB is not
    // the root, the closing tag of the root stays in the text, as "</Tessora>" does below.
    // Documents with another root and no DB cut their own text.
    std::string Saved() const {
        const QByteArray bytes = SaveToBytes();
        const qsizetype start = bytes.indexOf("<DB");
        return bytes.mid(start).trimmed().toStdString();
    }
};

// Owns the list and the catalogue for the length of one test. Points are locals of the test body,
// so they are gone before the list they point to as owner.
class IOPointsTest : public testing::Test {
protected:
    IOPointsTest() {
        // The numbers are first register and count: this block covers coils 1 and 2, which take
        // the names "Coil1" and "Coil2", and the next one covers input registers 30001 and 30002.
        AddRegBlockDescription(Catalogue.DigitalOutBlocks, 1, 2, "Coil", 3, 1, "", 1, "", "");
        AddRegBlockDescription(Catalogue.AnalogueInBlocks, 30001, 2, "AI", 4, 1, " (0-20mA)", 1, "", "");
        // The description lists are built from the blocks, so this comes after the blocks are
        // added and has to be repeated when they change.
        BuildIODescLists(Catalogue);
        // Points compare this number to decide whether a cached catalogue index still holds;
        // whoever edits the catalogue has to raise it.
        Catalogue.Version = 1;
    }
    // Builds a point of kind T owned by the list. The ID is the name with "Id" appended, so "DO1"
    // gets "DO1Id", which keeps name and ID apart in captions and saved elements. No catalogue is
    // bound here.
    template <class T> std::unique_ptr<T> Point(const char* name, std::int32_t registerNumber) {
        return TIO::BuildPoint<T>(&List, name, QString::fromLatin1(name) + "Id", registerNumber);
    }

    TTestIOList List;
    TIODescListsRecord Catalogue;
};

} // namespace

// One row per kind, in a fixed order: the checks after the loop pick points out of the table by
// position, so a new row belongs at the end.
TEST_F(IOPointsTest, KindsFlagsAndIcons) {
    struct TCase {
        std::unique_ptr<TIO> Point;
        std::uint32_t Flags;
        int Icon;
        int Selected;
        const char* Kind; // digital, analogue, input, output as D, A, I, O
    };
    std::vector<TCase> cases;
    cases.push_back({Point<TIODot>("DO1", 1), 0x1403, 2, 23, "DO"});
    cases.push_back({Point<TIOPot>("PO1", 40101), 0x80003, 12, 22, "AO"});
    cases.push_back({Point<TIODin>("DI1", 10001), 0x40003, 1, 1, "DI"});
    cases.push_back({Point<TIOAin>("AI1", 30001), 0x3E00F, 10, 10, "AI"});
    cases.push_back({Point<TIOAinV>("AIV1", 30003), 0x3E00F, 6, 6, "AI"});
    cases.push_back({Point<TIOPin>("PIN1", 30005), 0x3E00F, 13, 13, "AI"});
    cases.push_back({Point<TIOAot>("AO1", 40001), 0xC03, 11, 21, "AO"});
    for (const TCase& c : cases) {
        TIO& p = *c.Point;
        SCOPED_TRACE(p.ClassName().toStdString());
        EXPECT_EQ(p.GetEditFlags(), c.Flags);
        EXPECT_EQ(p.Icon(), c.Icon);
        EXPECT_EQ(p.SelectedIcon(), c.Selected);
        QString kind;
        kind += p.IsDigital() ? "D" : "";
        kind += p.IsAnalogue() ? "A" : "";
        kind += p.IsInput() ? "I" : "";
        kind += p.IsOutput() ? "O" : "";
        EXPECT_EQ(kind, QString::fromLatin1(c.Kind));
        EXPECT_EQ(p.GetItemID(), "IO");
        EXPECT_EQ(p.TypeKey(), "IO");
        EXPECT_EQ(p.Owner(), &List);
        EXPECT_EQ(p.Parent(), &List);
        EXPECT_EQ(AsIO(&p), &p);
        // No view class is registered in this test, so editing reports 0 and no list row is made.
        EXPECT_EQ(p.EditModal(nullptr), 0);
        EXPECT_EQ(p.CreateIOListItem(nullptr, 0), nullptr);
    }
    EXPECT_EQ(cases[0].Point->GetCaption(), "DO1Id");
    EXPECT_EQ(cases[0].Point->GetRegister(), 1);
    EXPECT_NE(AsIODot(cases[0].Point.get()), nullptr);
    EXPECT_EQ(AsIODot(cases[1].Point.get()), nullptr);
    EXPECT_NE(AsIOPot(cases[1].Point.get()), nullptr);
    EXPECT_NE(AsIODin(cases[2].Point.get()), nullptr);
    // The pulse input also passes as an analogue input, because the cast accepts derived kinds;
    // the analogue output two lines on does not.
    EXPECT_NE(AsIOAin(cases[5].Point.get()), nullptr);
    EXPECT_NE(AsIOAnalogue(cases[6].Point.get()), nullptr);
    EXPECT_EQ(AsIOAin(cases[6].Point.get()), nullptr);
    EXPECT_NE(AsIOAot(cases[6].Point.get()), nullptr);
    EXPECT_EQ(AsIO(nullptr), nullptr);
}

// The two settings differ in the bits 0x0C: 0xC0F with scaling displayed, 0xC03 without.
TEST_F(IOPointsTest, AnalogueOutputScalingPanelFollowsTheSettingAtEachUse) {
    const auto aot = Point<TIOAot>("AO1", 40001);
    QTemporaryDir dir;
    SetProgramFilePath(dir.filePath("Tessora"));
    // Declared after the directory and so destroyed before it: the INI unit is closed and the
    // program path cleared while the folder still exists. As a destructor it also runs when an
    // ASSERT leaves the test early.
    struct TIniScope {
        ~TIniScope() {
            FinaliseIniUnit();
            SetProgramFilePath(QString());
        }
    } scope;
    // An ASSERT inside the lambda returns from the lambda only, not from the test. Truncation
    // makes each call replace the whole file, so one setting is present at a time.
    const auto writeIni = [&](const char* value) {
        QFile file(dir.filePath("Tessora.INI"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        WriteAll(file, QByteArray("[D8]\r\nDisplayAOTScaling=") + value + "\r\n");
    };
    writeIni("true");
    ASSERT_FALSE(InitialiseIniUnit().has_value());
    EXPECT_EQ(aot->GetEditFlags(), 0xC0Fu);
    // The INI unit is not initialised again here, so the new flags show that the point reads the
    // setting on each call and does not keep the first answer.
    writeIni("false");
    EXPECT_EQ(aot->GetEditFlags(), 0xC03u);
}

// Inputs scale as (register - zero) / span: for the current input (49152 - 8192) / 2048 = 20 mA,
// for the pulse input (49152 - 16384) / 327.68 = 100 Hz. The output multiplies: (49152 + -8192) *
// 1/2048 = 20 mA, hence its negative zero and its units turned round.
TEST_F(IOPointsTest, DefaultsPerKind) {
    struct TCase {
        std::unique_ptr<TIOAnalogue> Point;
        std::int32_t Zero;
        float Span;
        std::int32_t RegLow;
        double EngLow;
        double EngHigh;
        const char* Units;
        const char* ScalingUnits;
        const char* LowLabel;
    };
    std::vector<TCase> cases;
    cases.push_back({Point<TIOAin>("AI1", 30001), 8192, 2048, 8192, 0, 20, "mA", "Count/mA", "0mA"});
    cases.push_back({Point<TIOAinV>("AIV1", 30003), 8192, 1024, 8192, 0, 40, "V", "Count/V", "0mA"});
    cases.push_back({Point<TIOPin>("PIN1", 30005), 16384, 327.68f, 16384, 0, 100, "Hz", "Count/Hz", "4mA"});
    cases.push_back({Point<TIOAot>("AO1", 40001), -8192, 1.0f / 2048, 8192, 0, 20, "mA", "mA/Count", "0mA"});
    for (const TCase& c : cases) {
        TIOAnalogue& p = *c.Point;
        SCOPED_TRACE(p.ClassName().toStdString());
        EXPECT_EQ(p.GetZero(), c.Zero);
        EXPECT_EQ(p.GetSpan(), c.Span);
        // The low register is a separate figure from zero: for the output zero is -8192 while the
        // range starts at 8192.
        EXPECT_EQ(p.GetRegLow(), c.RegLow);
        EXPECT_EQ(p.GetRegHigh(), 49152);
        // The span is a single: 327.68 makes 100.0000022 Hz.
        EXPECT_NEAR(p.GetDefaultEngLow(), c.EngLow, 1e-5);
        EXPECT_NEAR(p.GetDefaultEngHigh(), c.EngHigh, 1e-5);
        EXPECT_NEAR(p.GetEngLow(), c.EngLow, 1e-5);
        EXPECT_NEAR(p.GetEngHigh(), c.EngHigh, 1e-5);
        EXPECT_EQ(p.Units(), c.Units);
        EXPECT_EQ(p.ScalingUnits(), c.ScalingUnits);
        EXPECT_EQ(p.GetLowLabel(), c.LowLabel);
        EXPECT_EQ(p.GetHighLabel(), "20mA");
        EXPECT_FALSE(p.HasCustomScaling());
        EXPECT_EQ(p.GetScaleType(), 0);
        // The default in the limits is the single-precision span widened to double, so the cast is
        // needed: 327.68f widened is not equal to the double 327.68.
        EXPECT_EQ(p.GetSpanLimits(), (TDoubleRange{-10000, 10000, double(c.Span)}));
        EXPECT_EQ(p.GetZeroLimits().Default, c.Zero);
    }
    auto* ain = static_cast<TIOAin*>(cases[0].Point.get());
    EXPECT_EQ(ain->GetFilterTime(), 5);
    EXPECT_EQ(ain->GetFilterTimeLimits(), (TDoubleRange{0, 1000, 5}));
    EXPECT_EQ(ain->GetSetPointLimits(), (TDoubleRange{0, 1000, 0}));
    EXPECT_FALSE(ain->GetSetPointInvert());
    EXPECT_EQ(static_cast<TIOAin*>(cases[2].Point.get())->GetFilterTime(), 0);
    auto* aot = static_cast<TIOAot*>(cases[3].Point.get());
    // This tells the two scaling formulas apart: true for the output, whose span is engineering
    // units per count, false for the input, whose span is counts per unit.
    EXPECT_TRUE(aot->DivideMode());
    EXPECT_FALSE(ain->DivideMode());
    EXPECT_EQ(aot->GetFailSafeValue(), 1);
    EXPECT_EQ(aot->GetFailSafeValueLimits(), (TDoubleRange{0, 25, 1}));
    EXPECT_EQ(aot->GetFailSafeTimeLimits(), (TIntRange{0, 65535, 0}));
    EXPECT_EQ(aot->GetFailSafeTimeUnits(), "Sec");
    EXPECT_EQ(aot->RegToEng(49152), 20);
    // The inverse of the output scaling: 4 / (1/2048) = 8192 counts, less the zero of -8192, makes
    // 16384.
    EXPECT_EQ(aot->EngToReg(4), 16384);

    const auto dot = Point<TIODot>("DO1", 1);
    EXPECT_EQ(dot->GetFailSafeTime(), 0);
    EXPECT_FALSE(dot->GetFailSafeState());
    EXPECT_EQ(dot->GetFailSafeTimeUnits(), "Sec");
    EXPECT_EQ(dot->GetFailSafeLimits(), (TIntRange{0, 65535, 0}));
    const auto pot = Point<TIOPot>("PO1", 40101);
    EXPECT_EQ(pot->GetUpdateTime(), 5);
    EXPECT_EQ(pot->GetUpdateTimeLimits(), (TIntRange{0, 65535, 5}));
    const auto din = Point<TIODin>("DI1", 10001);
    EXPECT_EQ(din->GetDebounceTime(), 0.5);
    EXPECT_EQ(din->GetDebounceLimits(), (TDoubleRange{0, 60, 0.5}));
}

// Separates three things: the initial data of the kind, the defaults set on one point, and the
// current values. Changing a default leaves the current value alone until the matching reset is
// called.
TEST_F(IOPointsTest, ResetsBringTheKindsDefaultsBack) {
    const auto ain = Point<TIOAin>("AI1", 30001);
    ain->SetZero(0);
    ain->SetSpan(12.75f);
    ain->SetFilterTime(9);
    ain->SetSetPointInvert(true);
    ain->SetUserName("Level");
    // Every value was moved off its default first, so each check after this call shows a real
    // reset. The user name is cleared as well.
    EXPECT_TRUE(ain->LoadInitialData());
    EXPECT_EQ(ain->GetZero(), 8192);
    EXPECT_EQ(ain->GetSpan(), 2048);
    EXPECT_EQ(ain->GetFilterTime(), 5);
    EXPECT_FALSE(ain->GetSetPointInvert());
    EXPECT_EQ(ain->GetUserName(), "");

    ain->SetSetPointDefaults(2, 18);
    ain->ResetSetPoints();
    EXPECT_EQ(ain->GetSetPointLow(), 2);
    EXPECT_EQ(ain->GetSetPointHigh(), 18);
    ain->SetDefaultZeroSpan(0, 12.75f);
    // Only the default has changed so far, so the current zero is still 8192, while the default
    // engineering high already follows the new pair: (49152 - 0) / 12.75, about 3855.06.
    EXPECT_EQ(ain->GetZero(), 8192);
    EXPECT_NEAR(ain->GetDefaultEngHigh(), 49152 / 12.75, 1e-9);
    ain->ResetZeroSpan();
    EXPECT_EQ(ain->GetZero(), 0);
    EXPECT_EQ(ain->GetSpan(), 12.75f);

    const auto dot = Point<TIODot>("DO1", 1);
    dot->SetFailSafeState(true);
    dot->SetFailSafeTime(30);
    dot->DoResetCfgToDefaults(false, nullptr);
    EXPECT_FALSE(dot->GetFailSafeState());
    EXPECT_EQ(dot->GetFailSafeTime(), 0);
}

// The stored user name and the name shown are different things: the text is stored untrimmed, and
// the shown name is trimmed and falls back to the default when nothing is left. Comparison with
// the default is case-sensitive.
TEST_F(IOPointsTest, Naming) {
    struct TCase {
        const char* Set;
        const char* Stored;
        const char* Name;
        bool HasDefaultName;
    };
    const std::vector<TCase> cases = {
        {"   ", "   ", "Coil1", true},      // blanks only read back as the default name
        {"Coil1", "", "Coil1", true},       // the default name (catalogue's) stores nothing
        {"coil1", "coil1", "coil1", false}, // in another case it is a user name
        {"DO1", "DO1", "DO1", true},        // the creation name counts as default
        {"  Pump  ", "  Pump  ", "Pump", false},
    };
    const auto dot = Point<TIODot>("DO1", 1);
    EXPECT_EQ(dot->GetDefaultName(), "DO1");
    // With no catalogue bound the creation name is the default, so setting it stores nothing. Once
    // the catalogue supplies "Coil1", the same text is stored, yet still counts as a default name.
    dot->SetUserName("DO1");
    EXPECT_EQ(dot->GetUserName(), "");
    dot->SetCatalogue(&Catalogue);
    for (const TCase& c : cases) {
        dot->SetUserName(c.Set);
        EXPECT_EQ(dot->GetUserName(), c.Stored) << c.Set;
        EXPECT_EQ(dot->GetName(), c.Name) << c.Set;
        EXPECT_EQ(dot->HasDefaultName(), c.HasDefaultName) << c.Set;
    }
}

// Order of the checks: a blank name passes at once without touching the message, then the list is
// asked with the trimmed name, and only then is the length tested.
TEST_F(IOPointsTest, NamesAreCheckedByTheListAndTheLength) {
    List.Taken = QStringList{"pump"};
    const auto dot = Point<TIODot>("DO1", 1);
    QString message = "kept";
    EXPECT_TRUE(dot->ValidateName("   ", message));
    EXPECT_EQ(message, "kept");
    EXPECT_FALSE(dot->ValidateName(" PUMP ", message));
    EXPECT_EQ(message, "IO Name is not Unique");
    EXPECT_TRUE(dot->ValidateName(QString(30, 'x'), message));
    EXPECT_EQ(message, "");
    // Too long a name raises instead of returning false, so a caller has to be ready for both
    // kinds of refusal.
    EXPECT_EQ(RaisedText([&] { dot->ValidateName(QString(31, 'x'), message); }),
              "EStringFieldLength: Name: Maximum length is 30");
    // The 31-character name appears here although it raised, which shows that uniqueness is
    // checked before length. The blank name is absent because the list was never asked about it.
    EXPECT_EQ(List.Asked, QStringList({"PUMP", QString(30, 'x'), QString(31, 'x')}));

    // Without an I/O list as owner every name is valid.
    const auto loose = TIO::BuildPoint<TIODot>(nullptr, "DO2", "Dot2", 2);
    EXPECT_TRUE(loose->ValidateName(QString(31, 'x'), message));
}

// The index is cached together with the catalogue version, so reordering the blocks without
// raising the version makes the point read another register's description.
TEST_F(IOPointsTest, TheCatalogueIndexFollowsItsVersion) {
    const auto dot = Point<TIODot>("DO1", 1);
    dot->SetCatalogue(&Catalogue);
    EXPECT_EQ(dot->GetCatalogueIndex(), 0);
    EXPECT_EQ(dot->GetDefaultName(), "Coil1");

    // The block for register 5 is appended and then moved to the front, so the description for
    // register 1 goes from index 0 to index 1 while the version is still 1.
    AddRegBlockDescription(Catalogue.DigitalOutBlocks, 5, 1, "Spare", 3, 1, "", 1, "", "");
    Catalogue.DigitalOutBlocks.move(1, 0);
    BuildIODescLists(Catalogue);
    // Still the cached index until the owner raises the version.
    EXPECT_EQ(dot->GetDefaultName(), "Spare");
    ++Catalogue.Version;
    EXPECT_EQ(dot->GetCatalogueIndex(), 1);
    EXPECT_EQ(dot->GetDefaultName(), "Coil1");

    const auto unknown = Point<TIODot>("DO9", 9);
    unknown->SetCatalogue(&Catalogue);
    // Register 9 lies in none of the blocks, so the index is -1 and the default name falls back to
    // the creation name.
    EXPECT_EQ(unknown->GetCatalogueIndex(), -1);
    EXPECT_EQ(unknown->GetDefaultName(), "DO9");
    TIODescListsRecord empty;
    unknown->SetCatalogue(&empty);
    EXPECT_EQ(unknown->GetCatalogueIndex(), -1);
}

// A digital output row has exactly three cells: name, fail-safe time and state as 0 or 1. The name
// cell holds the name shown, so a point without a user name writes "DO1".
TEST_F(IOPointsTest, ConfigurationRows) {
    TMemoryDocument document("<config><table/></config>");
    const TXmlNode table = document.First("table");
    const auto dot = Point<TIODot>("DO1", 1);
    dot->SetFailSafeTime(12);
    dot->WriteCfgContent(&document, table, true, {});
    dot->SetUserName("Valve");
    dot->SetFailSafeState(true);
    dot->WriteCfgContent(&document, table, true, {});
    EXPECT_EQ(document.SaveToBytes().mid(document.SaveToBytes().indexOf("<config")).trimmed().toStdString(),
              "<config><table><tr><val>DO1</val><val>12</val><val>0</val></tr>"
              "<tr><val>Valve</val><val>12</val><val>1</val></tr></table></config>");

    TMemoryDocument rows("<config><tr><val>Pump</val><val>7</val><val>1</val><val>9</val></tr>"
                         "<tr><val>Pump</val><val>7</val></tr>"
                         "<tr><val>Pump</val><val>7</val><val>1</val></tr></config>");
    const auto read = Point<TIODot>("DO1", 1);
    const QList<TXmlNode> trs = TXMLBase::GetChildElementsByName(rows.DocumentElement(), "tr", true, 0);
    read->ReadCfgContent(&rows, trs[0], true, {});
    read->ReadCfgContent(&rows, trs[1], true, {});
    // Rows with four cells and with two were both refused as a whole: not even the cells that
    // could be read were taken over.
    EXPECT_EQ(read->GetUserName(), "");
    EXPECT_EQ(read->GetFailSafeTime(), 0);
    read->ReadCfgContent(&rows, trs[2], true, {});
    EXPECT_EQ(read->GetUserName(), "Pump");
    EXPECT_EQ(read->GetFailSafeTime(), 7);
    EXPECT_TRUE(read->GetFailSafeState());
}

// A row carries zero and span but no register range, so reading works the range out. Zero 0 and
// span 12.75 put 20 mA at register 0 + 20 * 12.75 = 255; zero 8192 and span 2048 give 8192 + 20 *
// 2048 = 49152, the default range.
TEST_F(IOPointsTest, AnalogueRowsDeriveTheCustomScaling) {
    TMemoryDocument rows(
        "<config>"
        "<tr><val>AI1</val><val>0</val><val>12.75</val><val>5</val><val>0</val><val>0</val>"
        "<val>0</val><val>0</val></tr>"
        "<tr><val>AI1</val><val>8192</val><val>2048</val><val>5</val><val>0</val><val>0</val>"
        "<val>0</val><val>0</val></tr>"
        "<tr><val>AI1</val><val>0</val></tr></config>");
    const QList<TXmlNode> trs = TXMLBase::GetChildElementsByName(rows.DocumentElement(), "tr", true, 0);
    const auto ain = Point<TIOAin>("AI1", 30001);
    ain->ReadCfgContent(&rows, trs[0], true, {});
    EXPECT_EQ(ain->GetRegLow(), 0);
    EXPECT_EQ(ain->GetRegHigh(), 255);
    EXPECT_EQ(ain->GetEngLow(), 0);
    EXPECT_EQ(ain->GetEngHigh(), 20);
    EXPECT_TRUE(ain->HasCustomScaling());
    EXPECT_EQ(ain->GetScaleType(), 2);

    ain->ReadCfgContent(&rows, trs[1], true, {});
    EXPECT_EQ(ain->GetRegLow(), 8192);
    EXPECT_EQ(ain->GetRegHigh(), 49152);
    EXPECT_FALSE(ain->HasCustomScaling());
    EXPECT_EQ(ain->GetScaleType(), 0);

    // A row that is not taken still normalises the range.
    ain->SetRegLow(0);
    ain->SetRegHigh(4095);
    EXPECT_EQ(ain->GetScaleType(), 1);
    // Two cells are too few, so zero stays at 8192, but the range is still recomputed from the
    // current scaling and the 4095 set above becomes 49152.
    ain->ReadCfgContent(&rows, trs[2], true, {});
    EXPECT_EQ(ain->GetZero(), 8192);
    EXPECT_EQ(ain->GetRegHigh(), 49152);
}

TEST_F(IOPointsTest, ScaleTypes) {
    struct TCase {
        std::int32_t Zero;
        float Span;
        std::int32_t RegLow;
        std::int32_t RegHigh;
        int Type;
    };
    // A range starting at 0 matches its plain type when the span is the high register over 20 mA:
    // 255 / 20 = 12.75, 4095 / 20 = 204.75, 65535 / 20 = 3276.75. With another span the same range
    // gives a different type, as 12.0 and 3000 do, and a low register of 1 gives 10.
    const std::vector<TCase> cases = {
        {8192, 2048, 8192, 49152, 0}, {8192, 2048, 0, 4095, 1},  {0, 12.75f, 0, 255, 2},
        {0, 12.0f, 0, 255, 3},        {0, 204.75f, 0, 4095, 4},  {0, 1638.35f, 0, 32767, 6},
        {0, 3276.75f, 0, 65535, 8},   {0, 3000.0f, 0, 65535, 9}, {0, 12.75f, 1, 255, 10},
    };
    const auto ain = Point<TIOAin>("AI1", 30001);
    for (const TCase& c : cases) {
        // One point serves all the cases, so all four inputs are set each time; otherwise a value
        // from the case before would leak in.
        ain->SetZero(c.Zero);
        ain->SetSpan(c.Span);
        ain->SetRegLow(c.RegLow);
        ain->SetRegHigh(c.RegHigh);
        EXPECT_EQ(ain->GetScaleType(), c.Type) << c.RegHigh << " " << c.Span;
    }
}

// The limits are 0 and the engineering maximum, 20 by default and itself included. Within them
// 12.5 and 12.3 pass but 12.25, with a second decimal, does not.
TEST_F(IOPointsTest, PlausibleEngineeringValues) {
    const auto ain = Point<TIOAin>("AI1", 30001);
    EXPECT_FALSE(ain->IsPlausibleEngValue(12.25));
    EXPECT_TRUE(ain->IsPlausibleEngValue(12.5));
    EXPECT_TRUE(ain->IsPlausibleEngValue(12.3));
    EXPECT_TRUE(ain->IsPlausibleEngValue(20));
    EXPECT_FALSE(ain->IsPlausibleEngValue(20.5));
    EXPECT_FALSE(ain->IsPlausibleEngValue(-0.5));
    EXPECT_EQ(ain->GetEngMax(), 20);
    ain->SetEngMax(100);
    EXPECT_TRUE(ain->IsPlausibleEngValue(20.5));
    EXPECT_EQ(ain->GetEngMax(), 100);
}

TEST_F(IOPointsTest, ReconstructionFailuresLeaveThePointUnchanged) {
    const auto aot = Point<TIOAot>("AO1", 40001);
    // With a span of 0 the output's register for a given current, value / span - zero, cannot be
    // worked out, so the reconstruction has to fail. The four range values are set to odd numbers
    // first to show that none of them is half updated.
    aot->SetSpan(0);
    aot->SetRegLow(100);
    aot->SetRegHigh(200);
    aot->SetEngLow(1);
    aot->SetEngHigh(2);
    EXPECT_FALSE(aot->ReconstructCustomScaling());
    EXPECT_EQ(aot->GetRegLow(), 100);
    EXPECT_EQ(aot->GetRegHigh(), 200);
    EXPECT_EQ(aot->GetEngLow(), 1);
    EXPECT_EQ(aot->GetEngHigh(), 2);
    EXPECT_TRUE(aot->ResetCustomScaling());
    // The first reset reported a change; the second finds the defaults already in place and
    // returns false.
    EXPECT_FALSE(aot->ResetCustomScaling());
}

TEST_F(IOPointsTest, EngineeringEndsSetTheScaling) {
    const auto ain = Point<TIOAin>("AI1", 30001);
    // The low end keeps its 0 mA, so zero stays and the span becomes (49152 - 8192) / 10 = 4096.
    ain->SetEngAtHighEnd(10);
    EXPECT_EQ(ain->GetZero(), 8192);
    EXPECT_EQ(ain->GetSpan(), 4096);
    // Moving one end keeps the other: for -10 to 10 over the same registers the span is 40960 / 20
    // = 2048 and zero is 8192 + 10 * 2048 = 28672. The tolerance allows for the single-precision
    // span.
    ain->SetEngAtLowEnd(-10);
    EXPECT_NEAR(ain->EngAtDefaultLowRegister(), -10, 1e-4);
    EXPECT_NEAR(ain->EngAtDefaultHighRegister(), 10, 1e-4);

    const auto aot = Point<TIOAot>("AO1", 40001);
    std::int32_t zero = 0;
    float span = 0;
    // The results come back through the last two arguments. The output yields units per count, 20
    // / 4095, and the input below counts per unit, 255 / 20 = 12.75.
    aot->ScalingFromRegisterRange(0, 4095, 0, 20, zero, span);
    EXPECT_EQ(zero, 0);
    EXPECT_FLOAT_EQ(span, 20.0f / 4095);
    ain->ScalingFromRegisterRange(0, 255, 0, 20, zero, span);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(span, 12.75f);
}

// 65535 does not fit a signed 16-bit number, so the high register must survive saving and loading
// in a wider type. Span 3276.75 is 65535 / 20, which is what brings scale type 8 back.
TEST_F(IOPointsTest, ProjectElementKeepsTheCustomRangeUpTo65535) {
    TMemoryDocument saved("<Tessora><DB><IOs><IO/></IOs></DB></Tessora>");
    const TXmlNode savedIO = saved.FindChildByName(saved.First("DB").FirstChild(), "IO", true, 0);
    const auto ain = Point<TIOAin>("AI1", 30001);
    // Attaching adds the ID attribute and the Name element to the empty IO element; their contents
    // are written by the save.
    ain->AttachXML(&saved, savedIO);
    ASSERT_TRUE(ain->IDAttribute());
    ASSERT_TRUE(ain->NameElement());
    ain->SetUserName("Level");
    ain->SetZero(0);
    ain->SetSpan(3276.75f);
    ain->SetRegLow(0);
    ain->SetRegHigh(65535);
    ain->SetEngLow(0);
    ain->SetEngHigh(20);
    ain->SaveToProject(true, false);
    EXPECT_EQ(saved.Saved(),
              "<DB><IOs><IO ID=\"AI1Id\"><Name d=\"C\">Level</Name><Zero d=\"C\">0</Zero><Span "
              "d=\"C\">3276.75</Span>"
              "<RegLow>0</RegLow>"
              "<RegHigh>65535</RegHigh><EngLow>0</EngLow><EngHigh>20</EngHigh><UpdateTime>5</UpdateTime>"
              "<SPLow>0</SPLow><SPHigh>0</SPHigh><SPInvert>0</SPInvert><SPWindow>0</SPWindow></IO></IOs></DB>"
              "</Tessora>");

    TMemoryDocument reopened(saved.SaveToBytes());
    const TXmlNode reopenedIO = reopened.FindChildByName(reopened.First("DB").FirstChild(), "IO", true, 0);
    const auto again = Point<TIOAin>("AI1", 30001);
    again->AttachXML(&reopened, reopenedIO);
    again->LoadFromProject(true);
    EXPECT_EQ(again->GetUserName(), "Level");
    EXPECT_EQ(again->GetRegHigh(), 65535);
    EXPECT_EQ(again->GetSpan(), 3276.75f);
    EXPECT_EQ(again->GetScaleType(), 8);

    // Detaching drops the point's handles to its ID attribute and name element; the document
    // itself is not checked here.
    again->DetachXMLNode();
    EXPECT_FALSE(again->IDAttribute());
    EXPECT_FALSE(again->NameElement());
}

// A point with default scaling needs no upgrade and its element stays as attaching left it, with
// an empty ID. With zero 0 and span 12.75 the range is derived, 20 * 12.75 = 255, and the point
// saves itself without a separate call.
TEST_F(IOPointsTest, UpgradeDerivesTheRangeAndSavesOnlyAChange) {
    TMemoryDocument document("<DB><IO/><IO/></DB>");
    const QList<TXmlNode> ios = TXMLBase::GetChildElementsByName(document.DocumentElement(), "IO", true, 0);
    const auto plain = Point<TIOAin>("AI1", 30001);
    plain->AttachXML(&document, ios[0]);
    EXPECT_FALSE(plain->NeedsUpgrade());
    const auto custom = Point<TIOAin>("AI2", 30002);
    custom->AttachXML(&document, ios[1]);
    custom->SetZero(0);
    custom->SetSpan(12.75f);
    EXPECT_TRUE(custom->NeedsUpgrade());
    EXPECT_EQ(custom->GetRegHigh(), 255);
    EXPECT_EQ(document.Saved(),
              "<DB><IO ID=\"\"><Name/></IO><IO ID=\"AI2Id\"><Name></Name><Zero d=\"C\">0</Zero><Span "
              "d=\"C\">12.75</Span>"
              "<RegLow>0</RegLow><RegHigh>255</RegHigh><EngLow>0</EngLow><EngHigh>20</EngHigh>"
              "<UpdateTime>5</UpdateTime><SPLow>0</SPLow><SPHigh>0</SPHigh><SPInvert>0</SPInvert>"
              "<SPWindow>0</SPWindow></IO></DB>");
}

// Committing stores the name, saves the element and notifies the views in one call. The view
// passed as control is left out of the point's own notice, since the change came from there.
TEST_F(IOPointsTest, CommittedNamesAreSavedAndAnnounced) {
    TMemoryDocument document("<DB><IO/></DB>");
    const auto din = Point<TIODin>("DI1", 10001);
    din->AttachXML(&document, document.First("IO"));
    TKindView control;
    TKindView other;
    din->RegisterView(&other);
    din->RegisterView(&control);
    din->SetUserNameAndCommit(&control, "Door");
    // 1100 is the field's own change notice; the point's 1101 leaves out the control.
    EXPECT_EQ(control.Kinds, QList<int>({1100}));
    EXPECT_EQ(other.Kinds, QList<int>({1100, 1101}));
    EXPECT_EQ(document.Saved(),
              "<DB><IO ID=\"DI1Id\"><Name d=\"C\">Door</Name><DebounceTime>0.5</DebounceTime></IO></DB>");
    // The views are declared after the point and so destroyed before it; unregistering keeps the
    // point from holding views that are gone.
    din->UnregisterView(&other);
    din->UnregisterView(&control);
}

// The model finds its views by class name and through the factories set on those classes. Having
// factories is not enough: until the classes are registered, EditModal returns 0 and no row is
// made.
TEST_F(IOPointsTest, ViewsComeFromTheClassesTheViewLayerRegisters) {
    const TClassRef form(QStringLiteral("TForm_ViewIOEdit"), &TObject::ClassRef());
    const TClassRef outputRow(QStringLiteral("TListViewDigitalOutputData"), &TObject::ClassRef());
    const TModelRegistrations registrations;
    std::uint32_t formFlags = 0;
    form.SetFactory<TFormViewMaker>(std::function<TFormViewMaker>([&](const TFormViewRequest& request) {
        formFlags = AsIO(request.Object)->GetEditFlags();
        return new QObject(); // EditModal frees it
    }));
    form.SetFactory<TFormModalRunner>(std::function<TFormModalRunner>([](QObject*) { return 1; }));
    // Lives on the stack and stays the test's own, unlike the form above, which is allocated
    // because EditModal frees it.
    QObject row;
    TListItemRequest seen{outputRow, nullptr, nullptr};
    outputRow.SetFactory<TListItemMaker>(std::function<TListItemMaker>([&](const TListItemRequest& request) {
        seen.Object = request.Object;
        seen.Index = request.Index;
        return &row;
    }));

    const auto dot = Point<TIODot>("DO1", 1);
    const auto din = Point<TIODin>("DI1", 10001);
    EXPECT_EQ(dot->EditModal(nullptr), 0);
    EXPECT_EQ(dot->CreateIOListItem(nullptr, 4), nullptr);
    RegisterViewClass(form);
    RegisterViewClass(outputRow);
    // The 1 is the result of the modal runner, passed through by EditModal; the form maker ran
    // before it and read the point's flags from the request.
    EXPECT_EQ(dot->EditModal(nullptr), 1);
    EXPECT_EQ(formFlags, 0x1403u);
    EXPECT_EQ(dot->CreateIOListItem(nullptr, 4), &row);
    EXPECT_EQ(seen.Object, dot.get());
    EXPECT_EQ(seen.Index, 4);
    // Only the row class for digital outputs is registered, so a digital input still gets no row.
    EXPECT_EQ(din->CreateIOListItem(nullptr, 0), nullptr);
}

namespace {

// "<name>=<value>" of the point's fields, all or only those of the module configuration file.
QStringList FieldValues(TIO& point, bool configurationOnly) {
    QStringList values;
    for (int i = 0; i < point.FieldList()->Count(); ++i) {
        TFieldDynamic* field = point.FieldList()->GetField(i);
        if (!configurationOnly || field->IsInCfg())
            values.append(field->FieldName() + "=" + field->GetValueStr());
    }
    return values;
}

} // namespace

// Each case makes the same point twice or more: one is changed and written, fresh ones read. The
// settings are chosen off the defaults, so a field that is not carried over shows up as a
// difference.
TEST_F(IOPointsTest, EveryKindKeepsItsSettingsThroughBothFiles) {
    struct TCase {
        std::function<std::unique_ptr<TIO>()> Make;
        std::function<void(TIO&)> Change;
    };
    // Shared by the current, voltage and pulse inputs, which all derive from TIOAin; the static
    // cast is valid for these kinds and no others in the table.
    const auto input = [](TIO& point, std::int32_t zero, float span) {
        auto& ain = static_cast<TIOAin&>(point);
        ain.SetZero(zero);
        ain.SetSpan(span);
        ain.SetFilterTime(2.5);
        ain.SetSetPointLow(4);
        ain.SetSetPointHigh(16);
        ain.SetSetPointInvert(true);
        ain.SetSetpointWindow(true);
    };
    const std::vector<TCase> cases = {
        {[&] { return Point<TIODot>("DO1", 1); },
         [](TIO& p) {
             p.SetUserName("Valve");
             static_cast<TIODot&>(p).SetFailSafeTime(30);
             static_cast<TIODot&>(p).SetFailSafeState(true);
         }},
        {[&] { return Point<TIOPot>("PO1", 40101); },
         [](TIO& p) {
             p.SetUserName("Pulse");
             static_cast<TIOPot&>(p).SetUpdateTime(60);
         }},
        {[&] { return Point<TIODin>("DI1", 10001); },
         [](TIO& p) {
             p.SetUserName("Door");
             static_cast<TIODin&>(p).SetDebounceTime(1.5);
         }},
        {[&] { return Point<TIOAin>("AI1", 30001); },
         [&](TIO& p) {
             p.SetUserName("Level");
             input(p, 0, 12.75f);
         }},
        {[&] { return Point<TIOAinV>("AIV1", 30003); },
         [&](TIO& p) {
             p.SetUserName("Volts");
             input(p, 100, 1000);
         }},
        {[&] { return Point<TIOPin>("PIN1", 30005); },
         [&](TIO& p) {
             p.SetUserName("Flow");
             input(p, 0, 655.35f);
         }},
        {[&] { return Point<TIOAot>("AO1", 40001); },
         [](TIO& p) {
             auto& aot = static_cast<TIOAot&>(p);
             aot.SetUserName("Position");
             aot.SetZero(0);
             // This is 20 / 255 in single precision: with zero 0, register 255 stands for 20 mA.
             aot.SetSpan(0.078431375f);
             aot.SetFailSafeTime(5);
             aot.SetFailSafeValue(12.5);
         }},
    };
    for (const TCase& c : cases) {
        const std::unique_ptr<TIO> point = c.Make();
        SCOPED_TRACE(point->ClassName().toStdString());
        c.Change(*point);

        TMemoryDocument module("<config><table/></config>");
        const TXmlNode row = point->WriteCfgContent(&module, module.First("table"), true, {});
        const std::unique_ptr<TIO> read = c.Make();
        read->ReadCfgContent(&module, row, true, {});
        // Only the fields of the configuration file are compared. Reading a row also derives the
        // register range, 255 for span 12.75, while the source point had just its zero and span
        // set.
        EXPECT_EQ(FieldValues(*read, true), FieldValues(*point, true));

        TMemoryDocument project("<DB><IO/></DB>");
        point->AttachXML(&project, project.First("IO"));
        point->SaveToProject(true, false);
        // Parsing the saved bytes again means the values must survive as text; reading from the
        // first document would not prove that.
        TMemoryDocument reopened(project.SaveToBytes());
        const std::unique_ptr<TIO> loaded = c.Make();
        loaded->AttachXML(&reopened, reopened.First("IO"));
        loaded->LoadFromProject(true);
        // The project element holds the register and engineering ranges too, so here every field
        // has to match.
        EXPECT_EQ(FieldValues(*loaded, false), FieldValues(*point, false));
        EXPECT_EQ(loaded->GetName(), point->GetName());
    }
}
