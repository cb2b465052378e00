/*
 * Exercises integer, byte, identifier and boolean fields: their limits and defaults, their texts
 * and comparisons, and their way into and out of module files and stored project values. Most
 * tests take fields from one object built from the Numbers definition and pass them through small
 * in-memory documents, with one shared format for writing and reading. A recurring contrast is
 * that setters take a number outside the range, while validation and the readers reject it. Texts
 * that a reader refuses are gathered by a collector object, which has to exist before the read.
 * The closing tests also cover the shipped definitions and the painting of a boolean cell.
 */
#include "ObjectModelSupport.h"

#include "objectmodel/BooleanField.h"
#include "objectmodel/IntegerFields.h"

#include "foundation/CanvasFunctions.h"

#include "common/Raised.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <limits>
#include <span>
#include <string>

namespace {

class IntegerFieldTest : public ObjectModelTest {
protected:
    IntegerFieldTest() : Object(BuildObject("Numbers")) { InitXMLConfigFormat(Format); }
    template <class T> T* Field(const char* name) { return Object->Field<T>(QString::fromUtf8(name)); }
    // The field's value written into a fresh "<config>" element.
    std::string WrittenCfg(TFieldDynamic& field) {
        // A new document for each call keeps earlier output out of the result; the value goes
        // straight into the root, with no group or item around it.
        TModuleDocument document;
        field.WriteCfgValue(&document, document.Root(), Format);
        return document.Saved();
    }
    // The field after reading a "<config>" element holding the text.
    void ReadCfg(TFieldDynamic& field, const char* text) {
        TModuleDocument document;
        document.WriteText(document.Root(), QString::fromUtf8(text));
        field.ReadCfgValue(&document, document.Root(), Format);
    }

    std::unique_ptr<TTestObject> Object;
    TXMLConfigFormat Format;
};

} // namespace

TEST_F(IntegerFieldTest, LimitsFromDefinitionAndCode) {
    constexpr std::int32_t Lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t Highest = std::numeric_limits<std::int32_t>::max();
    const auto limits = [](auto* field) {
        return std::vector<std::int32_t>{field->Minimum(), field->Maximum(), field->Default()};
    };
    EXPECT_EQ(limits(Field<TFieldInteger>("Count")), (std::vector<std::int32_t>{1, 10, 5}));
    // Wide and Ident span the whole 32-bit range with a default of 0. This differs from a field
    // built in code, further down, which starts at 0, 0, 0 until SetRange is called.
    EXPECT_EQ(limits(Field<TFieldInteger>("Wide")), (std::vector<std::int32_t>{Lowest, Highest, 0}));
    EXPECT_EQ(limits(Field<TFieldIntegerID>("Ident")), (std::vector<std::int32_t>{Lowest, Highest, 0}));
    EXPECT_EQ(limits(Field<TFieldByte>("Small")), (std::vector<std::int32_t>{0, 255, 7}));
    EXPECT_EQ(Field<TFieldInteger>("Count")->GetAsInteger(), 5);
    EXPECT_EQ(Field<TFieldByte>("Small")->GetAsByte(), 7);
    EXPECT_TRUE(Field<TFieldBoolean>("Flag")->Default());
    EXPECT_FALSE(Field<TFieldBoolean>("Invert")->Default());

    auto made = TFieldDynamic::BuildNamed<TFieldInteger>(Object.get(), "Made");
    EXPECT_EQ(limits(made.get()), (std::vector<std::int32_t>{0, 0, 0}));
    auto byte = TFieldDynamic::BuildNamed<TFieldByte>(Object.get(), "MadeByte");
    EXPECT_EQ(limits(byte.get()), (std::vector<std::int32_t>{0, 0, 0}));

    // The error comes up while the object is being built, and its text names both the object and
    // the field at fault.
    EXPECT_EQ(
        RaisedText([&] { BuildObject("BadNumbers"); }),
        "EField: Error initialising BadNumbers BadRange. Could not convert variant of type (UnicodeString) "
        "into type (Integer)");
}

TEST_F(IntegerFieldTest, ValidateAgainstTheRange) {
    struct TCase {
        const char* Field;
        Variant Value;
        bool Valid;
        QString Message;
    };
    const TCase cases[] = {
        {"Count", Variant(0), false, "Out side valid range (1 .. 10)"},
        {"Count", Variant(10), true, ""},
        {"Count", Variant(11), false, "Out side valid range (1 .. 10)"},
        {"Count", Variant("7"), true, ""},
        {"Wide", Variant(std::numeric_limits<std::int32_t>::min()), true, ""},
    };
    for (const TCase& c : cases) {
        // The message starts with a leftover text because Validate must overwrite it: the valid
        // rows expect an empty message, not an untouched one.
        QString message = "stale";
        EXPECT_EQ(Field<TFieldInteger>(c.Field)->Validate(c.Value, {}, message), c.Valid) << c.Field;
        EXPECT_EQ(message, c.Message) << c.Field;
    }
    QString message;
    EXPECT_FALSE(Field<TFieldInteger>("Count")->Validate(Variant("x"), {}, message));
    EXPECT_FALSE(message.isEmpty());

    // With the initial range of 0 to 0 the number 0 is the sole valid value, so 1 fails. A field
    // made in code needs SetRange before it accepts others, here down to -5.
    auto made = TFieldDynamic::BuildNamed<TFieldInteger>(Object.get(), "Made");
    EXPECT_TRUE(made->Validate(Variant(0), {}, message));
    EXPECT_FALSE(made->Validate(Variant(1), {}, message));
    EXPECT_EQ(message, "Out side valid range (0 .. 0)");
    made->SetRange(-5, 5, 2);
    EXPECT_TRUE(made->Validate(Variant(-5), {}, message));
}

TEST_F(IntegerFieldTest, WritesIntoTheModuleFile) {
    auto* count = Field<TFieldInteger>("Count");
    // The two ends of the range are treated differently on writing. The 0 lies below the minimum
    // of 1 and is written as the default 5, while 11 lies above the maximum of 10 and is written
    // as it is.
    count->SetAsInteger(0);
    EXPECT_EQ(WrittenCfg(*count), "<config>5</config>");
    count->SetAsInteger(11);
    EXPECT_EQ(WrittenCfg(*count), "<config>11</config>");
    // The map is applied to the value on its way out, 11 * 100 = 1100, and its result is not held
    // to the range.
    count->OnMapCfgInteger = [](TFieldDynamic*, std::int32_t value) { return value * 100; };
    EXPECT_EQ(WrittenCfg(*count), "<config>1100</config>");
    QStringList calls;
    count->Handlers().OnBeforeCfgWrite = [&](TFieldDynamic*) { calls.append("before"); };
    // The format handler receives 11 and not 1100, although the map is still set, so its output
    // 0x11 is built from the unmapped number.
    count->Handlers().OnFormatCfgInteger = [&](TFieldDynamic*, const QString& text, QString& out,
                                               const TXMLConfigFormat&) {
        calls.append("format " + text);
        out = "0x" + text;
    };
    EXPECT_EQ(WrittenCfg(*count), "<config>0x11</config>");
    EXPECT_EQ(calls, QStringList({"before", "format 11"}));

    auto made = TFieldDynamic::BuildNamed<TFieldInteger>(Object.get(), "Made");
    // The same rule with the range 0 to 0: -3 falls below the minimum and becomes the default 0,
    // while 4 passes unchanged.
    made->SetAsInteger(-3);
    EXPECT_EQ(WrittenCfg(*made), "<config>0</config>");
    made->SetAsInteger(4);
    EXPECT_EQ(WrittenCfg(*made), "<config>4</config>");
}

TEST_F(IntegerFieldTest, LeadingInteger) {
    struct TCase {
        const char* Text;
        const char* Leading;
        std::int32_t Read; // into "Wide", whose Default is 0
    };
    const TCase cases[] = {
        {"42", "42", 42}, {" 42 ", "42", 42}, {"12abc", "12", 12}, {"-7", "-7", -7}, {"7;8", "7", 7},
        {"abc", "", 0},   {"", "", 0},        {" -5", "-5", -5},   {"-", "", 0},     {"-x", "", 0},
    };
    auto* wide = Field<TFieldInteger>("Wide");
    for (const TCase& c : cases) {
        EXPECT_EQ(LeadingIntegerText(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Leading)) << c.Text;
        // The field is set to 1000 before each read, so a result of 0 shows that the default was
        // put in and not that the read did nothing.
        wide->SetAsInteger(1000);
        EXPECT_EQ(RaisedText([&] { ReadCfg(*wide, c.Text); }), "no exception") << c.Text;
        EXPECT_EQ(wide->GetAsInteger(), c.Read) << c.Text;
    }
}

// A module file's number that the project file's reader would refuse (outside the range, beyond 32 bits, no
// number at all) is refused: the field holds its default and the text is noted as it stands.
TEST_F(IntegerFieldTest, ModuleFileNumbersOutsideTheRangeAreRefused) {
    struct TCase {
        const char* Text;
        std::int32_t Read; // into "Count": 1 .. 10, Default 5
        const char* Refused;
    };
    const TCase cases[] = {{"10", 10, nullptr},   {" 1 ", 1, nullptr},    {"", 5, nullptr},
                           {"42", 5, "42"},       {"0", 5, "0"},          {"-3", 5, "-3"},
                           {"12abc", 5, "12abc"}, {"abc", 5, "abc"},      {"99999999999", 5, "99999999999"},
                           {"5", 5, nullptr},     {"7 units", 7, nullptr}};
    // Each text read into the field, which held 9: the value it holds, and the text noted when refused.
    const auto readEach = [this](TFieldDynamic& field, std::span<const TCase> table,
                                 const std::function<int()>& value, const std::function<void()>& reset) {
        for (const TCase& c : table) {
            SCOPED_TRACE(c.Text);
            // Both tables are reset to 9, a value no row expects, so a read that leaves the field
            // alone fails its row.
            reset();
            // A new collector for each row, made after the reset and before the read, so it holds
            // that row's refusals alone.
            TRefusedStoredValues refused;
            EXPECT_EQ(RaisedText([&] { ReadCfg(field, c.Text); }), "no exception");
            EXPECT_EQ(value(), c.Read);
            // Guards the call to first() below, which needs a non-empty list. A failed ASSERT
            // returns from the lambda, so it ends this table while the test goes on to the next
            // one.
            ASSERT_EQ(refused.Values().size(), c.Refused ? 1 : 0);
            if (c.Refused) {
                EXPECT_EQ(refused.Values().first().StoredText, QString::fromUtf8(c.Refused));
            }
        }
    };
    auto* count = Field<TFieldInteger>("Count");
    readEach(
        *count, cases, [count] { return count->GetAsInteger(); }, [count] { count->SetAsInteger(9); });
    // A byte takes what the project file's byte takes, 0 to 255; it never wraps.
    const TCase bytes[] = {
        {"255", 255, nullptr}, {"0", 0, nullptr}, {"", 7, nullptr}, {"256", 7, "256"},
        {"300", 7, "300"},     {"-1", 7, "-1"},   {"x", 7, "x"},    {"99999999999", 7, "99999999999"}};
    // Cut down to eight bits, 256 would read as 0, 300 as 44 and -1 as 255. The table expects the
    // default 7 and a refusal for each; an empty text gives 7 without a refusal.
    auto* small = Field<TFieldByte>("Small");
    readEach(
        *small, bytes, [small] { return int(small->GetAsByte()); }, [small] { small->SetAsByte(9); });
}

TEST_F(IntegerFieldTest, CalculatedFieldIgnoresItsSetters) {
    auto* calc = Field<TFieldInteger>("Calc");
    ASSERT_TRUE(calc->Calculated());
    QStringList log;
    TRecordingView view("view", log);
    Object->RegisterView(&view);
    // Four ways in are tried, three setters and a module file read, and the value must still be 0
    // after them.
    calc->SetValueStr("4");
    calc->SetAsVariant(Variant(4));
    calc->SetAsInteger(4);
    ReadCfg(*calc, "4");
    EXPECT_EQ(calc->GetAsInteger(), 0);
    // Recalculate does change the value, but as quietly as the ignored setters: the view's log and
    // the field's tags must both be empty at the end.
    calc->Recalculate(Variant("8"));
    EXPECT_EQ(calc->GetAsInteger(), 8);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(calc->ModTags().isEmpty());
    // The view is a local registered by address, while Object belongs to the fixture and lives
    // longer, so it has to be taken off before the body ends.
    Object->UnregisterView(&view);
}

TEST_F(IntegerFieldTest, TextsAndComparisons) {
    auto* count = Field<TFieldInteger>("Count");
    // Here -12 lies outside Count's range of 1 to 10 and is still accepted, since SetValueStr
    // checks that the text is a number and leaves the range to Validate.
    count->SetValueStr("-12");
    EXPECT_EQ(count->GetValueStr(), "-12");
    EXPECT_EQ(count->GetCellText(nullptr), "-12");
    EXPECT_EQ(count->GetAsVariant().VarType(), varInteger);
    EXPECT_TRUE(count->MatchesValueText(" -12 "));
    EXPECT_TRUE(count->MatchesEnumValue(-12));
    EXPECT_EQ(RaisedText([&] { count->SetValueStr("1x"); }),
              "EConvertError: '1x' is not a valid integer value");
    EXPECT_EQ(count->GetAsInteger(), -12);
    EXPECT_EQ(count->ValueDiffers(Variant("-12")), 0);
    // The sign gives the order: -12 is less than 3, so the result is -1, and 0 means no
    // difference.
    EXPECT_EQ(count->ValueDiffers(Variant(3)), -1);
    EXPECT_EQ(count->CompareTo(Field<TFieldInteger>("Wide")), -1);
    // A field of another kind also gives 0, so a 0 from CompareTo does not prove that the values
    // are equal.
    EXPECT_EQ(count->CompareTo(Field<TFieldBoolean>("Flag")), 0);
    // The result tells whether anything changed: true when -12 gives way to 5, false when the
    // field already holds 5.
    EXPECT_TRUE(count->ResetToDefault());
    EXPECT_FALSE(count->ResetToDefault());
    EXPECT_EQ(count->GetAsInteger(), 5);
}

TEST_F(IntegerFieldTest, HashIdentifierTexts) {
    auto* hash = Field<TFieldIntegerHashID>("Hash");
    struct TCase {
        const char* Text;
        std::int32_t Value;
        const char* Display;
    };
    // One field runs through the rows in turn, so each has to replace what the last one left. A #
    // followed by digits sets the number; other text sets -1 and is kept as the display text, but
    // -1 itself shows as empty.
    const TCase cases[] = {{"#12", 12, "#12"}, {"Pump", -1, "Pump"}, {"", -1, ""}, {"-1", -1, ""}};
    for (const TCase& c : cases) {
        hash->SetDisplayText(QString::fromUtf8(c.Text));
        EXPECT_EQ(hash->GetAsInteger(), c.Value) << c.Text;
        EXPECT_EQ(hash->GetDisplayText(), QString::fromUtf8(c.Display)) << c.Text;
    }
    hash->SetAsInteger(3);
    EXPECT_EQ(hash->GetDisplayText(), "#3");
    // A number below the threshold is hidden from display, but the value stays 3, as the last
    // check confirms.
    hash->SetThreshold(4);
    EXPECT_EQ(hash->GetDisplayText(), "");
    // The error quotes the part behind the #, and a failed conversion leaves the number as it was.
    EXPECT_EQ(RaisedText([&] { hash->SetDisplayText("#x"); }),
              "EConvertError: 'x' is not a valid integer value");
    EXPECT_EQ(hash->GetAsInteger(), 3);
}

TEST_F(IntegerFieldTest, ByteHasADecimalText) {
    auto* small = Field<TFieldByte>("Small");
    small->SetValueStr("200");
    EXPECT_EQ(small->GetAsByte(), 200);
    EXPECT_EQ(small->GetValueStr(), "200");
    EXPECT_EQ(VarToStr(small->GetAsVariant()), "200");
    EXPECT_EQ(WrittenCfg(*small), "<config>200</config>");
    ReadCfg(*small, "13");
    EXPECT_EQ(small->GetAsByte(), 13);
    small->SetAsVariant(Variant(201));
    EXPECT_EQ(small->GetAsByte(), 201);
    for (const char* bad : {"256", "-1"})
        EXPECT_EQ(RaisedText([&] { small->SetValueStr(QString::fromUtf8(bad)); }),
                  QString("EConvertError: '%1' is not a valid byte value").arg(bad));
    EXPECT_EQ(small->GetAsByte(), 201);
    // A bad text in a module file puts the default 7 in place of 201, whereas SetValueStr raises
    // an error and keeps the old value.
    ReadCfg(*small, "none");
    EXPECT_EQ(small->GetAsByte(), 7);
}

TEST_F(IntegerFieldTest, BooleanWordSets) {
    auto* flag = Field<TFieldBoolean>("Invert");
    flag->SetValueStr(" Yes ");
    EXPECT_TRUE(flag->GetAsBoolean());
    EXPECT_EQ(flag->GetValueStr(), "1");
    EXPECT_EQ(flag->GetCellText(nullptr), "Yes");
    // The error quotes the word in lower case, as the text is folded before it is looked up. The
    // blanks around Yes above were no obstacle either.
    EXPECT_EQ(RaisedText([&] { flag->SetValueStr("Maybe"); }),
              "EBooleanValue: 'maybe'  is not valid boolean value");
    EXPECT_TRUE(flag->GetAsBoolean());
    flag->SetValueStr("off");
    EXPECT_EQ(flag->GetCellText(nullptr), "No");

    // The module file compares with regard to case; other words keep the value.
    struct TCfgCase {
        const char* Text;
        bool Before;
        bool After;
    };
    // T and FALSE are known words, t and false are not. The pair of t rows starts from both states
    // to show that an unknown word keeps the value, and does not set a default as the project
    // reader does.
    const TCfgCase cfgCases[] = {{"T", false, true},    {"t", false, false},    {"t", true, true},
                                 {" -1 ", false, true}, {"FALSE", true, false}, {"false", true, true}};
    for (const TCfgCase& c : cfgCases) {
        flag->SetAsBoolean(c.Before);
        ReadCfg(*flag, c.Text);
        EXPECT_EQ(flag->GetAsBoolean(), c.After) << c.Text << " " << c.Before;
    }
    flag->SetAsBoolean(true);
    EXPECT_EQ(WrittenCfg(*flag), "<config>1</config>");

    // 8-bit string Variants go through the set texts; other Variants through the Variant conversion.
    flag->SetAsBoolean(false);
    // The byte array yes is accepted, but the QString no raises an error and leaves the field
    // true, while the QString False converts. A number converts by being non-zero, so 2 gives
    // true.
    flag->SetAsVariant(Variant(QByteArray("yes")));
    EXPECT_TRUE(flag->GetAsBoolean());
    EXPECT_NE(RaisedText([&] { flag->SetAsVariant(Variant(QStringLiteral("no"))); }), "no exception");
    EXPECT_TRUE(flag->GetAsBoolean());
    flag->SetAsVariant(Variant(QStringLiteral("False")));
    EXPECT_FALSE(flag->GetAsBoolean());
    flag->SetAsVariant(Variant(2));
    EXPECT_TRUE(flag->GetAsBoolean());
    EXPECT_EQ(flag->ValueDiffers(Variant("TRUE")), 0);
    EXPECT_EQ(flag->ValueDiffers(Variant(0)), 1);
    // The field is true here and its GetValueStr text is 1, yet it matches neither the text 1 nor
    // the number 1.
    EXPECT_FALSE(flag->MatchesValueText("1"));
    EXPECT_FALSE(flag->MatchesEnumValue(1));
}

TEST_F(IntegerFieldTest, ConfigurationSnapshots) {
    auto* enabled = Field<TFieldBoolean>("Enabled");
    enabled->SetAsBoolean(true);
    TModuleDocument empty;
    enabled->WriteCfgContent(&empty, empty.Root(), false, Format);
    EXPECT_EQ(empty.Saved(),
              "<config><group name=\"eth0\"><item name=\"Enabled\"><val>1</val></item></group></config>");

    // Writing over an existing item replaces the text of val alone. The 0, the CDATA part and the
    // z go, the u element stays and the new 1 follows it; the attribute x, the text a and the note
    // are kept.
    TModuleDocument existing("<config><group name=\"eth0\"><item name=\"Enabled\" x=\"1\">a<note>n</note>"
                             "<val>0<![CDATA[c]]><u/>z</val></item></group></config>");
    const TXmlNode written = enabled->WriteCfgContent(&existing, existing.Root(), false, Format);
    EXPECT_EQ(written.NodeName(), "val");
    EXPECT_EQ(existing.Saved(), "<config><group name=\"eth0\"><item name=\"Enabled\" x=\"1\">a<note>n</note>"
                                "<val><u/>1</val></item></group></config>");

    // A missing value element keeps the value ResetForCfgRead gave.
    auto* count = Field<TFieldInteger>("Count");
    // The 3 shows that the field is reset before the search: it ends at the default 5 even though
    // nothing is read. The 9 standing directly in the item is not taken, as the value has to be in
    // a val element.
    count->SetAsInteger(3);
    TModuleDocument noValue("<config><item name=\"Count\">9</item></config>");
    EXPECT_FALSE(count->ReadFromCfg(&noValue, noValue.Root(), false, Format));
    EXPECT_EQ(count->GetAsInteger(), 5);
    TModuleDocument withValue("<config><item name=\"Count\"><val>9</val></item></config>");
    EXPECT_EQ(count->ReadFromCfg(&withValue, withValue.Root(), false, Format).NodeName(), "val");
    EXPECT_EQ(count->GetAsInteger(), 9);

    // WriteCfgItemFrom copies another field's text.
    TModuleDocument copy;
    count->WriteCfgItemFrom(&copy, copy.Root(), Field<TFieldByte>("Small"));
    EXPECT_EQ(copy.Saved(), "<config><item name=\"Count\"><val>7</val></item></config>");
}

TEST_F(ObjectModelTest, EveryShippedIntegerAndBooleanFieldBuildsFromItsDefinition) {
    Load(QStringLiteral(TESSORA_DATA "/TessoraO.XML"));
    const char* network =
        "GlobalConfig/Group[@ID=\"SystemNetworks\"]/ObjectList[@ID=\"NetworkList\"]/ClassDef";
    const char* d8m = "ConfigTypes/ConfigType[@ID=\"D8M\"]";
    struct TCase {
        const char* Object;
        const char* ID;
        std::int32_t Min;
        std::int32_t Max;
        std::int32_t Default;
    };
    const TCase integers[] = {
        {network, "NetworkType", 1, 4, 1},    {network, "SystemAddress", 0, 65535, 0},
        {network, "TxAckCount", 0, 15, 3},    {network, "TxAckTimeout", 100, 60000, 2000},
        {network, "TxUnAckCount", 0, 15, 1},  {d8m, "RadioNetworkType", 0, 4, 0},
        {d8m, "RadioTxAckCount", 0, 15, 3},   {d8m, "RadioTxAckTimeout", 100, 60000, 2000},
        {d8m, "RadioTxUnAckCount", 0, 15, 1},
    };
    // Looks up a field definition by its ID and builds an object of the class its type name calls
    // for. The result is null when no ID matches, and the class lookup is dereferenced, so the
    // type name must be a known one.
    const auto build = [&](const char* objectPath, const char* id) -> std::unique_ptr<TObjectBasic> {
        const TXMLReferenceBaseObject* definition = Definition(objectPath);
        for (TXMLReferenceObject* item : definition->Fields()->Items())
            if (item->ID() == QLatin1String(id))
                return TObjectBasic::BuildOfClassFromDefinition(*FindFieldClass(item->TypeName()), nullptr,
                                                                item, nullptr, nullptr);
        return nullptr;
    };
    for (const TCase& c : integers) {
        const auto field = build(c.Object, c.ID);
        auto* integer = AsFieldInteger(field.get());
        ASSERT_NE(integer, nullptr) << c.ID;
        EXPECT_EQ(integer->Minimum(), c.Min) << c.ID;
        EXPECT_EQ(integer->Maximum(), c.Max) << c.ID;
        EXPECT_EQ(integer->Default(), c.Default) << c.ID;
    }
    const auto flag = build(network, "default");
    ASSERT_NE(AsFieldBoolean(flag.get()), nullptr);
    EXPECT_FALSE(AsFieldBoolean(flag.get())->Default());
}

TEST_F(IntegerFieldTest, BooleanCellIsACheckBoxInTheTextRectangle) {
    auto* flag = Field<TFieldBoolean>("Invert");
    const QRect cell(10, 5, 60, 30);
    const auto paint = [&](const std::function<void(QPainter&)>& draw) {
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        draw(painter);
        // The painter has to be finished before the image it draws on is returned.
        painter.end();
        return image;
    };
    for (const bool value : {false, true}) {
        flag->SetAsBoolean(value);
        const QImage drawn = paint([&](QPainter& p) { flag->PaintCell(p, cell, nullptr, {}, false); });
        const QImage expected =
            paint([&](QPainter& p) { DrawCheckBoxCanvas(value, p, TFieldDynamic::CellTextRect(cell), {}); });
        EXPECT_EQ(drawn, expected) << value;
    }
    // The loop ends with the value true, so this is the ticked picture. Comparing it with the
    // unticked one shows that the value affects the drawing, which the equality checks alone would
    // not prove.
    const QImage ticked = paint([&](QPainter& p) { flag->PaintCell(p, cell, nullptr, {}, false); });
    flag->SetAsBoolean(false);
    EXPECT_NE(paint([&](QPainter& p) { flag->PaintCell(p, cell, nullptr, {}, false); }), ticked);
}

TEST_F(IntegerFieldTest, AStoredTextOutsideTheRangeOrNoNumberIsRefusedAndReported) {
    TFieldInteger* count = Field<TFieldInteger>("Count"); // 1 .. 10, default 5
    struct TCase {
        const char* Stored;
        std::int32_t Value;
        bool Refused;
    };
    const TCase cases[] = {{"7", 7, false}, {" 8 ", 8, false}, {"0", 5, true},
                           {"11", 5, true}, {"abc", 5, true},  {"", 5, false}};
    for (const TCase& c : cases) {
        TModuleDocument document;
        document.WriteText(document.Root(), QString::fromUtf8(c.Stored));
        // The collector must be in place before ReadXMLDBValue runs. An empty text is no refusal:
        // it gives the default 5 and leaves the list empty, unlike abc, which gives 5 and is
        // noted.
        TRefusedStoredValues refused;
        count->ReadXMLDBValue(&document, document.Root());
        EXPECT_EQ(count->GetAsInteger(), c.Value) << c.Stored;
        ASSERT_EQ(refused.Values().size(), c.Refused ? 1 : 0) << c.Stored;
        if (c.Refused) {
            EXPECT_EQ(refused.Values().first().StoredText, QString::fromUtf8(c.Stored).trimmed());
        }
    }
}

// What the program writes reads back unrefused: a field's own default, also outside its range, and in a
// field of unused slots any number below the minimum, which reads as the default.
TEST_F(IntegerFieldTest, TheDefaultAndAnUnusedSlotReadWithoutRefusalWhereverTheyLie) {
    auto slot = TFieldDynamic::BuildNamed<TFieldInteger>(Object.get(), "Slot");
    // The default 0 lies below the minimum of 1 on purpose, so accepting a stored 0 cannot rest on
    // the range check.
    slot->SetRange(1, 49999, 0);
    struct TCase {
        bool EmptyBelowMinimum;
        const char* Stored;
        std::int32_t Value;
        bool Refused;
    };
    // The flag changes what happens to -1: refused without it, taken as an empty slot with it, and
    // 0 either way. It does not help above the maximum, so 50000 is refused in both modes, nor
    // with a text that is no number.
    const TCase cases[] = {{false, "0", 0, false},   {false, "-1", 0, true},   {false, "50000", 0, true},
                           {false, "12", 12, false}, {true, "-1", 0, false},   {true, "-200", 0, false},
                           {true, "0", 0, false},    {true, "50000", 0, true}, {true, "x", 0, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        slot->SetEmptyBelowMinimum(c.EmptyBelowMinimum);
        TModuleDocument document;
        document.WriteText(document.Root(), QString::fromUtf8(c.Stored));
        TRefusedStoredValues refused;
        slot->ReadXMLDBValue(&document, document.Root());
        EXPECT_EQ(slot->GetAsInteger(), c.Value);
        EXPECT_EQ(refused.Values().size(), c.Refused ? 1 : 0) << c.EmptyBelowMinimum;
    }
}
