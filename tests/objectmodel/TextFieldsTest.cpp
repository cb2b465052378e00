/*
 * Exercises the text-valued fields of an object built from the "Texts" definition: length limits,
 * defaults, identifier kinds, Windows-1252 conversion, comparison, XML reading and writing, and
 * cell painting. The fixture gives each test a new object with a recording view attached, and
 * tests read the shared Log to tell changes that notify the view from silent ones. A small XML
 * document held in memory supplies the nodes for the read and write test. The last test leaves
 * that fixture and builds fields straight from definitions in TessoraO.XML.
 */
#include "ObjectModelSupport.h"

#include "foundation/CanvasFunctions.h"
#include "foundation/Exceptions.h"

#include "common/Printers.h"
#include "common/Raised.h"

#include <QImage>
#include <QPainter>

namespace {

// Members are destroyed in reverse order, so the view goes first, while the log it writes to and
// the object it is registered with still exist. Keep View declared last.
class TextFieldTest : public ObjectModelTest {
protected:
    // The view is made in the body because it needs Log, which is constructed after Object.
    TextFieldTest() : Object(BuildObject("Texts")) {
        View = std::make_unique<TRecordingView>("view", Log);
        Object->RegisterView(View.get());
    }
    // Gives the text of the raised exception, or "no exception" when the check passes. The lookup
    // asks for the base type TFieldDynamic, so one helper serves the plain, ANSI and identifier
    // fields alike.
    QString Check(const QString& field, const QString& text) {
        return RaisedText([&] { Object->Field<TFieldDynamic>(field)->CheckValueText(text); });
    }

    std::unique_ptr<TTestObject> Object;
    QStringList Log;
    std::unique_ptr<TRecordingView> View;
};

// A document in memory with one element for a value.
class TValueDocument : public TXMLBase {
public:
    TValueDocument() : TXMLBase(nullptr) {
        // The accessors below go by position, so V must stay the first child and C its next
        // sibling.
        LoadFromText("<DB><V a=\"attr\">text</V><C><![CDATA[cdata]]></C></DB>");
    }
    TXmlNode V() const { return DocumentElement().FirstChild(); }
    TXmlNode C() const { return V().NextSibling(); }
};

} // namespace

// Limits count UTF-16 units, and the message names the field by a label that can differ from its
// ID: UnitName is reported as "Unit Name".
TEST_F(TextFieldTest, LengthChecks) {
    const QString ok = QStringLiteral("no exception");
    // One character outside the basic plane, stored as two units. Four of them plus "a" make 9
    // units, over UnitName's 8, although a reader sees only 5 characters; two plus "a" make 5,
    // over Ansi's 4.
    const QString surrogates = QString(QChar(0xD834)) + QChar(0xDD1E);
    struct TCase {
        const char* Field;
        QString Text;
        QString Raised;
    };
    // Values sit on both sides of each limit, such as 100 and 101 for Plain. Inverted takes 300
    // characters as well as none, so its range limits nothing in either direction.
    const TCase cases[] = {
        {"Plain", QString(100, 'x'), ok},
        {"Plain", QString(101, 'x'), "EStringFieldLength: Plain: Maximum length is 100"},
        {"Plain", "", ok},
        {"UnitName", "abcdefghijkl", "EStringFieldLength: Unit Name: Maximum length is 8"},
        {"UnitName", "abcdefgh", ok},
        {"UnitName", surrogates + surrogates + surrogates + surrogates + "a",
         "EStringFieldLength: Unit Name: Maximum length is 8"},
        {"Inverted", QString(300, 'x'), ok},
        {"Inverted", "", ok},
        {"Defaulted", "a", "EStringFieldLength: Defaulted: Minimum length is 2"},
        {"Defaulted", QString(100, 'x'), ok},
        {"Ansi", "abcd", ok},
        {"Ansi", "abcde", "EStringFieldLength: Ansi: Maximum length is 4"},
        {"Ansi", surrogates + surrogates + "a", "EStringFieldLength: Ansi: Maximum length is 4"},
        {"Key", QString(101, 'x'), "EStringFieldLength: Key: Maximum length is 100"},
        {"Ref", QString(101, 'x'), "EStringFieldLength: Ref: Maximum length is 100"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Check(c.Field, c.Text), c.Raised) << c.Field << " " << c.Text.size();

    // OnCheckText alone decides.
    Object->Field("UnitName")->Handlers().OnCheckText = [](TFieldDynamic*, const QString&) {};
    // The handler raises nothing, so 50 characters pass where the range allows 8: it replaces the
    // range check instead of adding to it.
    EXPECT_EQ(Check("UnitName", QString(50, 'x')), ok);

    // A field made in code checks nothing until it is given a range.
    auto made = TFieldDynamic::BuildNamed<TFieldString>(Object.get(), "Made");
    EXPECT_EQ(RaisedText([&] { made->CheckValueText(QString(1000, 'x')); }), ok);
    // With a range of 1 to 3, the four characters of "abcd" are one too many.
    made->SetLengthRange(1, 3);
    EXPECT_EQ(RaisedText([&] { made->CheckValueText("abcd"); }),
              "EStringFieldLength: Made: Maximum length is 3");
    // The ANSI kind also starts without a limit.
    auto ansi = TFieldDynamic::BuildNamed<TFieldAnsiString>(Object.get(), "MadeAnsi");
    EXPECT_EQ(RaisedText([&] { ansi->CheckValueText(QString(1000, 'x')); }), ok);

    QString message;
    // The second call runs only if UnitName accepts "x". Were UnitName to refuse it, this line
    // would still pass, but the message compared next would not be the one from Defaulted.
    EXPECT_FALSE(Object->Field("UnitName")->Validate(Variant("x"), "", message) &&
                 Object->Field("Defaulted")->Validate(Variant("a"), "", message));
    EXPECT_EQ(message, "Defaulted: Minimum length is 2");
    EXPECT_TRUE(Object->Field("Defaulted")->Validate(Variant("abc"), "", message));
    // The earlier failure left text in message, so an empty string here proves that a successful
    // Validate clears it.
    EXPECT_EQ(message, "");
}

// A field starts with its default as its value: "none" for Defaulted, an empty text for Ansi.
TEST_F(TextFieldTest, DefaultsFromTheRange) {
    EXPECT_EQ(Object->Field("Defaulted")->GetValueStr(), "none");
    EXPECT_EQ(Object->Field("Plain")->Default(), "");
    auto* ansi = Object->Field<TFieldAnsiString>("Ansi");
    ASSERT_NE(ansi, nullptr);
    EXPECT_EQ(ansi->GetValueStr(), "");
    EXPECT_TRUE(ansi->Default().isEmpty());
    EXPECT_EQ(ansi->LengthRange().Max, 4);

    TFieldString* defaulted = Object->Field("Defaulted");
    defaulted->SetValueStr("changed");
    // Drops whatever setting the value logged, so that the final check sees only the resets.
    Log.clear();
    // The result tells whether the value changed: the first call goes from "changed" to "none",
    // the second finds "none" already there. Neither reaches the view.
    EXPECT_TRUE(defaulted->ResetToDefault());
    EXPECT_FALSE(defaulted->ResetToDefault());
    EXPECT_EQ(defaulted->GetValueStr(), "none");
    EXPECT_TRUE(Log.isEmpty());
}

// The error surfaces while the object is being built, not on first use of the field. Only the
// prefix, which names the object and the field, is compared; the detail after it is left open.
TEST_F(TextFieldTest, ANonIntegerRangeIsAnInitialisingError) {
    const QString raised = RaisedText([&] { BuildObject("BadTexts"); });
    EXPECT_TRUE(raised.startsWith("EField: Error initialising BadTexts BadRange. ")) << raised.toStdString();
}

// A typed lookup or an AsField cast gives null when the field is of another kind, so callers can
// test the kind by the result. An identifier field still counts as a string field.
TEST_F(TextFieldTest, IdentifierKinds) {
    auto* key = Object->Field<TFieldID>("Key");
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->IDDefinition(), nullptr);
    EXPECT_EQ(key->IDDefinition()->CounterFieldID(), "Counter");
    EXPECT_TRUE(key->IsAutoSequential());
    EXPECT_NE(Object->Field<TFieldIDReference>("Ref"), nullptr);
    EXPECT_EQ(Object->Field<TFieldID>("Plain"), nullptr);
    // Built by name alone, the field has no definition to draw on, so it has no counter and does
    // not number itself.
    auto made = TFieldDynamic::BuildNamed<TFieldID>(nullptr, "Made");
    EXPECT_EQ(made->IDDefinition(), nullptr);
    EXPECT_FALSE(made->IsAutoSequential());
    EXPECT_EQ(AsFieldString(key), key);
    EXPECT_EQ(AsFieldIDReference(key), nullptr);
}

// The euro sign U+20AC is the single byte 0x80 in Windows-1252, while U+00E9 keeps its value as
// 0xE9. The conversion is checked in both directions.
TEST_F(TextFieldTest, AnsiTextUsesWindows1252) {
    auto* ansi = Object->Field<TFieldAnsiString>("Ansi");
    ansi->SetValueStr(QString(QChar(0x20AC)) + "a");
    // The literal is split because "a" is a hex digit and would otherwise be read as part of the
    // \x80 escape.
    EXPECT_EQ(ansi->GetAsAnsiString(), QByteArray("\x80"
                                                  "a"));
    EXPECT_EQ(ansi->GetAsVariant().VarType(), varString);
    EXPECT_EQ(ansi->GetValueStr(), QString(QChar(0x20AC)) + "a");
    ansi->SetAsVariant(Variant(QByteArray("\xE9")));
    EXPECT_EQ(ansi->GetValueStr(), QString(QChar(0xE9)));
    // A null variant is accepted and empties the field.
    ansi->SetAsVariant(Variant::Null());
    EXPECT_EQ(ansi->GetValueStr(), "");
    EXPECT_EQ(Object->Field("Plain")->GetAsVariant().VarType(), varUString);
}

// CompareTo gives -1, 0 or 1 and works across the Unicode and ANSI kinds by comparing their text.
// Equality tests respect case.
TEST_F(TextFieldTest, ComparisonsAndSelectorTests) {
    TFieldString* a = Object->Field("Plain");
    TFieldString* b = Object->Field("Ref");
    auto* ansi = Object->Field<TFieldAnsiString>("Ansi");
    a->SetValueStr("abc");
    b->SetValueStr("abd");
    ansi->SetValueStr("abc");
    EXPECT_EQ(a->CompareTo(b), -1);
    EXPECT_EQ(b->CompareTo(a), 1);
    EXPECT_EQ(a->CompareTo(ansi), 0);
    EXPECT_EQ(ansi->CompareTo(a), 0);
    EXPECT_EQ(ansi->CompareTo(b), -1);
    // Zero means equal here, the reverse of the Matches methods, which return true for a match.
    EXPECT_EQ(a->ValueDiffers(Variant("abc")), 0);
    EXPECT_EQ(a->ValueDiffers(Variant("ABC")), 1);
    EXPECT_EQ(a->ValueDiffers(Variant::Null()), 1);
    EXPECT_TRUE(a->MatchesValueText("abc"));
    EXPECT_FALSE(a->MatchesValueText("ABC"));
    EXPECT_TRUE(a->MatchesEnumID("abc"));
    EXPECT_FALSE(a->MatchesEnumValue(0));
    EXPECT_TRUE(ansi->MatchesEnumID("abc"));
    EXPECT_EQ(a->GetCellText(nullptr), "abc");
}

// The steps build on one another: later checks read what earlier writes left in the document, so
// their order matters.
TEST_F(TextFieldTest, DocumentsReadAndWriteTheText) {
    TValueDocument document;
    TFieldString* field = Object->Field("Plain");
    field->ReadXMLDBValue(&document, document.V());
    EXPECT_EQ(field->GetValueStr(), "text");
    field->ReadXMLDBValue(&document, document.V().AttributeNode("a"));
    EXPECT_EQ(field->GetValueStr(), "attr");
    // Two reads through ReadXMLDBValue changed the value without telling the view. ReadCfgValue
    // below does tell it.
    EXPECT_TRUE(Log.isEmpty());

    const TXMLConfigFormat format;
    field->ReadCfgValue(&document, document.C(), format);
    EXPECT_EQ(field->GetValueStr(), "cdata");
    EXPECT_EQ(Log, QStringList({"view:1100"}));
    field->ReadCfgValue(&document, document.C(), format);
    // Reading the same text again is no change, so the log stays at one entry.
    EXPECT_EQ(Log.size(), 1);

    // Records the order of the handlers. The formatter receives the stored text and supplies what
    // goes into the document.
    QStringList hooks;
    field->Handlers().OnBeforeCfgWrite = [&](TFieldDynamic*) { hooks.append("before"); };
    field->Handlers().OnFormatCfgText = [&](TFieldDynamic*, const QString& text, QString& out) {
        hooks.append("format " + text);
        out = text.toUpper();
    };
    field->WriteCfgValue(&document, document.V(), format);
    // The formatted text is written, but the field itself keeps "cdata", as the next write shows:
    // WriteXMLDBValue puts out the stored value without the formatter.
    EXPECT_EQ(TXMLBase::ReadText(document.V()), "CDATA");
    EXPECT_EQ(hooks, QStringList({"before", "format cdata"}));
    field->WriteXMLDBValue(&document, document.V().AttributeNode("a"));
    EXPECT_EQ(document.V().AttributeValue("a"), "cdata");

    auto* ansi = Object->Field<TFieldAnsiString>("Ansi");
    ansi->ReadXMLDBValue(&document, document.V());
    // V holds upper-case text since the formatted write above.
    EXPECT_EQ(ansi->GetValueStr(), "CDATA");
    ansi->SetValueStr("ab");
    ansi->WriteCfgValue(&document, document.C(), format);
    // Writing plain text leaves the element's CDATA section in place, so the two readers now give
    // different answers for C.
    EXPECT_EQ(TXMLBase::ReadCDataText(document.C()), "cdata");
    EXPECT_EQ(TXMLBase::ReadText(document.C()), "ab");

    const TXmlNode row = document.DocumentElement();
    // The cell is a new "val" element, and the formatter applies to it as it does to
    // WriteCfgValue.
    const TXmlNode cell = field->WriteCfgCell(&document, row, format);
    EXPECT_EQ(cell.NodeName(), "val");
    EXPECT_EQ(TXMLBase::ReadText(cell), "CDATA");
    // The value comes from the field passed in, not from ansi, which holds "ab". The source's
    // formatter is not applied, hence lower case.
    const TXmlNode copied = ansi->WriteCfgCellFrom(&document, row, field, format);
    EXPECT_EQ(TXMLBase::ReadText(copied), "cdata");
}

// Paints red text on white with the painter's pen set to blue, then examines the pixels. This
// shows which colour was used, that nothing fell outside the text rectangle, and that the pen was
// put back.
TEST_F(TextFieldTest, CellsDrawTheTextInsideTheTextRectangle) {
    TFieldString* field = Object->Field("Plain");
    field->SetValueStr("MMMMMMMM");
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect cell(10, 5, 100, 30);
    TDisplayProperties properties;
    properties.UseTextColour = true;
    properties.TextColour = Qt::red;
    {
        QPainter painter(&image);
        painter.setPen(Qt::blue);
        field->PaintCell(painter, cell, nullptr, properties, false);
        EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
        // Measured while the painter is active, since the width depends on its font.
        EXPECT_GT(field->GetCellTextWidth(painter), 0);
    }
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c != QColor(Qt::white)) {
                TFieldDynamic::CellTextRect(cell).contains(x, y) ? ++inside : ++outside;
                // Smoothed edges blend red with white, for example 255,128,128, so red is only
                // required to exceed blue, not to be pure.
                EXPECT_GT(c.red(), c.blue()) << x << "," << y;
            }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

// The table decides which fields are covered: each row gives the path of a definition, a field ID
// and the expected maximum length.
TEST_F(ObjectModelTest, EveryShippedTextFieldBuildsFromItsDefinition) {
    Load(QStringLiteral(TESSORA_DATA "/TessoraO.XML"));
    const std::tuple<const char*, const char*, int> fields[] = {
        {"GlobalConfig", "CountryCodeDefault", 2},
        {"GlobalConfig/Group[@ID=\"SystemNetworks\"]/ObjectList[@ID=\"NetworkList\"]/ClassDef", "NetworkID",
         40},
        {"GlobalConfig/Group[@ID=\"SystemNetworks\"]/ObjectList[@ID=\"NetworkList\"]/ClassDef", "NetworkName",
         50},
        {"GlobalConfig/Group[@ID=\"SystemNetworks\"]/ObjectList[@ID=\"NetworkList\"]/ClassDef", "Locale", 2},
        {"GlobalConfig/Group[@ID=\"SystemNetworks\"]/ObjectList[@ID=\"NetworkList\"]/ClassDef", "ZEPMEncKey",
         64},
        {"ConfigTypes/ConfigType[@ID=\"D8M\"]", "ID_ProductName", 16},
        {"ConfigTypes/ConfigType[@ID=\"D8M\"]", "IDRadioType", 16},
        {"ConfigTypes/ConfigType[@ID=\"D8M\"]", "ID_Locale", 2},
        {"ConfigTypes/ConfigType[@ID=\"D8M\"]", "RadioNetworkID", 40},
    };
    int built = 0;
    for (const auto& [objectPath, id, max] : fields) {
        const TXMLReferenceBaseObject* definition = Definition(objectPath);
        ASSERT_NE(definition, nullptr);
        for (TXMLReferenceObject* item : definition->Fields()->Items()) {
            if (item->ID() != QLatin1String(id))
                continue;
            auto object = TObjectBasic::Build<TTestObject>();
            // The class is chosen from the type name in the definition, so the name must be
            // registered before the result is dereferenced. The owner is declared first and
            // therefore outlives the field.
            auto field = TObjectBasic::BuildOfClassFromDefinition(*FindFieldClass(item->TypeName()),
                                                                  object.get(), item, nullptr, nullptr);
            auto* text = AsFieldString(field.get());
            ASSERT_NE(text, nullptr) << id;
            EXPECT_EQ(text->ClassName(), item->TypeName());
            EXPECT_EQ(text->FieldName(), id);
            EXPECT_EQ(text->LengthRange().Min, 0) << id;
            EXPECT_EQ(text->LengthRange().Max, max) << id;
            ++built;
        }
    }
    // An ID that matches no item would pass the loop unnoticed; the count catches it, and a
    // doubled ID too.
    EXPECT_EQ(built, int(std::size(fields)));
}
