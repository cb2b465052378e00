/*
 * Exercises the float, date, MAC address, IP address and enumeration fields through their texts,
 * variants, validation, comparison, null states and raw cells. Tests take fields by name from one
 * object built from a definition fixture, or make them in code when they need a field without
 * defined limits or defaults. Values then pass through one-element documents, so the configuration
 * and project forms of the same value can be compared as plain text. The last test leaves that
 * fixture aside and builds selected fields from the shipped definitions.
 */
#include "ObjectModelSupport.h"

#include "objectmodel/AddressFields.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/DateField.h"
#include "objectmodel/EnumFields.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/MACAddressField.h"

#include "definitions/RawDataObject.h"
#include "definitions/XMLReferenceFieldView.h"
#include "foundation/Exceptions.h"
#include "foundation/FixedFormats.h"
#include "platform/ScriptedUiServices.h"

#include "common/Raised.h"

#include <QLocale>

#include <limits>

namespace {

// GoogleTest constructs a new fixture for each test, so the definitions are loaded again and a
// value set in one test can't reach the next. Load has to run before BuildObject, which builds
// from the loaded definitions.
class FieldKindsTest : public ObjectModelTest {
protected:
    FieldKindsTest() {
        Load(FixturesFolder() + QStringLiteral("/definitions/FieldKinds.xml"));
        Object = BuildObject("Kinds");
        InitXMLConfigFormat(Format);
    }
    // A null result is recorded with the field's name but still returned, because EXPECT_NE does
    // not stop the test. Callers dereference the pointer at once, so the name and type have to
    // match the definition.
    template <class T> T* Field(const char* name) {
        T* field = Object->Field<T>(QString::fromUtf8(name));
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    // Writes into the root of a new document and returns the whole saved text, so an expectation
    // also sees whether the element is empty or its content is wrapped in CDATA.
    std::string WrittenCfg(TFieldDynamic& field) {
        TModuleDocument document;
        field.WriteCfgValue(&document, document.Root(), Format);
        return document.Saved();
    }
    // Takes no format, unlike the configuration path. The two writers can therefore give different
    // texts for one value, as the extended and date tests show.
    std::string WrittenProject(TFieldDynamic& field) {
        TModuleDocument document;
        field.WriteXMLDBValue(&document, document.Root());
        return document.Saved();
    }
    // The root element itself holds the value; no child is looked up by tag. That is why the
    // inputs are single elements such as <config>5/06/2023</config>.
    void ReadCfg(TFieldDynamic& field, const char* xml) {
        TModuleDocument document(xml);
        field.ReadCfgValue(&document, document.Root(), Format);
    }
    void ReadProject(TFieldDynamic& field, const char* xml) {
        TModuleDocument document(xml);
        field.ReadXMLDBValue(&document, document.Root());
    }
    // User texts follow the system locale, so expectations are put together with its separator and
    // hold on a machine with a decimal comma as well.
    static QString Decimal() { return QLocale::system().decimalPoint(); }

    // Owns the fields that Field returns and serves as parent for those made in code. The latter
    // are locals of a test body, so they are destroyed before this object.
    std::unique_ptr<TTestObject> Object;
    TXMLConfigFormat Format;
};

} // namespace

// ---- floats ----

TEST_F(FieldKindsTest, FloatTextsInBothFormats) {
    auto* ratio = Field<TFieldDouble>("Ratio");
    ratio->SetAsFloat(1234.5);
    // Two texts exist for one number. The canonical one uses a point and goes to files, while the
    // user text and the cell use the locale's separator without grouping, for example 1234,5 where
    // the comma is the decimal sign.
    EXPECT_EQ(ratio->GetValueStr(), "1234.5");
    EXPECT_EQ(ratio->GetValueUsrStr(), "1234" + Decimal() + "5");
    EXPECT_EQ(ratio->GetCellText(nullptr), "1234" + Decimal() + "5");
    EXPECT_EQ(WrittenCfg(*ratio), "<config>1234.5</config>");
    EXPECT_EQ(WrittenProject(*ratio), "<config>1234.5</config>");
    ratio->SetValueUsrStr("2" + Decimal() + "25");
    EXPECT_EQ(ratio->GetAsFloat(), 2.25);
    // Small numbers take at least four exponent digits in the canonical text.
    ratio->SetValueStr("0.000001");
    EXPECT_EQ(ratio->GetValueStr(), "1E-0006");
    // The canonical setter accepts only a point as separator, so this raises even on a PC with a
    // decimal comma. Text in the user's form has to go through SetValueUsrStr.
    EXPECT_EQ(RaisedText([&] { ratio->SetValueStr("1,5"); }),
              "EConvertError: '1,5' is not a valid floating point value");

    auto* level = Field<TFieldSingle>("Level");
    level->SetAsFloat(0.1f);
    // The text is made at single width. Widened to double, 0.1f is about 0.100000001490116, and
    // that longer text must not get into the files.
    EXPECT_EQ(level->GetValueStr(), "0.1");
    EXPECT_EQ(WrittenCfg(*level), "<config>0.1</config>");
    // The variant carries the widened double, so comparing it with Variant(0.1) would fail; the
    // expected value has to go through float too.
    EXPECT_EQ(level->GetAsVariant(), Variant(double(0.1f)));

    auto* precise = Field<TFieldExtended>("Precise");
    precise->SetAsFloat(1.23456789012345678L);
    // The configuration keeps 18 significant digits and the project 16, so the tail 45678 is
    // rounded to 457 in the project text. An extended value that goes through the project does not
    // come back with its last digits.
    EXPECT_EQ(WrittenCfg(*precise), "<config>1.23456789012345678</config>");
    EXPECT_EQ(WrittenProject(*precise), "<config>1.234567890123457</config>");
    // Moves the field to another value first, so that the long number checked afterwards can only
    // come from ReadCfg.
    precise->SetValueStr("2.5");
    ReadCfg(*precise, "<config>1.23456789012345678</config>");
    EXPECT_EQ(precise->GetValueStr(), "1.23456789012345678");
    ReadProject(*precise, "<config>-7.25</config>");
    EXPECT_EQ(precise->GetAsFloat(), -7.25L);
}

TEST_F(FieldKindsTest, FloatLimitsAndValidation) {
    auto* bounded = Field<TFieldExtended>("Bounded");
    EXPECT_EQ(bounded->Minimum(), -10);
    EXPECT_EQ(bounded->Maximum(), 10);
    // No test step has set the field yet, so 1.5 is what the definition gives a newly built
    // object.
    EXPECT_EQ(bounded->GetAsFloat(), 1.5L);
    // The pointer has the common float base type, which lets extended, double and single fields
    // share one validation loop.
    struct TCase {
        TFieldFloat* Field;
        Variant Value;
        bool Valid;
        QString Message;
    };
    // Both limits belong to the range: 10 and -10 pass while 10.5 fails. The text "-10" is
    // converted before it is checked, so numbers may arrive as text.
    const TCase cases[] = {
        {bounded, Variant(10.5), false, "Out side valid range (-10 .. 10)"},
        {bounded, Variant(10), true, ""},
        {bounded, Variant(0), true, ""},
        {bounded, Variant("-10"), true, ""},
        // Without "min" zero and negative numbers pass.
        {Field<TFieldExtended>("Precise"), Variant(0), true, ""},
        {Field<TFieldDouble>("Ratio"), Variant(-1e300), true, ""},
        {Field<TFieldSingle>("Level"), Variant(-3.0e38), true, ""},
        {Field<TFieldSingle>("Capped"), Variant(0), true, ""},
        {Field<TFieldSingle>("Capped"), Variant(2.5), true, ""},
    };
    for (const TCase& c : cases) {
        // Starts with leftover text because Validate has to empty the message when it accepts a
        // value. An implementation that wrote only on failure would leave "stale" and fail the
        // comparison below.
        QString message = "stale";
        EXPECT_EQ(c.Field->Validate(c.Value, {}, message), c.Valid) << c.Field->FieldName().toStdString();
        EXPECT_EQ(message, c.Message) << c.Field->FieldName().toStdString();
    }
    QString message;
    EXPECT_FALSE(Field<TFieldSingle>("Capped")->Validate(Variant(3), {}, message));
    // Capped has only an upper limit, so the lower end is the lowest single, about -3.4028E38.
    // Only the start and the end of the message are compared, which leaves the remaining digits
    // and the exponent form open.
    EXPECT_TRUE(message.startsWith("Out side valid range (-3.4028")) << message.toStdString();
    EXPECT_TRUE(message.endsWith(" .. 2.5)")) << message.toStdString();
    // Text that is no number is answered with false and a message. The conversion error does not
    // leave Validate, in contrast to SetValueStr.
    EXPECT_FALSE(bounded->Validate(Variant("x"), {}, message));
    EXPECT_FALSE(message.isEmpty());

    // The order is minimum, maximum and then the value from the definition, all given as doubles
    // even though the field is extended.
    const auto range = bounded->GetRangeVariants();
    EXPECT_EQ(range[0], Variant(-10.0));
    EXPECT_EQ(range[1], Variant(10.0));
    EXPECT_EQ(range[2], Variant(1.5));

    // A field made in code has no definition to take limits from, so both are 0, and zero is
    // accepted in that state.
    auto made = TFieldDynamic::BuildNamed<TFieldDouble>(Object.get(), "Made");
    EXPECT_EQ(made->Minimum(), 0);
    EXPECT_EQ(made->Maximum(), 0);
    EXPECT_TRUE(made->Validate(Variant(0), {}, message));

    // The fixture has loaded this definition without trouble; its limit 'huge' is converted only
    // when the object is built. The conversion error is then wrapped in an EField that names the
    // object and the field.
    EXPECT_EQ(RaisedText([&] { BuildObject("BadSingle"); }),
              "EField: Error initialising BadSingle BadRange. 'huge' is not a valid floating point value");
}

TEST_F(FieldKindsTest, FloatCompareAndDiffer) {
    auto* ratio = Field<TFieldDouble>("Ratio");
    auto other = TFieldDynamic::BuildNamed<TFieldDouble>(Object.get(), "Other");
    ratio->SetAsFloat(2);
    other->SetAsFloat(3);
    // The sign follows this field minus the other one: 2 against 3 gives -1, and the swapped call
    // gives 1. ValueDiffers below keeps the same direction, so 2 against "1.5" gives 1.
    EXPECT_EQ(ratio->CompareTo(other.get()), -1);
    EXPECT_EQ(other->CompareTo(ratio), 1);
    EXPECT_EQ(ratio->CompareTo(Field<TFieldSingle>("Level")), 0);
    EXPECT_EQ(ratio->ValueDiffers(Variant("2")), 0);
    EXPECT_EQ(ratio->ValueDiffers(Variant("1.5")), 1);
    EXPECT_EQ(ratio->ValueDiffers(Variant("9")), -1);
    // A number compares as it is, up to the largest.
    EXPECT_EQ(ratio->ValueDiffers(Variant(2.0)), 0);
    EXPECT_EQ(ratio->ValueDiffers(Variant(std::numeric_limits<double>::max())), -1);
    EXPECT_EQ(ratio->ValueDiffers(Variant(std::numeric_limits<double>::lowest())), 1);
    // The sum is 0.30000000000000004 as a double, not 0.3. A comparison that went through a
    // 15-digit text would report a difference between the field and its own variant.
    ratio->SetAsFloat(0.1 + 0.2);
    EXPECT_EQ(ratio->ValueDiffers(ratio->GetAsVariant()), 0);
    ratio->SetAsFloat(2);
    auto* level = Field<TFieldSingle>("Level");
    level->SetAsFloat(0.1f);
    // The text is rounded to the single width before comparing.
    EXPECT_EQ(level->ValueDiffers(Variant("0.1")), 0);
    auto* precise = Field<TFieldExtended>("Precise");
    // The 5 is there to be kept: assigning a NaN leaves the former value in place, without an
    // exception.
    precise->SetAsFloat(5);
    precise->SetAsFloat(std::numeric_limits<long double>::quiet_NaN());
    EXPECT_EQ(precise->GetAsFloat(), 5);
}

// ---- null states ----

TEST_F(FieldKindsTest, NullableKindsReadBlankAsNullAndWriteALaterValue) {
    struct TCase {
        const char* Field;
        const char* Value;
    };
    // Each text is already in canonical form, so the same string can be set, expected in both
    // files and read back. A value such as 2.50 would break the comparison with the written
    // element.
    const TCase cases[] = {
        {"Ratio", "2.5"},        {"Level", "0.75"}, {"Precise", "1.125"}, {"Hardware", "00:11:22:AA:BB:CC"},
        {"Gateway", "10.0.0.1"},
    };
    for (const TCase& c : cases) {
        TFieldDynamic* field = Object->FindField(c.Field);
        ASSERT_NE(field, nullptr) << c.Field;
        // Gives the field a value first, so that the null state seen below is the work of reading
        // the blank element.
        field->SetValueStr(c.Value);
        ReadCfg(*field, "<config>   </config>");
        EXPECT_TRUE(field->IsNull()) << c.Field;
        // A MAC address shows its address whatever the null state.
        EXPECT_EQ(field->GetValueStr(), AsFieldMACAddress(field) ? c.Value : "") << c.Field;
        // A null field still writes its element, only without content. Reading such an element
        // gives null again, so the state survives a round trip.
        EXPECT_EQ(WrittenCfg(*field), "<config></config>") << c.Field;
        EXPECT_EQ(WrittenProject(*field), "<config></config>") << c.Field;

        // Sets the very value the field had before it became null. A setter that skips equal
        // values without looking at the null state would leave the field null here.
        field->SetValueStr(c.Value);
        EXPECT_FALSE(field->IsNull()) << c.Field;
        const std::string written = "<config>" + std::string(c.Value) + "</config>";
        EXPECT_EQ(WrittenCfg(*field), written) << c.Field;
        EXPECT_EQ(WrittenProject(*field), written) << c.Field;

        // The project reader treats blanks as null as well; a single space is enough.
        ReadProject(*field, "<config> </config>");
        EXPECT_TRUE(field->IsNull()) << c.Field;
        ReadProject(*field, written.c_str());
        EXPECT_EQ(field->GetValueStr(), c.Value) << c.Field;
    }
    auto* ratio = Field<TFieldDouble>("Ratio");
    // Empty text, a null variant and a blank element all lead to the null state, and a numeric
    // variant ends it. The user text of a null float is empty, not 0.
    ratio->SetValueStr("");
    EXPECT_TRUE(ratio->GetAsVariant().IsNull());
    ratio->SetAsVariant(Variant(4.5));
    EXPECT_FALSE(ratio->IsNull());
    ratio->SetAsVariant(Variant::Null());
    EXPECT_TRUE(ratio->IsNull());
    EXPECT_EQ(ratio->GetValueUsrStr(), "");
}

// ---- dates ----

TEST_F(FieldKindsTest, DateTextsAndModuleFile) {
    auto* when = Field<TFieldDate>("When");
    TDateTime date = 0;
    TDateTime time = 0;
    // ASSERT stops the test when the parts can't be encoded, since the later expectations rely on
    // 3 February 2024, 13:02:03.
    ASSERT_TRUE(TryEncodeDate(2024, 2, 3, date));
    ASSERT_TRUE(TryEncodeTime(13, 2, 3, 0, time));
    when->SetAsDateTime(CombineDateTime(date, time));
    // The text has a fixed day-first form with a 12-hour clock, so 13:02:03 becomes 1:02:03 PM.
    // Even the user text keeps this form; only the cell follows the locale.
    EXPECT_EQ(when->GetValueStr(), "3/02/2024 1:02:03 PM");
    EXPECT_EQ(when->GetValueUsrStr(), "3/02/2024 1:02:03 PM");
    // Only the configuration wraps the date in CDATA. The reader takes both plain and wrapped
    // text, as the two ReadCfg calls below show.
    EXPECT_EQ(WrittenCfg(*when), "<config><![CDATA[3/02/2024 1:02:03 PM]]></config>");
    EXPECT_EQ(WrittenProject(*when), "<config>3/02/2024 1:02:03 PM</config>");
    // The cell shows the PC's short date without the time.
    EXPECT_EQ(when->GetCellText(nullptr),
              QLocale::system().toString(QDate(2024, 2, 3), QLocale::ShortFormat));

    ReadCfg(*when, "<config>5/06/2023</config>");
    // A date without a time stays without one; no 12:00:00 AM is added to the text.
    EXPECT_EQ(when->GetValueStr(), "5/06/2023");
    ReadCfg(*when, "<config><![CDATA[7/08/2022 6:00:00 AM]]></config>");
    EXPECT_EQ(when->GetValueStr(), "7/08/2022 6:00:00 AM");
    // Reading raises on bad text, while Validate reports the same text by returning false.
    EXPECT_EQ(RaisedText([&] { ReadCfg(*when, "<config>soon</config>"); }),
              "EConvertError: 'soon' is not a valid date and time");

    QString message;
    EXPECT_FALSE(when->Validate(Variant("soon"), {}, message));
    EXPECT_EQ(message, "Invalid Value 'soon");
    EXPECT_TRUE(when->Validate(Variant("1/01/2020"), {}, message));
    EXPECT_EQ(message, "");
    EXPECT_TRUE(when->Validate(Variant::FromDate(date), {}, message));

    when->SetAsVariant(Variant("1/01/2020"));
    EXPECT_EQ(when->ValueDiffers(Variant("1/01/2020")), 0);
    EXPECT_EQ(when->ValueDiffers(Variant("2/01/2020")), -1);
    // The default is 0, the zero TDateTime, and the result tells that the value has changed.
    EXPECT_TRUE(when->ResetToDefault());
    EXPECT_EQ(when->GetAsDateTime(), 0);
}

// ---- MAC addresses ----

TEST_F(FieldKindsTest, MACAddressTextsAndOrder) {
    auto* mac = Field<TFieldMACAddress>("Hardware");
    mac->SetValueStr("00:1a:2B:3c:4D:5e");
    // Input may mix upper and lower case, but the text comes out in upper case. Colons are
    // required: the same address with dashes raises.
    EXPECT_EQ(mac->GetValueStr(), "00:1A:2B:3C:4D:5E");
    // The first pair is the most significant byte, so the number reads in the same order as the
    // text.
    EXPECT_EQ(MACAddressToInt64(mac->GetAddress()), 0x001A2B3C4D5ELL);
    EXPECT_EQ(RaisedText([&] { mac->SetValueStr("00-1A-2B-3C-4D-5E"); }),
              "EMACAddressStr: Invalid MAC Address");

    auto other = TFieldDynamic::BuildNamed<TFieldMACAddress>(Object.get(), "Other");
    // As numbers these are 0x000100000000 and 0x0000FFFFFFFF. Comparing only the low 32 bits, or
    // starting from the last byte, would put them in the wrong order.
    mac->SetValueStr("00:01:00:00:00:00");
    other->SetValueStr("00:00:FF:FF:FF:FF");
    EXPECT_GT(mac->CompareTo(other.get()), 0);
    EXPECT_LT(other->CompareTo(mac), 0);
    // All 48 bits count, unsigned.
    mac->SetValueStr("FF:00:00:00:00:00");
    other->SetValueStr("00:00:00:00:00:01");
    EXPECT_GT(mac->CompareTo(other.get()), 0);
    // Fields of another kind give 0 although FF:00:00:00:00:00 and an IP address have nothing in
    // common. A result of 0 means equal only when both fields are of a comparable kind.
    EXPECT_EQ(mac->CompareTo(Field<TFieldIPAddress>("Address")), 0);
    mac->SetValueStr("00:01:00:00:00:00");
    EXPECT_NE(mac->ValueDiffers(Variant("00:00:00:00:00:00")), 0);
    EXPECT_EQ(mac->ValueDiffers(Variant("00:01:00:00:00:00")), 0);
    // The result tells whether something changed: the first reset moves the address to all zeros,
    // the second finds it there already and returns false.
    EXPECT_TRUE(mac->ResetToDefault());
    EXPECT_EQ(mac->GetValueStr(), "00:00:00:00:00:00");
    EXPECT_FALSE(mac->ResetToDefault());
}

// ---- addresses ----

TEST_F(FieldKindsTest, AddressDefaultsFromDefinitionAndCode) {
    auto* gateway = Field<TFieldIPAddress>("Gateway");
    EXPECT_TRUE(gateway->DefaultIsNull());
    EXPECT_TRUE(gateway->IsNull());
    // The typed getter has no way to express null, so it raises and names the field. Code that may
    // meet a null address has to ask IsNull first or use the text, which is empty.
    EXPECT_EQ(RaisedText([&] { gateway->GetAsAddress(); }), "ExceptionFieldIsNull: Field is Null  'Gateway'");
    ReadCfg(*gateway, "<config>  </config>");
    EXPECT_TRUE(gateway->IsNull());
    // The same address as the stored value ends the null state.
    gateway->SetAsAddress(0);
    EXPECT_FALSE(gateway->IsNull());
    EXPECT_EQ(gateway->GetValueStr(), "0.0.0.0");
    EXPECT_TRUE(gateway->ResetToDefault());
    EXPECT_TRUE(gateway->IsNull());
    EXPECT_FALSE(gateway->ResetToDefault());

    auto* address = Field<TFieldIPAddress>("Address");
    EXPECT_EQ(IPAddressToStr(address->Default()), "10.1.2.3");
    EXPECT_EQ(address->GetValueStr(), "10.1.2.3");
    EXPECT_EQ(IPAddressToStr(address->CfgReadValue()), "192.168.1.123");
    EXPECT_EQ(Field<TFieldIPAddressMask>("Mask")->GetValueStr(), "255.255.255.0");
    // Keeps only the part before the first colon, the exception class, so the wording of the
    // message may change.
    EXPECT_EQ(RaisedText([&] { address->SetValueStr("10.1.2"); }).section(':', 0, 0), "EIPAddressStr");

    auto made = TFieldDynamic::BuildNamed<TFieldIPAddress>(Object.get(), "Made");
    auto mask = TFieldDynamic::BuildNamed<TFieldIPAddressMask>(Object.get(), "MadeMask");
    EXPECT_EQ(made->GetValueStr(), "192.168.1.123");
    EXPECT_EQ(mask->GetValueStr(), "255.255.255.0");
    made->SetDefaultText("10.9.9.9");
    mask->SetDefaultText("255.0.0.0");
    EXPECT_TRUE(made->ResetToDefault());
    EXPECT_EQ(made->GetValueStr(), "10.9.9.9");
    EXPECT_TRUE(made->ResetForCfgRead());
    EXPECT_TRUE(mask->ResetForCfgRead());
    EXPECT_EQ(made->GetValueStr(), "192.168.1.123");
    EXPECT_EQ(mask->GetValueStr(), "255.255.255.0");
    // With nullable switched on, an empty default text stands for a null default, and the next
    // reset makes the field null.
    made->SetNullable(true);
    made->SetDefaultText("");
    EXPECT_TRUE(made->DefaultIsNull());
    EXPECT_TRUE(made->ResetToDefault());
    EXPECT_TRUE(made->IsNull());
}

TEST_F(FieldKindsTest, AddressesCompareUnsignedWithNullLast) {
    auto a = TFieldDynamic::BuildNamed<TFieldIPAddress>(Object.get(), "A");
    auto b = TFieldDynamic::BuildNamed<TFieldIPAddress>(Object.get(), "B");
    struct TCase {
        const char* A;
        const char* B;
        int Result;
    };
    const TCase cases[] = {
        {"10.0.0.1", "192.168.0.1", -1},
        {"192.168.0.1", "10.0.0.1", 1},
        {"200.0.0.1", "10.0.0.1", 1},
        {"10.0.0.1", "10.0.0.1", 0},
        {"", "10.0.0.1", 1},
        {"10.0.0.1", "", -1},
        {"", "", 0},
    };
    // Both fields have to accept null before the loop, because the last three cases set empty
    // text.
    a->SetNullable(true);
    b->SetNullable(true);
    for (const TCase& c : cases) {
        a->SetValueStr(c.A);
        b->SetValueStr(c.B);
        EXPECT_EQ(a->CompareTo(b.get()), c.Result) << c.A << " " << c.B;
        EXPECT_EQ(a->ValueDiffers(Variant(c.B)), c.Result) << c.A << " " << c.B;
    }
    // The last case has left both fields null. A null field equals a null variant, yet it does not
    // match the empty text, so MatchesValueText can't be used to find null addresses.
    EXPECT_EQ(a->CompareTo(Field<TFieldMACAddress>("Hardware")), 0);
    EXPECT_EQ(a->ValueDiffers(Variant::Null()), 0);
    EXPECT_FALSE(a->MatchesValueText(""));
}

TEST_F(FieldKindsTest, AddressTextIsBroughtUpToDateFirst) {
    auto address = TFieldDynamic::BuildNamed<TFieldIPAddress>(nullptr, "Gateway");
    address->Handlers().OnGetValue = [](TFieldDynamic* field) {
        static_cast<TFieldIPAddress*>(field)->SetAsAddress(0x0A000001);
    };
    EXPECT_EQ(address->GetValueStr(), "10.0.0.1");
}

TEST_F(FieldKindsTest, AddressIDTextIsTheAddressItsReferenceLooksUp) {
    auto peer = TFieldDynamic::BuildNamed<TFieldIPAddressID>(Object.get(), "Peer");
    peer->SetReferenceTag("UnitID");
    // The field carries two things: a stored address and a reference text. The text getter prefers
    // the address found through the reference and falls back to the stored one without a handler,
    // on a failed lookup or without a reference.
    peer->SetAsAddress(ParseIPAddress("10.0.0.9"));
    peer->SetDisplayText("Unit7");
    EXPECT_EQ(peer->GetValueStr(), "10.0.0.9") << "without a lookup";
    // Captured by reference, so the test can switch the lookup between success and failure without
    // replacing the handler.
    bool found = true;
    peer->Handlers().OnIPAddressIDLookup = [&found](const QString&) {
        if (!found)
            throw Exception(QStringLiteral("Remote unit not found"));
        return ParseIPAddress("10.0.0.7");
    };
    EXPECT_EQ(peer->GetValueStr(), "10.0.0.7");
    found = false;
    // The exception from the lookup stays inside GetValueStr, and the stored address is shown
    // instead.
    EXPECT_EQ(peer->GetValueStr(), "10.0.0.9");
    peer->SetDisplayText("");
    found = true;
    EXPECT_EQ(peer->GetValueStr(), "10.0.0.9") << "no reference";
}

TEST_F(FieldKindsTest, AddressIDLooksUpTheModuleAddressAndKeepsTheReference) {
    auto peer = TFieldDynamic::BuildNamed<TFieldIPAddressID>(Object.get(), "Peer");
    peer->SetXMLDBTag("Peer");
    peer->SetReferenceTag("UnitID");
    peer->SetAsAddress(ParseIPAddress("10.0.0.9"));
    EXPECT_EQ(WrittenCfg(*peer), "<config>10.0.0.9</config>");

    peer->SetDisplayText("Unit7");
    EXPECT_EQ(peer->GetDisplayText(), "Unit7");
    // Writing the configuration is stricter than asking for the text: a reference without a
    // handler raises here, so the older stored address does not get into the file unnoticed.
    EXPECT_EQ(RaisedText([&] { WrittenCfg(*peer); }),
              "Exception: TFieldIPAddressID: OnIPAddressIDLookup not set");
    QStringList asked;
    peer->Handlers().OnIPAddressIDLookup = [&](const QString& reference) {
        asked.append(reference);
        return ParseIPAddress("10.0.0.7");
    };
    EXPECT_EQ(WrittenCfg(*peer), "<config>10.0.0.7</config>");
    // One write makes one lookup and passes the reference text unchanged.
    EXPECT_EQ(asked, QStringList({"Unit7"}));

    TModuleDocument project;
    // The project keeps the reference under its own tag, not the address it resolves to. Once the
    // reference is emptied, the next save removes UnitID and writes the address under Peer, so the
    // two do not stand side by side.
    peer->WriteToProjectNode(&project, project.Root(), false, false);
    EXPECT_EQ(project.Saved(), "<config><UnitID>Unit7</UnitID></config>");
    peer->SetDisplayText("");
    peer->WriteToProjectNode(&project, project.Root(), false, false);
    EXPECT_EQ(project.Saved(), "<config><Peer>10.0.0.9</Peer></config>");

    peer->SetDisplayText("Unit7");
    peer->RefreshReference(false);
    EXPECT_EQ(peer->ReferenceText(), "Unit7"); // no legacy lookup: nothing to refresh
    // From here RefreshReference has work to do: it looks the reference up, stores the resulting
    // address and clears the reference text.
    peer->SetLookup("/Units", "UnitID");
    peer->RefreshReference(false);
    EXPECT_EQ(peer->GetValueStr(), "10.0.0.7");
    EXPECT_EQ(peer->ReferenceText(), "");

    // RefreshReference shows a failure to the user instead of raising it, so the scripted services
    // have to be installed before the call to catch the message.
    TScriptedUiServices ui;
    TUiServicesScope scope(ui);
    peer->Handlers().OnIPAddressIDLookup = nullptr;
    peer->SetDisplayText("Unit8");
    peer->RefreshReference(false);
    EXPECT_EQ(ui.Texts(TMsgDlgType::Error), QStringList({"TFieldIPAddressID: OnIPAddressIDLookup not set"}));
    EXPECT_EQ(peer->GetValueStr(), "10.0.0.7");
    EXPECT_EQ(peer->ReferenceText(), "");
}

// ---- enumerations ----

TEST_F(FieldKindsTest, EnumCaptionsIDsAndConversions) {
    auto* state = Field<TFieldEnum>("State");
    const struct {
        std::int32_t Value;
        const char* Caption;
        const char* ID;
    } texts[] = {{1, "Enabled", "ON"}, {0, "OFF", "OFF"}, {2, "", ""}, {-1, "", ""}};
    for (const auto& t : texts) {
        state->SetAsInteger(t.Value);
        EXPECT_EQ(state->GetCaptionText(), t.Caption) << t.Value;
        EXPECT_EQ(state->GetIDText(), t.ID) << t.Value;
    }
    // Text in a variant is taken as an ID with exact case, so "on" would not match.
    state->SetAsVariant(Variant("ON"));
    EXPECT_EQ(state->GetAsInteger(), 1);
    EXPECT_TRUE(state->MatchesEnumID("ON"));
    EXPECT_FALSE(state->MatchesEnumID("on"));
    EXPECT_EQ(state->ValueDiffers(Variant("ON")), 0);
    EXPECT_NE(state->ValueDiffers(Variant("5")), 0);
    // An unknown ID counts as -1. The field holds 1, hence the result 1, and assigning the same
    // variant below really stores -1.
    EXPECT_EQ(state->ValueDiffers(Variant("x")), 1);
    EXPECT_EQ(state->ValueDiffers(Variant(1)), 0);
    state->SetAsVariant(Variant("x"));
    EXPECT_EQ(state->GetAsInteger(), -1);
    state->SetAsVariant(Variant(1.0));
    EXPECT_EQ(state->GetAsInteger(), 1);
    // SetValueStr expects a number and allows blanks around it. An ID such as ON raises there and
    // leaves the value alone; IDs go through SetByIDText or a variant.
    state->SetValueStr(" 0 ");
    EXPECT_EQ(state->GetAsInteger(), 0);
    EXPECT_EQ(RaisedText([&] { state->SetValueStr("ON"); }).section(':', 0, 0), "EConvertError");
    EXPECT_EQ(state->GetAsInteger(), 0);
    state->SetByIDText("ON");
    EXPECT_EQ(state->GetAsInteger(), 1);
    EXPECT_EQ(state->ValueOfIDText("OFF"), 0);
    EXPECT_EQ(state->ValueOfIDText("off"), -1);
    EXPECT_EQ(state->CaptionOf(0), "OFF");
    EXPECT_EQ(state->IDTextOf(1), "ON");
    EXPECT_EQ(state->GetCellText(nullptr), "Enabled");

    QString message;
    // The unknown ID becomes -1 for the check, which is why the message speaks of a range and not
    // of an ID.
    EXPECT_FALSE(state->Validate(Variant("x"), {}, message));
    EXPECT_EQ(message, "Out side valid range (0 .. 1)");
    EXPECT_TRUE(state->Validate(Variant("ON"), {}, message));
    EXPECT_TRUE(state->Validate(Variant(0), {}, message));

    // A 16-bit integer goes through its text: "2" is the ID text of the third entry, which has none.
    auto* numbered = Field<TFieldEnum>("Numbered");
    numbered->SetAsInteger(2);
    EXPECT_EQ(numbered->GetIDText(), "2");
    EXPECT_EQ(numbered->GetCaptionText(), "Third");
    EXPECT_EQ(numbered->ValueDiffers(Variant(std::int16_t(2))), 0);
    // Enumeration fields with different ranges are still compared by number, here 2 against 1. An
    // integer field is another kind and gives 0.
    EXPECT_EQ(numbered->CompareTo(state), 1);
    EXPECT_EQ(numbered->CompareTo(Field<TFieldInteger>("Count")), 0);
}

TEST_F(FieldKindsTest, EnumCellsShowTheColumnsEnumerationView) {
    auto* withView = FRoot->FindOrCreateByPath<TXMLReferenceFieldDef>("Columns/FDef[1]", true);
    auto* plain = FRoot->FindOrCreateByPath<TXMLReferenceFieldDef>("Columns/FDef[2]", true);
    ASSERT_NE(withView, nullptr);
    ASSERT_NE(plain, nullptr);
    auto* state = Field<TFieldEnum>("State");
    const struct {
        std::int32_t Value;
        const char* WithView;
        const char* Plain;
    } cases[] = {{1, "Switched on", "Enabled"}, {0, "OFF", "OFF"}, {5, "5", ""}};
    for (const auto& c : cases) {
        state->SetAsInteger(c.Value);
        EXPECT_EQ(state->GetCellText(withView), c.WithView) << c.Value;
        EXPECT_EQ(state->GetCellText(plain), c.Plain) << c.Value;
    }
    // An ID that the view does not list shows nothing.
    auto* numbered = Field<TFieldEnum>("Numbered");
    numbered->SetAsInteger(0);
    EXPECT_EQ(numbered->GetCellText(withView), "");
    // A field without range shows its number.
    auto made = TFieldDynamic::BuildNamed<TFieldEnum>(Object.get(), "Made");
    made->SetAsInteger(3);
    EXPECT_EQ(made->GetCellText(withView), "3");
    EXPECT_EQ(made->GetCaptionText(), "");
}

TEST_F(FieldKindsTest, EnumVariantFollowsItsSelectorField) {
    auto* band = Field<TFieldEnumVariant>("Band");
    auto* mode = Field<TFieldString>("Mode");
    // The number stays the same when the selector changes; only its meaning does. Each getter goes
    // by the present text of Mode, so setting Mode is enough and no refresh call is needed.
    band->SetAsInteger(0);
    QString message;

    mode->SetAsString("radio");
    EXPECT_EQ(band->GetCaptionText(), "Low band");
    EXPECT_EQ(band->GetIDText(), "LOW");
    EXPECT_TRUE(band->RequiresUniqueValue());
    EXPECT_FALSE(band->Validate(Variant(3), {}, message));
    EXPECT_EQ(message, "Out side valid range (0 .. 2)");
    // The default belongs to the selected range as well: 1 for radio, but 0 for the wire range
    // that has no limits.
    EXPECT_EQ(band->Default(), 1);
    band->SetByIDText("HIGH");
    EXPECT_EQ(band->GetAsInteger(), 2);

    mode->SetAsString("wire");
    band->SetAsInteger(1);
    // The value 1 now reads as Fibre, since texts are taken from the range of the present Mode.
    EXPECT_EQ(band->GetCaptionText(), "Fibre");
    EXPECT_EQ(band->GetIDText(), "FIBRE");
    EXPECT_FALSE(band->RequiresUniqueValue());
    // A range without limits allows the full 32-bit range with default 0.
    EXPECT_TRUE(band->Validate(Variant(3), {}, message));
    EXPECT_EQ(band->Minimum(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(band->Default(), 0);

    mode->SetAsString("none");
    // No range fits this Mode, so captions are empty, IDs give -1 and the cell shows the bare
    // number.
    EXPECT_EQ(band->GetCaptionText(), "");
    EXPECT_EQ(band->ValueOfIDText("FIBRE"), -1);
    // The -1 for an unknown ID is not stored here; the band keeps its 1.
    band->SetByIDText("FIBRE");
    EXPECT_EQ(band->GetAsInteger(), 1);
    EXPECT_FALSE(band->RequiresUniqueValue());
    EXPECT_EQ(band->GetCellText(nullptr), "1");
}

// ---- raw cells ----

TEST_F(FieldKindsTest, EveryKindMakesItsRawCell) {
    // Gateway, Address and Mask get no value here: their cells must show the null state and the
    // defaults from the definition.
    Field<TFieldInteger>("Count")->SetAsInteger(-42);
    Field<TFieldByte>("Small")->SetAsByte(200);
    Field<TFieldBoolean>("Flag")->SetAsBoolean(true);
    Field<TFieldString>("Plain")->SetAsString("plain");
    Field<TFieldAnsiString>("Ansi")->SetAsString(QString::fromUtf8("caf\xC3\xA9"));
    Field<TFieldDouble>("Ratio")->SetAsFloat(1234.5);
    Field<TFieldSingle>("Level")->SetAsFloat(0.1f);
    Field<TFieldExtended>("Precise")->SetAsFloat(1.23456789012345678L);
    TDateTime date = 0;
    ASSERT_TRUE(TryEncodeDate(2024, 2, 3, date));
    Field<TFieldDate>("When")->SetAsDateTime(date);
    Field<TFieldMACAddress>("Hardware")->SetValueStr("00:1A:2B:3C:4D:5E");
    Field<TFieldEnum>("State")->SetAsInteger(1);
    struct TCase {
        const char* Field;
        // Held by reference because the loop compares class addresses, so a cell of a derived
        // class would not pass.
        const TClassRef& Class;
        QString Text;
    };
    // ANSI text uses the string cell and the mask uses the address cell. Float cells show up to 15
    // significant digits, so the single appears widened as 0.100000001490116 and the extended
    // number is cut to 1.23456789012346. The order matters, since the checks below address cells
    // by their position here.
    const TCase cases[] = {
        {"Count", TRawDataFieldInteger::ClassRef(), "-42"},
        {"Small", TRawDataFieldByte::ClassRef(), "200"},
        {"Flag", TRawDataFieldBoolean::ClassRef(), "True"},
        {"Plain", TRawDataFieldString::ClassRef(), "plain"},
        {"Ansi", TRawDataFieldString::ClassRef(), QString::fromUtf8("caf\xC3\xA9")},
        {"Ratio", TRawDataFieldDouble::ClassRef(), "1234.5"},
        {"Level", TRawDataFieldSingle::ClassRef(), "0.100000001490116"},
        {"Precise", TRawDataFieldExtended::ClassRef(), "1.23456789012346"},
        {"When", TRawDataFieldDateTime::ClassRef(),
         QLocale::system().toString(QDate(2024, 2, 3), QLocale::ShortFormat)},
        {"Hardware", TRawDataFieldMACAddress::ClassRef(), "00:1A:2B:3C:4D:5E"},
        {"Gateway", TRawDataFieldIPAddress::ClassRef(), ""},
        {"Address", TRawDataFieldIPAddress::ClassRef(), "10.1.2.3"},
        {"Mask", TRawDataFieldIPAddress::ClassRef(), "255.255.255.0"},
        {"State", TRawDataFieldEnum::ClassRef(), "1"},
    };
    TRawDataTable table;
    TRawDataTableRow* row = table.AddRow();
    for (const TCase& c : cases) {
        TFieldDynamic* field = Object->FindField(c.Field);
        ASSERT_NE(field, nullptr) << c.Field;
        TRawDataField* cell = row->Add(field->CreateRawDataField(row));
        EXPECT_EQ(&cell->ClassType(), &c.Class) << c.Field;
        EXPECT_EQ(cell->GetText(), c.Text) << c.Field;
        EXPECT_EQ(cell->GetName(), c.Field);
        EXPECT_EQ(cell->GetCaption(), field->GetDisplayName());
    }
    EXPECT_EQ(row->Count(), int(std::size(cases)));
    EXPECT_EQ(table.GetRow(0)->Cell(4)->GetCaption(), "Ansi text");
    // Position 10 is Gateway: its null state goes into the cell and is not turned into 0.0.0.0.
    EXPECT_TRUE(table.GetRow(0)->Cell(10)->IsNull());
    auto* enumCell = dynamic_cast<TRawDataFieldEnum*>(row->Cell(13));
    ASSERT_NE(enumCell, nullptr);
    EXPECT_EQ(enumCell->IDText(), "ON");
    EXPECT_EQ(enumCell->ValueCaption(), "Enabled");
    EXPECT_EQ(enumCell->GetAsInteger(), 1);
    auto* macCell = dynamic_cast<TRawDataFieldMACAddress*>(row->Cell(9));
    ASSERT_NE(macCell, nullptr);
    EXPECT_EQ(macCell->GetAsNumber(), 0);
    EXPECT_EQ(dynamic_cast<TRawDataFieldIPAddress*>(row->Cell(11))->GetAsNumber(), 0x0A010203);

    // The field base has no cell of its own.
    auto bare = TFieldDynamic::BuildNamed<TFieldDynamic>(Object.get(), "Bare");
    // The base class raises before anything reaches the row, so the count stays as it was.
    EXPECT_EQ(RaisedText([&] { bare->CreateRawDataField(row); }), "EAbstractError: Abstract Error");
    EXPECT_EQ(row->Count(), int(std::size(cases)));
}

// ---- shipped definitions ----

TEST_F(ObjectModelTest, TheShippedNetworkAddressFieldsBuildFromTheirDefinitions) {
    Load(QStringLiteral(TESSORA_DATA "/TessoraO.XML"));
    const TXMLReferenceBaseObject* network =
        Definition("GlobalConfig/Group[@ID=\"SystemNetworks\"]/ObjectList[@ID=\"NetworkList\"]/ClassDef");
    // Finds the item by ID, builds the class registered for its type name without a parent and
    // resets the field, so its value is the shipped default. An unknown ID gives null.
    const auto build = [&](const char* id) -> std::unique_ptr<TObjectBasic> {
        for (TXMLReferenceObject* item : network->Fields()->Items())
            if (item->ID() == QLatin1String(id)) {
                auto field = TObjectBasic::BuildOfClassFromDefinition(*FindFieldClass(item->TypeName()),
                                                                      nullptr, item, nullptr, nullptr);
                static_cast<TFieldDynamic*>(field.get())->ResetToDefault();
                return field;
            }
        return nullptr;
    };
    const auto address = build("NetworkAddress");
    const auto mask = build("NetworkAddressMask");
    // The class is checked first because the static casts below rely on it.
    ASSERT_EQ(&address->ClassType(), &TFieldIPAddress::ClassRef());
    ASSERT_EQ(&mask->ClassType(), &TFieldIPAddressMask::ClassRef());
    EXPECT_EQ(IPAddressToStr(static_cast<TFieldIPAddress*>(address.get())->Default()), "192.168.50.0");
    EXPECT_EQ(static_cast<TFieldIPAddress*>(address.get())->GetValueStr(), "192.168.50.0");
    EXPECT_EQ(static_cast<TFieldIPAddress*>(mask.get())->GetValueStr(), "255.255.255.0");
    // The built field is a temporary that lives until the end of this statement, which covers the
    // comparison.
    EXPECT_EQ(&build("ZEPMRFBand")->ClassType(), &TFieldEnumVariant::ClassRef());
    EXPECT_EQ(&build("ZEPMEncMode")->ClassType(), &TFieldEnum::ClassRef());
}
