/*
 * Checks how XML object definitions become a tree of typed definition objects: groups, tables,
 * lists, fields, selectors, versions and scripts. The fixture loads a document and creates a root
 * manager over it. A test then asks for an object by ID, which creates it on demand, and goes from
 * there to its children and fields. Expected values mirror the fixture document, except in the
 * last test, which loads the shipped document and checks the names and types in it.
 */
#include "shell/ApplicationContext.h"
#include "definitions/VersionInfo.h"
#include "definitions/XMLReferenceField.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "definitions/XMLReferenceScriptInterface.h"

#include "common/Fixtures.h"
#include "common/Printers.h"
#include "common/Raised.h"

#include <gtest/gtest.h>

#include <span>
#include <utility>

namespace {

// A field class known only to these tests. SetUp ties it to TXMLReferenceTFieldID, so a test can
// see the factory choose a definition class by field type.
class TTestIDField : public TObject {
    T_DECLARE_CLASS(TTestIDField)
};
T_DEFINE_CLASS(TTestIDField, TObject)

QString DescriptionText(const TXMLTagDescription& d) {
    // Empty parts keep their separators: a bare tag val reads "val||", and an empty description
    // reads "||".
    return d.Tag + "|" + d.AttributeName + "|" + d.AttributeValue;
}

// Steps run from the outermost parent inwards and are divided by a slash. An empty path gives an
// empty text.
QString PathText(const TXMLTagDescriptionArray& path) {
    QStringList steps;
    for (const TXMLTagDescription& d : path)
        steps.append(DescriptionText(d));
    return steps.join(QLatin1Char('/'));
}

class ObjectDefinitions : public testing::Test {
protected:
    // The last test calls this a second time. The old root is then destroyed, and definitions
    // taken from it must not be used any more.
    void Load(const QString& path) {
        FDocument.LoadFromFile(path);
        FRoot = TXMLReferenceObjectManager::Create(&FDocument, &FDocument);
    }
    void SetUp() override {
        // Done before the document is loaded, so that the registration is in place when field
        // definitions are created.
        RegisterFieldClass(TTestIDField::ClassRef(), &TXMLReferenceTFieldID::ClassRef());
        Load(FixturesFolder() + QStringLiteral("/definitions/Objects.xml"));
    }
    // Creates the definition on the first request, so errors in an object's XML show up here and
    // not in Load. The tree keeps ownership of the result.
    TXMLReferenceBaseObject* Object(const QString& id) {
        return FRoot->FindOrCreateByPath<TXMLReferenceBaseObject>(
            QStringLiteral("Object[@ID=\"%1\"]").arg(id), true);
    }
    // Gives null both when no child has the ID and when the child is of another class than T.
    template <class T = TXMLReferenceBaseObject> T* Child(TXMLReferenceBaseObject* owner, const QString& id) {
        return dynamic_cast<T*>(TXMLReferenceBase::FindByID(owner->ChildObjects(), id, 0));
    }
    // Searches only the owner's field collection, which must exist. Fields are not among
    // ChildObjects.
    TXMLReferenceObjectField* Field(TXMLReferenceBaseObject* owner, const QString& id) {
        return AsXMLReferenceObjectField(TXMLReferenceBase::FindByID(owner->Fields()->Items(), id, 0));
    }

    TApplicationContext FContext;
    TXmlDocument FDocument;
    // Declared after the document so that it is destroyed first, as its definitions refer to nodes
    // of that document.
    std::unique_ptr<TXMLReferenceObjectManager> FRoot;
};

} // namespace

TEST_F(ObjectDefinitions, EnumerationCountsOnlyEnumEntries) {
    const TXMLReferenceFieldRange* range = Field(Object("Enums"), "Mode")->Range();
    ASSERT_NE(range, nullptr);
    ASSERT_NE(range->Enumeration(), nullptr);
    EXPECT_EQ(range->Enumeration()->EntryCount(), 3);
    const char* captions[] = {"A", "Two", "2", ""};
    const char* ids[] = {"A", "1", "2", ""};
    // Runs one step past the three entries. Index 3, like -1 below, answers an empty text.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(range->GetEnumCaption(i), QString::fromLatin1(captions[i])) << i;
        EXPECT_EQ(range->GetEnumID(i), QString::fromLatin1(ids[i])) << i;
    }
    EXPECT_EQ(range->GetEnumCaption(-1), QString());
    // Looks up by ID and answers the entry's value, which need not be its position: A stands at
    // index 0 but has the value 5. Letter case counts, and -1 means not found.
    EXPECT_EQ(range->FindEnumValue("A"), 5);
    EXPECT_EQ(range->FindEnumValue("1"), 1);
    EXPECT_EQ(range->FindEnumValue("a"), -1);
    EXPECT_EQ(range->FindEnumValue("x"), -1);
    // An element of another kind among the entries is neither counted nor found.
    EXPECT_EQ(range->FindEnumValue("Ignored"), -1);
}

TEST_F(ObjectDefinitions, TagMappingOfObjectsAndFields) {
    TXMLReferenceBaseObject* tags = Object("Tags");
    struct Case {
        const char* id;
        const char* value;
        const char* own;
        const char* parentPath;
    };
    // The columns are the value tag, the object's own step and its parent path. In the Radio case
    // the path has three steps: the last is the object's own, and the two before it form the
    // parent path.
    const Case cases[] = {
        {"EmptyCfgTag", "val", "||", ""},
        {"NoCfgTag", "", "||", ""},
        {"AttributeCfgTag", "value", "||", ""},
        {"Radio", "", "group|name|Radio", "group|name|Config/group|name|Transmit"},
    };
    for (const Case& c : cases) {
        const TXMLReferenceBaseObject* group = Child(tags, c.id);
        ASSERT_NE(group, nullptr) << c.id;
        EXPECT_EQ(DescriptionText(group->ValueDescription()), QString::fromLatin1(c.value) + "||") << c.id;
        EXPECT_EQ(DescriptionText(group->CfgDescription()), QString::fromLatin1(c.own)) << c.id;
        EXPECT_EQ(PathText(group->CfgParentPath()), QString::fromLatin1(c.parentPath)) << c.id;
    }
    const TXMLReferenceBaseObject* radio = Child(tags, "Radio");
    EXPECT_EQ(radio->CfgName(), "Radio");
    EXPECT_EQ(radio->XMLDBTag(), "Radio");
    // The database mapping has its own path, here the single step Config, against two parent steps
    // on the configuration side.
    EXPECT_EQ(PathText(radio->DBParentPath()), "Config||");

    const auto* routes = Child<TXMLReferenceObjectTable>(tags, "Routes");
    ASSERT_NE(routes, nullptr);
    ASSERT_NE(routes->RecordDef(), nullptr);
    EXPECT_EQ(routes->RecordDef()->ID(), "Route");
    // The same split on a shorter path: of two steps, Transmit becomes the record's own and Config
    // the parent.
    EXPECT_EQ(DescriptionText(routes->RecordDef()->CfgDescription()), "group|name|Transmit");
    EXPECT_EQ(PathText(routes->RecordDef()->CfgParentPath()), "group|name|Config");

    const TXMLReferenceObjectField* hopset = Field(tags, "Hopset");
    // The field's value is sought in an item element whose name attribute is Hopset, in that
    // element's val.
    EXPECT_EQ(DescriptionText(hopset->CfgDescription()), "item|name|Hopset");
    EXPECT_EQ(DescriptionText(hopset->ValueDescription()), "val||");
}

TEST_F(ObjectDefinitions, ChildObjectsCollectionsAndRecordFlags) {
    TXMLReferenceBaseObject* tags = Object("Tags");
    QStringList made;
    // Lists ID and class in document order. The field Hopset does not appear, because fields are
    // kept apart in Fields().
    for (const TXMLReferenceObject* child : tags->ChildObjects())
        made.append(child->ID() + ":" + child->ClassName());
    EXPECT_EQ(made.join(","), "EmptyCfgTag:TXMLReferenceObjectGroup,NoCfgTag:TXMLReferenceObjectGroup,"
                              "AttributeCfgTag:TXMLReferenceObjectGroup,Radio:TXMLReferenceObjectGroup,"
                              "Routes:TXMLReferenceObjectTable,Nets:TXMLReferenceObjectObjectList");
    const auto* routes = Child<TXMLReferenceObjectTable>(tags, "Routes");
    EXPECT_EQ(routes->MaxRows(), 8);
    EXPECT_EQ(routes->NCols(), 3);
    // A table describes its rows with a single record definition and has no class definition,
    // whereas an object list such as Nets describes its items with a class definition.
    EXPECT_EQ(routes->GetChildrenOfClass(TXMLReferenceRecordDef::ClassRef()).size(), 1);
    EXPECT_EQ(routes->ClassDef(), nullptr);
    const auto* nets = Child<TXMLReferenceObjectObjectList>(tags, "Nets");
    EXPECT_EQ(nets->MaxItems(), 0);
    ASSERT_NE(nets->ClassDef(), nullptr);
    // The record flag belongs to the definition of a row or item. The table, the enclosing object
    // and the field collection do not carry it.
    EXPECT_TRUE(nets->ClassDef()->IsRecord());
    EXPECT_TRUE(routes->RecordDef()->IsRecord());
    EXPECT_FALSE(routes->IsRecord());
    EXPECT_FALSE(tags->IsRecord());
    EXPECT_FALSE(tags->Fields()->IsRecord());
    EXPECT_EQ(tags->Fields()->Items().size(), 1);
}

TEST_F(ObjectDefinitions, ConfigurationVersionsAndTheirSelectors) {
    TXMLReferenceBaseObject* versions = Object("Versions");
    const TXMLReferenceBaseObject* windowed = Child(versions, "Windowed");
    EXPECT_EQ(windowed->CfgVerInit(), 259);
    EXPECT_EQ(windowed->CfgVerFinal(), -1);
    ASSERT_NE(windowed->CfgVerList(), nullptr);
    const TXMLReferenceObjectArray& entries = windowed->CfgVerList()->Entries();
    ASSERT_EQ(entries.size(), 2);
    // The entries are held by a base type, and this cast is not checked at run time. It relies on
    // the version list holding only simple version entries.
    const auto* first = static_cast<TXMLRefVersionSimpleInfo*>(entries[0]);
    EXPECT_EQ(first->VerInit(), 256);
    EXPECT_EQ(first->VerFinal(), 513);
    ASSERT_NE(first->Selector(), nullptr);
    // The entry refers to the very selector in the enclosing object's definitions, not to a copy.
    // The second entry names none and answers null.
    EXPECT_EQ(first->Selector(), versions->SelectorDefs()->FindSelector("S1"));
    const auto* second = static_cast<TXMLRefVersionSimpleInfo*>(entries[1]);
    EXPECT_EQ(second->VerInit(), -1);
    EXPECT_EQ(second->Selector(), nullptr);

    ASSERT_NE(windowed->DBVer(), nullptr);
    ASSERT_NE(windowed->DBVer()->Version(), nullptr);
    // Database versions are texts of four numbers, unlike the integers used for configuration
    // versions above.
    EXPECT_EQ(windowed->DBVer()->Version()->GetText(), "1.5.0.120");
    EXPECT_EQ(Object("ConstDBVer")->DBVer()->VerInit(), "1.6.0.160");
    const TXMLRefVersionInfo* integerConst = Object("IntegerConstDBVer")->DBVer();
    // A version definition can exist without a usable version: the text is then empty and Version
    // is null. An object with no such definition, like Scripted, answers null for DBVer itself.
    EXPECT_EQ(integerConst->VerInit(), QString());
    EXPECT_EQ(integerConst->Version(), nullptr);
    EXPECT_EQ(Object("Scripted")->DBVer(), nullptr);
}

// The document has loaded by now, and the error comes from creating the object. Its text quotes
// the bad number and names the element and attribute, so a wrong entry can be found in the XML.
TEST_F(ObjectDefinitions, MalformedVersionsStopTheLoad) {
    EXPECT_EQ(RaisedText([&] { Object("BadCfgVerInit"); }),
              "EXMLReference: Invalid version number '1.256' for attribute 'Object@CfgVerInit'");
    EXPECT_EQ(RaisedText([&] { Object("BadVer"); }),
              "EXMLReference: Invalid version number '1.256' for attribute 'Ver@VerInit'");
}

TEST_F(ObjectDefinitions, SelectorsByPathByIDAndInline) {
    TXMLReferenceBaseObject* selectors = Object("Selectors");
    const TXMLReferenceBaseObject* byPath = Child(selectors, "ByPath");
    ASSERT_NE(byPath->Selector(), nullptr);
    EXPECT_EQ(byPath->Selector()->ID(), "Shared");
    // A selector given by path belongs to the place the path leads to, here the root, and not to
    // the object that uses it. Both objects with that path therefore share one selector.
    EXPECT_EQ(byPath->Selector()->Owner(), FRoot.get());
    EXPECT_EQ(byPath->SelectorNode(), byPath->Selector()->Node());
    EXPECT_EQ(Child(selectors, "ByPathToo")->Selector(), byPath->Selector());
    const auto* shared = static_cast<TXMLReferenceSelect*>(byPath->Selector()->Conditions().at(0));
    EXPECT_EQ(shared->ClassName(), "TXMLReferenceObjectSelect");
    EXPECT_EQ(shared->Compare(), TSelectCompare::EnumVal);
    EXPECT_EQ(shared->EnumVal(), 3);
    EXPECT_TRUE(shared->Not());

    TXMLReferenceBaseObject* byID = Child(selectors, "ByID");
    TXMLReferenceObjectSelector* named =
        AsXMLReferenceObjectSelector(selectors->SelectorDefs()->FindSelector("Named"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(byID->Selector(), named);
    // A reference by ID creates no selector below the referring object; it only points to the one
    // in the enclosing object's definitions.
    EXPECT_EQ(byID->FirstChildOfClass(TXMLReferenceSelector::ClassRef()), nullptr);
    // The nested object finds the same selector, so the search by ID also covers definitions
    // further out.
    EXPECT_EQ(Child(byID, "Nested")->Selector(), named);

    TXMLReferenceObjectSelector* inlined = Child(selectors, "Inline")->Selector();
    ASSERT_NE(inlined, nullptr);
    EXPECT_EQ(inlined->ID(), "Own");
    // An inline selector, in contrast, is owned by the object that contains it.
    EXPECT_EQ(inlined->Owner(), Child(selectors, "Inline"));
    // An unknown selector gives null and raises nothing, so users of Selector() must allow for
    // that.
    EXPECT_EQ(Child(selectors, "Missing")->Selector(), nullptr);
    EXPECT_EQ(ResolveObjectSelectorID(Child(byID, "Nested"), "Named"), named);
    // An inline selector cannot be reached by its ID, not even when the search starts from itself.
    EXPECT_EQ(ResolveObjectSelectorID(inlined, "Own"), nullptr);
}

TEST_F(ObjectDefinitions, ScriptEventsCaptionAndInitialData) {
    TXMLReferenceBaseObject* scripted = Object("Scripted");
    ASSERT_NE(scripted->OwnScript(), nullptr);
    const TXMLReferenceBaseObject* child = Child(scripted, "Child");
    EXPECT_EQ(child->OwnScript(), nullptr);
    // A child without a script uses that of its owner. When no script is found, as for Tags, the
    // answer is null.
    EXPECT_EQ(child->GetScript(), scripted->OwnScript());
    EXPECT_EQ(Object("Tags")->GetScript(), nullptr);
    EXPECT_EQ(scripted->OnInitNew(), "Init");
    EXPECT_EQ(scripted->OnInitDefaults(), "Defaults");
    EXPECT_EQ(scripted->GetDisplayName(), "Scripted object");
    ASSERT_NE(scripted->CfgInitDataList(), nullptr);
    ASSERT_EQ(scripted->CfgInitDataList()->Entries().size(), 1);
    const auto* data = static_cast<TXMLReferenceObjectData*>(scripted->CfgInitDataList()->Entries()[0]);
    // The selector of an initial data entry is given here as an ID text. Configuration and
    // database data are separate lists, with one and two entries.
    EXPECT_EQ(data->ClassName(), "TXMLReferenceCfgData");
    EXPECT_EQ(data->SelectorID(), "S1");
    EXPECT_EQ(scripted->DBInitDataList()->Entries().size(), 2);
}

TEST_F(ObjectDefinitions, FactoryChoosesTheFieldDefinitionClass) {
    TXMLReferenceBaseObject* factory = Object("Factory");
    // This field has the type name TFieldString and is still made as a TXMLReferenceTFieldID, so
    // the definition class is not tied to the field type alone.
    const auto* byRefClass = AsXMLReferenceTFieldID(Field(factory, "ByRefClass"));
    ASSERT_NE(byRefClass, nullptr);
    EXPECT_TRUE(byRefClass->AutoSequentialID());
    EXPECT_EQ(byRefClass->CounterFieldID(), "../Counter");
    EXPECT_EQ(byRefClass->PrefixFieldID(), "Prefix");
    EXPECT_EQ(byRefClass->BaseString(), "NET");
    EXPECT_EQ(byRefClass->TypeName(), "TFieldString");

    const TXMLReferenceObjectField* byType = Field(factory, "ByType");
    // Chosen through the registration in SetUp, as the type is the test's own TTestIDField.
    EXPECT_EQ(byType->ClassName(), "TXMLReferenceTFieldID");
    EXPECT_EQ(byType->TypeClass(), &TTestIDField::ClassRef());

    // An unknown type does not fail the load. The field gets the general definition class and
    // keeps its type name, but has no type class, so callers must expect null there.
    const TXMLReferenceObjectField* unregistered = Field(factory, "Unregistered");
    EXPECT_EQ(unregistered->ClassName(), "TXMLReferenceObjectField");
    EXPECT_EQ(unregistered->TypeName(), "TNoSuchField");
    EXPECT_EQ(unregistered->TypeClass(), nullptr);

    QStringList ids;
    for (const TXMLReferenceObject* item : factory->Fields()->Items())
        ids.append(item->ID());
    EXPECT_EQ(ids.join(","), "ByRefClass,ByType,Unregistered,Ranges,Lookup,Calculated,Followed,SecondLookup");
}

TEST_F(ObjectDefinitions, RangeListWinsAndValuesAreReadOnDemand) {
    TXMLReferenceObjectField* ranges = Field(Object("Factory"), "Ranges");
    ASSERT_NE(ranges->RangeList(), nullptr);
    EXPECT_EQ(ranges->RangeList()->Ranges().size(), 2);
    const TXMLReferenceFieldRange* range = ranges->Range();
    // When a field has a range list, Range() answers the first range of that list, and no range is
    // created directly below the field.
    ASSERT_EQ(range, ranges->RangeList()->FirstRange());
    EXPECT_EQ(ranges->GetChildrenOfClass(TXMLReferenceFieldRange::ClassRef()).size(), 0);
    const TFieldRangeValues values = range->GetRangeValues();
    EXPECT_EQ(values.Min.ToString(), "10");
    // A limit with no value is null, which keeps it apart from a limit of zero.
    EXPECT_TRUE(values.Max.IsNull());
    EXPECT_TRUE(values.Dflt.IsNull());
    // Changes the text in the document itself. The next call answers 11 instead of 10, so the
    // values are read from the node each time and not stored.
    range->Node().FirstChild().FirstChild().SetNodeValue("11");
    EXPECT_EQ(range->GetRangeValues().Min.ToString(), "11");
    EXPECT_EQ(range->Units(), "ms");
    EXPECT_EQ(range->Width(), 4);
    EXPECT_TRUE(range->AutoUnique());
    // A range without an enumeration answers as for an unknown entry: an empty caption, and -1 for
    // the value.
    EXPECT_EQ(range->GetEnumCaption(0), QString());
    EXPECT_EQ(range->FindEnumValue("0"), -1);
    EXPECT_EQ(Field(Object("Factory"), "Calculated")->Range(), nullptr);
}

TEST_F(ObjectDefinitions, IDReferenceLookups) {
    TXMLReferenceBaseObject* factory = Object("Factory");
    QStringList lookupFields;
    // Only the fields with a reference lookup are returned, in document order: two of the eight in
    // this object.
    for (const TXMLReferenceObjectField* field : factory->Fields()->GetLookupFields())
        lookupFields.append(field->ID());
    EXPECT_EQ(lookupFields.join(","), "Lookup,SecondLookup");

    const TXMLRefIDRefLookup* lookup = Field(factory, "Lookup")->IDRefLookup();
    ASSERT_EQ(lookup->TypeLists().size(), 3);
    const auto* single = static_cast<TXMLRefIDRefTypes*>(lookup->TypeLists()[0]);
    EXPECT_EQ(single->IDRefTypeField(), "Kind");
    EXPECT_EQ(single->CompanionManager(), "../Other");
    // The type is found by the value V although its ID is U, so the two must not be mixed up. In
    // the second list, B is found by a text equal to its ID.
    const TXMLRefIDRefType* unit = single->FindType("V");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->ID(), "U");
    EXPECT_EQ(unit->Caption(), "Unit %s");
    EXPECT_EQ(unit->LookupIDField(), "UnitID");
    EXPECT_EQ(unit->DisplayField(), "UnitName");
    EXPECT_EQ(unit->LookupField(), "Name");
    EXPECT_EQ(unit->LocalLookupField(), "Shown");
    EXPECT_EQ(unit->LocalIDField(), "Kept");

    const auto* two = static_cast<TXMLRefIDRefTypes*>(lookup->TypeLists()[1]);
    EXPECT_EQ(two->FindType("B")->ID(), "B");
    EXPECT_EQ(two->FindType("C"), nullptr);
    EXPECT_EQ(two->GetFirstType()->ID(), "A");
    const TXMLRefIDRefType* b = two->FindType("B");
    // This type has no single lookup field but a list of them, each with a companion field and a
    // caption.
    EXPECT_EQ(b->LookupField(), QString());
    ASSERT_EQ(b->LookupFields().size(), 1);
    const auto* companion = static_cast<TXMLRefLookupField*>(b->LookupFields()[0]);
    EXPECT_EQ(companion->FieldName(), "Name");
    EXPECT_EQ(companion->Companion(), "UnitName");
    EXPECT_EQ(companion->Caption(), "(%s)");

    // A list without types answers null to both questions, so the first type may not be taken for
    // granted.
    const auto* none = static_cast<TXMLRefIDRefTypes*>(lookup->TypeLists()[2]);
    EXPECT_EQ(none->FindType("A"), nullptr);
    EXPECT_EQ(none->GetFirstType(), nullptr);
}

TEST_F(ObjectDefinitions, CalculationOverrideAndFieldFlags) {
    TXMLReferenceBaseObject* factory = Object("Factory");
    const TXMLReferenceObjectField* calculated = Field(factory, "Calculated");
    ASSERT_TRUE(calculated->IsCalculated());
    EXPECT_EQ(calculated->Calc()->OnCalculate(), "Sum");
    QStringList params;
    // Parameters keep their order, A before B. The cast is unchecked and relies on Params()
    // holding only parameter entries.
    for (const TXMLReferenceObject* param : calculated->Calc()->Params())
        params.append(static_cast<const TXMLRefCalcFieldParam*>(param)->FieldName());
    EXPECT_EQ(params.join(","), "A,B");
    EXPECT_EQ(calculated->XMLDBAttrib(), "calc");
    EXPECT_EQ(calculated->XMLDBAttribD(), "calcd");
    EXPECT_TRUE(calculated->ReadOnly());
    EXPECT_TRUE(calculated->Nullable());
    EXPECT_TRUE(calculated->VariantSelector());
    EXPECT_TRUE(calculated->CfgChngDirt());
    EXPECT_EQ(calculated->IDRefLookup(), nullptr);

    const TXMLReferenceObjectField* followed = Field(factory, "Followed");
    // With none of the flags set, a field is neither calculated nor nullable nor read-only.
    EXPECT_FALSE(followed->IsCalculated());
    EXPECT_FALSE(followed->Nullable());
    EXPECT_FALSE(followed->ReadOnly());
    const TXMLReferenceObjectOverride* override = followed->ObjOverride();
    ASSERT_NE(override, nullptr);
    // The table is given as a path from the root, the fields as plain IDs. The definition hands
    // all of them out as texts.
    EXPECT_EQ(override->TableRef(), "/SystemNetworks/NetworkList");
    EXPECT_EQ(override->RecordIDField(), "NetworkID");
    EXPECT_EQ(override->SelectorIDField(), "RadioNetworkID");
    EXPECT_EQ(override->SelectionID(), "SystemAddress");
    EXPECT_EQ(override->OverrideOnFieldID(), "OwnAddress");
    EXPECT_TRUE(override->OverrideInvert());
}

TEST_F(ObjectDefinitions, ShippedDocumentDeclaresGlobalConfigAndTheD8MType) {
    // Replaces the fixture document that SetUp loaded; from here on FRoot stands for the shipped
    // definitions.
    Load(QStringLiteral(TESSORA_DATA "/TessoraO.XML"));
    TXMLReferenceBaseObject* global =
        FRoot->FindOrCreateByPath<TXMLReferenceBaseObject>("GlobalConfig", true);
    ASSERT_NE(global, nullptr);
    ASSERT_NE(global->Fields(), nullptr);
    const TXMLReferenceObjectField* country = Field(global, "CountryCodeDefault");
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(country->TypeName(), "TFieldString");
    EXPECT_EQ(country->XMLDBTag(), "CountryCodeDefault");

    const TXMLReferenceBaseObject* networks = Child(global, "SystemNetworks");
    ASSERT_NE(networks, nullptr);
    EXPECT_EQ(networks->ClassName(), "TXMLReferenceObjectGroup");
    EXPECT_EQ(networks->TypeName(), "TNetworkGroup");
    EXPECT_EQ(networks->XMLDBTag(), "SystemNetworks");
    // Done without the Child helper, which takes a pointer to a non-const owner, while networks is
    // const.
    const auto* list = dynamic_cast<const TXMLReferenceObjectObjectList*>(
        TXMLReferenceBase::FindByID(networks->ChildObjects(), "NetworkList", 0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->TypeName(), "TNetworkList");
    EXPECT_GT(list->MaxItems(), 0);
    EXPECT_FALSE(list->IsRecord());
    EXPECT_FALSE(list->XMLDBTag().isEmpty());
    TXMLReferenceObjectClassDef* network = list->ClassDef();
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->TypeName(), "TNetwork");
    EXPECT_TRUE(network->IsRecord());
    EXPECT_FALSE(network->XMLDBTag().isEmpty());

    struct Expected {
        const char* id;
        const char* type;
    };
    // The fields that must exist in a network, with their types. Further fields in the document
    // are not an error.
    const Expected networkFields[] = {
        {"NetworkName", "TFieldString"},
        {"NetworkType", "TFieldInteger"},
        {"NetworkID", "TFieldID"},
        {"default", "TFieldBoolean"},
        {"NetworkAddress", "TFieldIPAddress"},
        {"NetworkAddressMask", "TFieldIPAddressMask"},
        {"SystemAddress", "TFieldInteger"},
        {"Locale", "TFieldString"},
        {"TxAckCount", "TFieldInteger"},
        {"TxAckTimeout", "TFieldInteger"},
        {"TxUnAckCount", "TFieldInteger"},
        {"ZEPMRFBand", "TFieldEnumVariant"},
        {"ZEPPreamble", "TFieldInteger"},
        {"ZEPMEncMode", "TFieldEnum"},
        {"ZEPMEncKey", "TFieldString"},
    };
    const Expected d8mFields[] = {
        {"ID_ProductName", "TFieldString"},      {"IDRadioType", "TFieldString"},
        {"ID_Locale", "TFieldString"},           {"RadioNetworkType", "TFieldInteger"},
        {"RadioNetworkID", "TFieldIDReference"}, {"RadioTxAckCount", "TFieldInteger"},
        {"RadioTxAckTimeout", "TFieldInteger"},  {"RadioTxUnAckCount", "TFieldInteger"},
    };
    TXMLReferenceBaseObject* d8m =
        FRoot->FindOrCreateByPath<TXMLReferenceBaseObject>("ConfigTypes/ConfigType[@ID=\"D8M\"]", true);
    ASSERT_NE(d8m, nullptr);
    ASSERT_NE(d8m->Fields(), nullptr);
    // Spans let two tables of different length go through the same loop.
    const std::pair<TXMLReferenceBaseObject*, std::span<const Expected>> owners[] = {{network, networkFields},
                                                                                     {d8m, d8mFields}};
    for (const auto& [owner, expected] : owners) {
        for (const Expected& e : expected) {
            const TXMLReferenceObjectField* field = Field(owner, QString::fromLatin1(e.id));
            // Ends the test at the first missing field, since the checks below use the pointer.
            // The ID in the message tells which one it was.
            ASSERT_NE(field, nullptr) << e.id;
            EXPECT_EQ(field->TypeName(), QString::fromLatin1(e.type)) << e.id;
            EXPECT_FALSE(field->XMLDBTag().isEmpty()) << e.id;
        }
    }
}
