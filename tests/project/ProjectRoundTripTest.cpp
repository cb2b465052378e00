// A project built through the model's own creation paths from the shipped definitions, with a unit of
// every type the unit type dialog offers, an item in every list (added the way its window adds one) and a
// value other than the default (or at the field's edge) in every field that takes one: saved, plain or
// password-protected, and opened again, no stored value is refused, every value comes back, and opening and
// closing it again leaves the file byte for byte as it was.
#include "ProjectFixtures.h"
#include "UnitTestSupport.h"

#include "definitions/QueryNetworkFunctions.h"
#include "definitions/QueryView.h"
#include "definitions/XMLReferenceQuery.h"
#include "foundation/Exceptions.h"
#include "foundation/IniUnit.h"
#include "foundation/TranslatorObject.h"
#include "mappings/Mapping2Common.h"
#include "mappings/Mapping2Object.h"
#include "mappings/Mappings2Object.h"
#include "mappings/ModbusTCPObject.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/BooleanField.h"
#include "objectmodel/ConfigObjects.h"
#include "objectmodel/DateField.h"
#include "objectmodel/EnumFields.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/MACAddressField.h"
#include "objectmodel/TextFields.h"
#include "project/ConnectionHistoryObject.h"
#include "project/IOAnalogueObject.h"
#include "project/IOObject.h"
#include "project/IOsObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/SensitivityBlockObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/UpdateFailureObject.h"
#include "project/UpgradeController.h"
#include "project/UserIOsInfo.h"
#include "project/VTQDeviceDescriptionObject.h"

#include <QCoreApplication>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace {

using TObjectVisit = std::function<void(TObjectBase& object, const QString& path)>;

// A part that files of the running version no longer hold (the older versions' lists).
bool OutsideTheFilesVersion(TObjectBase& object) {
    return (!object.DBVersionFrom().isEmpty() || !object.DBVersionBefore().isEmpty()) &&
           !object.InDatabaseVersion();
}

// The parts of a unit that are not among its children.
QList<TObjectBase*> PartsOutsideTheChildren(TObjectBase& object) {
    QList<TObjectBase*> parts;
    if (auto* unit = dynamic_cast<TUnitBase*>(&object))
        for (TObjectBase* part : {static_cast<TObjectBase*>(unit->ExpansionModules()),
                                  static_cast<TObjectBase*>(unit->ConnectionHistory())})
            if (part)
                parts.append(part);
    return parts;
}

// The object, then its children and other parts, then its items, each with its path of names (class names
// for parts without one) and item indexes; parts outside the file's version are left out.
void WalkObjects(TObjectBase& object, const QString& path, const TObjectVisit& visit) {
    visit(object, path);
    QList<TObjectBase*> parts;
    if (TChildObjects* children = object.Children())
        for (TObject* child : *children)
            if (TObjectBase* base = AsObjectBase(child); base && !OutsideTheFilesVersion(*base))
                parts.append(base);
    parts.append(PartsOutsideTheChildren(object));
    for (TObjectBase* part : parts)
        WalkObjects(*part, path + u'/' + (part->Name().isEmpty() ? part->ClassName() : part->Name()), visit);
    // Count may answer for something else than the items (the I/O list's points, say).
    if (auto* list = dynamic_cast<TObjectListBase*>(&object))
        for (int i = 0; i < list->Items().Count(); ++i)
            if (TObjectBase* item = AsObjectBase(list->GetItem(i)))
                WalkObjects(*item, path + u'[' + QString::number(i) + u']', visit);
}

// The fields the object keeps in the project file.
QList<TFieldDynamic*> StoredFields(TObjectBase& object) {
    QList<TFieldDynamic*> fields;
    TFieldListDynamic* list = object.FieldList();
    for (int i = 0; list && i < list->Count(); ++i) {
        TFieldDynamic* field = list->GetField(i);
        if (field && field->IsInXMLDB() &&
            (!field->XMLDBTag().isEmpty() || !field->XMLDBAttrib().isEmpty()) && field->InDatabaseVersion())
            fields.append(field);
    }
    return fields;
}

// Every stored field's value text by its path. A module password reaches only an encrypted file.
QMap<QString, QString> StoredValues(TProject& project) {
    const bool encrypted = project.GetXMLProject()->GetEncryptionMode() != 0;
    QMap<QString, QString> values;
    WalkObjects(project, project.Name(), [&](TObjectBase& object, const QString& path) {
        for (TFieldDynamic* field : StoredFields(object))
            if (encrypted || !dynamic_cast<TFieldModulePassword*>(field))
                values.insert(path + u'.' + field->FieldName(), field->GetValueStr());
    });
    return values;
}

// Identifiers, references and calculations follow other objects, and a variant selector (the unit's radio
// type) follows the unit type and country; the user gives no value to them.
bool TakesAGivenValue(TFieldDynamic& field) {
    if (field.Calculated() || field.ReadOnly() || field.LookupManager() || field.VariantSelector())
        return false;
    return !dynamic_cast<TFieldIntegerID*>(&field) && !dynamic_cast<TFieldIPAddressID*>(&field) &&
           !dynamic_cast<TFieldID*>(&field) && !dynamic_cast<TFieldIDReference*>(&field) &&
           !dynamic_cast<TFieldComputedString*>(&field);
}

// Which values the fields are given: others than their defaults, or each field's lowest or highest (the
// longest text).
enum class TGivenValues { Other, Lowest, Highest };

// A text of the field's shortest or longest length (a long one where the length has no limit).
Variant EdgeText(const TTextLengthRange& length, bool shortest) {
    const int count = shortest                                     ? std::max(length.Min, 0)
                      : length.Max > 0 && length.Max >= length.Min ? length.Max
                                                                   : 1000;
    return Variant(QString::fromUtf8("Long t\u00EBxt\u03A9 ").repeated(count / 10 + 1).left(count));
}

// The field's lowest and highest value, where it has them.
QList<Variant> EdgeValues(TFieldDynamic& field, TGivenValues given) {
    const bool lowest = given == TGivenValues::Lowest;
    if (auto* integer = dynamic_cast<TFieldInteger*>(&field))
        return {Variant(lowest ? integer->Minimum() : integer->Maximum())};
    if (dynamic_cast<TFieldByte*>(&field))
        return {Variant(lowest ? 0 : 255)};
    if (auto* number = AsFieldFloat(&field))
        return {lowest ? number->GetMinVariant() : number->GetMaxVariant()};
    if (AsFieldIPAddress(&field))
        return {Variant(lowest ? QStringLiteral("0.0.0.0") : QStringLiteral("255.255.255.255"))};
    if (AsFieldMACAddress(&field))
        return {Variant(lowest ? QStringLiteral("00:00:00:00:00:00") : QStringLiteral("FF:FF:FF:FF:FF:FF"))};
    if (auto* text = AsFieldString(&field))
        return {EdgeText(text->LengthRange(), lowest)};
    if (auto* text = dynamic_cast<TFieldAnsiString*>(&field))
        return {EdgeText(text->LengthRange(), lowest)};
    return {};
}

// Values to try, in order, for a field of the kind: the first that the field takes and that differs from
// its value is set. The edges come first where they are asked for.
QList<Variant> CandidateValues(TFieldDynamic& field, TGivenValues given) {
    QList<Variant> values = given == TGivenValues::Other ? QList<Variant>() : EdgeValues(field, given);
    if (auto* boolean = AsFieldBoolean(&field))
        return values << Variant(!boolean->GetAsBoolean());
    if (auto* integer = dynamic_cast<TFieldInteger*>(&field)) {
        const std::int64_t low = integer->Minimum();
        const std::int64_t high = integer->Maximum();
        const std::int64_t standard = integer->Default();
        for (const std::int64_t value : {standard + 1, standard - 1, high, low, low + (high - low) / 2})
            if (value >= INT32_MIN && value <= INT32_MAX)
                values.append(Variant(int(value)));
        return values;
    }
    if (auto* byte = dynamic_cast<TFieldByte*>(&field))
        return values << Variant(int(byte->GetAsByte()) + 1) << Variant(int(byte->GetAsByte()) - 1);
    if (auto* number = AsFieldFloat(&field)) {
        const double low = number->GetMinVariant().ToDouble();
        const double high = number->GetMaxVariant().ToDouble();
        const double standard = number->GetDefaultVariant().ToDouble();
        return values << Variant(standard + 0.25) << Variant(standard - 0.25) << Variant(high) << Variant(low)
                      << Variant(low + (high - low) / 2);
    }
    if (dynamic_cast<TFieldIPAddressMask*>(&field))
        return values << Variant(QStringLiteral("255.255.0.0")) << Variant(QStringLiteral("255.255.255.0"));
    if (AsFieldIPAddress(&field))
        return values << Variant(QStringLiteral("10.20.30.40")) << Variant(QStringLiteral("10.20.30.41"));
    if (AsFieldMACAddress(&field))
        return values << Variant(QStringLiteral("00:11:22:33:44:55"));
    if (AsFieldString(&field) || dynamic_cast<TFieldAnsiString*>(&field))
        return values << Variant(QStringLiteral("Given ") + field.FieldName().left(8))
                      << Variant(QStringLiteral("G"));
    return values;
}

// Sets the first candidate value that the field takes through the object's own value path; whether one
// was set.
bool GiveOtherValue(TObjectBase& object, TFieldDynamic& field, TGivenValues given) {
    for (const Variant& value : CandidateValues(field, given)) {
        QString message;
        if (!field.Validate(value, QString(), message) || field.ValueDiffers(value) == 0)
            continue;
        try {
            TFieldValueArray values;
            AddFieldValue(values, field.FieldName(), value, QString());
            object.SetFieldValues(nullptr, values);
            return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

// Fields whose windows set them through a path of their own rather than the object's field values; sets
// the field that way and says whether it is one of them. A point's name is given as "IO Edit" gives it,
// through the I/O list, which keeps the user I/O names table in step; the table's entries follow those
// names; an expansion module's values are the "Serial Expansion Unit" dialog's, given when it was added,
// and so is a mapping's destination interface the "Mapping" dialog's.
bool GivenThroughItsOwnPath(TObjectBase& object, TFieldDynamic& field) {
    if (TIO* point = AsIO(&object); point && &field == point->IONameUser()) {
        if (TIOs* list = AsIOs(point->Parent()))
            list->SetRegisterName(point->GetRegister(), QStringLiteral("Given ") + point->GetDefaultName());
        return true;
    }
    // A mapping's destination interface is the dialog's choice with its destination unit.
    if (dynamic_cast<TMapping2*>(&object) && field.FieldName() == QLatin1String("DestinationIPDeviceID"))
        return true;
    return AsUserIOInfo(&object) || AsVTQDeviceDescription(&object);
}

// The unit the object lies in; nil outside one.
TUnitBase* UnitOf(TObjectBasic* object) {
    for (; object; object = AsObjectBasic(object->Parent()))
        if (auto* unit = dynamic_cast<TUnitBase*>(object))
            return unit;
    return nullptr;
}

// The "Mapping" dialog's destination: another unit of the project, by its Ethernet interface.
TIPDeviceDestination OtherUnitDestination(TObjectBasic& list) {
    TUnitBase* unit = UnitOf(&list);
    TUnits* units = unit ? unit->OwnerUnits() : nullptr;
    TUnitBase* other =
        units && units->Count() > 1 ? units->GetUnit(units->GetUnit(0) == unit ? 1 : 0) : nullptr;
    TNetworkDevice* device = other ? other->Interfaces()->FindDeviceByID(QStringLiteral("eth0")) : nullptr;
    if (!device)
        throw std::runtime_error("no other unit with an Ethernet interface");
    return {other->GetCaption(), device->GetIPAddress(), device->Name()};
}

// A Gather/Scatter mapping of two pairs, as the "Mapping" dialog adds it: its other 30 pairs unused.
void AddTwoPairGatherScatter(TMappingsGatherScatterMesh& list) {
    TIORegs pairs(2);
    pairs[0].Local.Value = 30001;
    pairs[0].Remote.Value = 40001;
    pairs[1].Local.Value = 30002;
    pairs[1].Remote.Value = 40002;
    list.AddMapping(nullptr, false, true, OtherUnitDestination(list), 0, 0, pairs,
                    QStringLiteral("Two pairs"), 1, false, false, 0, 600, false);
}

class ProjectRoundTrip : public ProjectTest {
protected:
    ProjectRoundTrip() { LoadCountryAndUnitTypeTables(); }
    ~ProjectRoundTrip() override {
        FQueries.clear();
        CountryTable().clear();
        UnitTypeTable().clear();
    }

    // A new project with the program's persistent queries, which adding a unit asks.
    std::unique_ptr<TProject> NewProjectWithQueries() {
        std::unique_ptr<TProject> project = NewProject(QStringLiteral("RoundTrip"));
        auto* list = FViews.Definitions()->FindOrCreateByPath<TXMLReferenceQueryList>(
            QStringLiteral(R"(Views[@ID="Global"]/ProjectViews/ObjQueries[@ID="Persistent"])"), true);
        FQueries = AttachDefinitionQueries(project.get(), list);
        return project;
    }
    static QByteArray ShippedSettings() {
        QFile file(QStringLiteral(TESSORA_DATA "/Tessora.INI"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The unit types the unit type dialog offers (the settings' module types, the broadcast group among
    // them) and those of the shipped table, each once.
    static QStringList UnitTypes() {
        QStringList types;
        if (const TTessoraINI* settings = TessoraINI())
            for (const TTranslator::TEntry& entry : settings->ModuleTypes().Entries())
                types.append(entry.Code);
        for (const TStringArray& row : UnitTypeTable())
            if (row.size() > 1 && !types.contains(row.at(1)))
                types.append(row.at(1));
        return types;
    }
    // One new item in every list, the way its window adds one: the lists of the table below through their
    // own paths, in its order, the others (but lists whose items the unit type fixes) through the edit
    // form's Apply on a new item. A list that refuses fails the test; the classes of the items.
    static QSet<QString> AddAnItemToEveryList(TProject& project) {
        QList<std::pair<TObjectListBase*, QString>> lists;
        WalkObjects(project, project.Name(), [&](TObjectBase& object, const QString& path) {
            auto* list = dynamic_cast<TObjectListBase*>(&object);
            if (list && !list->FixedItems() && !ListsOfOtherLists().contains(list->ClassName()))
                lists.append({list, path});
        });
        QSet<QString> added;
        const auto add = [&](TObjectListBase& list, const QString& path, const TListAdd& addItem) {
            try {
                const int before = list.Count();
                addItem(list);
                EXPECT_GT(list.Count(), before) << path.toStdString();
                if (list.Count() > before)
                    added.insert(list.GetItem(list.Count() - 1)->ClassName());
            } catch (const std::exception& e) {
                ADD_FAILURE() << path.toStdString() << ": " << ExceptionMessage(e).toStdString();
            }
        };
        for (const auto& [listClass, addItem] : OwnAdds())
            for (const auto& [list, path] : lists)
                if (addItem && list->ClassName() == QLatin1String(listClass))
                    add(*list, path, addItem);
        const TListAdd generic = [](TObjectListBase& list) { list.AddItemWithValues(nullptr, {}, true); };
        for (const auto& [list, path] : lists)
            if (!HasOwnAdd(*list))
                add(*list, path, generic);
        return added;
    }
    using TListAdd = std::function<void(TObjectListBase& list)>;
    // The lists whose windows add through a path of their own, in the order they are added to.
    static const std::vector<std::pair<const char*, TListAdd>>& OwnAdds() {
        static const std::vector<std::pair<const char*, TListAdd>> adds = {
            // Units come from the unit type dialog's path (AddNewUnit), before this.
            {"TUnits", nullptr},
            // "Serial Expansion Unit": a module of each type, named and numbered other than by default.
            {"TVTQDeviceDescriptionList",
             [](TObjectListBase& list) {
                 auto& modules = dynamic_cast<TVTQDeviceDescriptionList&>(list);
                 for (std::int32_t type = 1; type < VTQTypeCount; ++type)
                     modules.AddDescription(QStringLiteral("Module") + QString::number(type), 20 + type, type,
                                            nullptr);
             }},
            // "Mapping", each kind to the other unit.
            {"TMappingsBlockWriteMesh",
             [](TObjectListBase& list) {
                 dynamic_cast<TMappingsBlockWriteMesh&>(list).AddMapping(
                     nullptr, false, true, OtherUnitDestination(list), 0, 0, 2, 40001, 30001,
                     QStringLiteral("Block write"), 1, false, true, 0, 600, true);
             }},
            {"TMappingsBlockReadMesh",
             [](TObjectListBase& list) {
                 dynamic_cast<TMappingsBlockReadMesh&>(list).AddMapping(
                     nullptr, false, true, OtherUnitDestination(list), 0, 0, 2, 30001, 40001,
                     QStringLiteral("Block read"), 5, 0, 600);
             }},
            {"TMappingsGatherScatterMesh",
             [](TObjectListBase& list) {
                 AddTwoPairGatherScatter(dynamic_cast<TMappingsGatherScatterMesh&>(list));
             }},
            // The Modbus mapping dialog (the client's and each serial port's).
            {"TModbusTCPMappingsD8",
             [](TObjectListBase& list) {
                 dynamic_cast<TModbusTCPMappings&>(list).AddMapping(nullptr, TModbusMappingValues{});
             }},
            {"TModbusRTUMappings2D8",
             [](TObjectListBase& list) {
                 dynamic_cast<TModbusRTUMappings2&>(list).AddRTUMapping(nullptr, TModbusMappingValues{});
             }},
            // "Sensitivity Block" and "Fail Safe Block".
            {"TSensitivityBlocks",
             [](TObjectListBase& list) {
                 dynamic_cast<TSensitivityBlocks&>(list).AddBlockAndSave(nullptr, 30013, 2, 2.5);
             }},
            {"TUpdateFailures",
             [](TObjectListBase& list) {
                 dynamic_cast<TUpdateFailures&>(list).AddFailure(nullptr, 40001, 1, 30, 12, 8, false, true);
             }},
            // The user I/O names editor: a name for the first register of the last expansion module.
            {"TUserIOsInfo",
             [](TObjectListBase& list) {
                 TIOs* points = dynamic_cast<TUserIOsInfo&>(list).Owner();
                 TVTQDeviceDescriptionList* modules = points ? points->GetExpansionModules() : nullptr;
                 ASSERT_TRUE(modules && modules->Count() > 0);
                 const TVTQDeviceDescription* module = modules->DescriptionAt(modules->Count() - 1);
                 const TIORegisterDescriptionArray registers = module->GetRegisterDescriptions(nullptr);
                 ASSERT_FALSE(registers.isEmpty());
                 points->SetRegisterName(registers.first().Register, QStringLiteral("Named register"));
             }},
        };
        return adds;
    }
    static bool HasOwnAdd(const TObjectListBase& list) {
        return std::any_of(OwnAdds().cbegin(), OwnAdds().cend(),
                           [&](const auto& add) { return list.ClassName() == QLatin1String(add.first); });
    }
    // Lists that hold lists as their children and take no items of their own.
    static QStringList ListsOfOtherLists() {
        return {QStringLiteral("TProject"), QStringLiteral("TNetworkGroup"),
                // The lists of the mapping kinds.
                QStringLiteral("TMappingsD8M")};
    }
    // Lists no window of the unit type shows, by unit type and path below the unit: a commit resets the
    // part they lie in to its defaults, as its selector does not hold.
    static QStringList ListsOutOfEffect() {
        // The mesh radio of a unit without a radio.
        return {QStringLiteral("Z8UZ/MeshRadio/NeighbourRSSI")};
    }
    // The lists that hold no item, but those that hold only lists and those out of effect, which must be
    // out of effect indeed.
    static QStringList EmptyLists(TProject& project) {
        QStringList empty;
        QMap<QString, QString> unitTypes;
        WalkObjects(project, project.Name(), [&](TObjectBase& object, const QString& path) {
            if (auto* unit = dynamic_cast<TUnitBase*>(&object))
                unitTypes.insert(path + u'/', unit->TypeName());
            auto* list = dynamic_cast<TObjectListBase*>(&object);
            if (!list || ListsOfOtherLists().contains(list->ClassName()))
                return;
            QString below = path;
            for (auto unit = unitTypes.cbegin(); unit != unitTypes.cend(); ++unit)
                if (path.startsWith(unit.key()))
                    below = unit.value() + u'/' + path.mid(unit.key().size());
            if (ListsOutOfEffect().contains(below))
                EXPECT_FALSE(list->IsSelected()) << below.toStdString();
            else if (list->Count() == 0)
                empty.append(path + u' ' + list->ClassName());
        });
        return empty;
    }
    // A value other than its own (or at the field's edge) in every field that takes one; the fields that
    // took none.
    static QStringList GiveEveryFieldAnotherValue(TProject& project, TGivenValues given) {
        QStringList kept;
        WalkObjects(project, project.Name(), [&](TObjectBase& object, const QString& path) {
            for (TFieldDynamic* field : StoredFields(object)) {
                try {
                    if (TakesAGivenValue(*field) && !GivenThroughItsOwnPath(object, *field) &&
                        !GiveOtherValue(object, *field, given))
                        kept.append(path + u'.' + field->FieldName());
                } catch (const std::exception& e) {
                    kept.append(path + u'.' + field->FieldName() + ": " + ExceptionMessage(e));
                }
            }
        });
        return kept;
    }
    // One more such mapping in each unit, after the values are given, so that its unused pairs stay so.
    static void AddGatherScatterMappings(TProject& project) {
        TUnits* units = project.Units();
        for (int i = 0; i < units->Count(); ++i)
            if (TMappings2* mappings = units->GetUnit(i)->Mappings();
                mappings && mappings->GatherScatterMeshList())
                AddTwoPairGatherScatter(*mappings->GatherScatterMeshList());
    }
    // Opens the file as the shell does (with the password where the file asks for it), adding the stored
    // values the opening refused.
    void OpenCollecting(const QString& path, const QString& password, QStringList& refused) {
        if (!password.isEmpty())
            FUi.QueuePassword(true, password);
        TRefusedStoredValues values;
        FProject = OpenProject(path);
        const auto upgrade = TUpgradeController::Build<TUpgradeProjectCntrlr>(nullptr, FProject.get());
        EXPECT_TRUE(upgrade->Execute());
        for (const TRefusedStoredValue& value : values.Values())
            refused.append(value.Field + ": '" + value.StoredText + u'\'');
    }
    void CloseProject() {
        FQueries.clear();
        FProject.reset();
        QCoreApplication::processEvents();
    }
    // The project's data as the program reads it: the file itself, or the decrypted data of a
    // password-protected one.
    QByteArray DataOf(const QString& path, const QString& password) {
        if (password.isEmpty())
            return FileBytes(path);
        FUi.QueuePassword(true, password);
        const std::unique_ptr<TProject> project = OpenProject(path);
        return project->GetXMLProject()->PlainDataNode.Xml().toUtf8();
    }

    // Builds the project (a unit of each type, an item in every list, the values given), sets the
    // password as the project page does, saves, then opens and closes it twice, then saves it again as
    // read.
    void CheckRoundTrip(TGivenValues given, const QString& password = {}) {
        FProject = NewProjectWithQueries();
        const QString path = FProject->GetFileName();
        ASSERT_FALSE(UnitTypes().isEmpty());
        for (const QString& type : UnitTypes())
            ASSERT_NE(FProject->Units()->AddNewUnit(type), nullptr) << type.toStdString();
        EXPECT_TRUE(UnitTypes().contains(QStringLiteral("D8B")));
        const QSet<QString> added = AddAnItemToEveryList(*FProject);
        for (const char* kind :
             {"TMappingBlockWriteMesh", "TMappingBlockReadMesh", "TMappingGatherScatterMesh",
              "TSensitivityBlock", "TInterfaceRouteEntry", "TUpdateFailure", "TNetwork",
              "TDNP3AnalogInputCfg", "TVTQDeviceDescription", "TUserIOInfo"})
            EXPECT_TRUE(added.contains(QLatin1String(kind))) << kind;
        EXPECT_EQ(EmptyLists(*FProject), QStringList()) << "every list holds an item";
        const QStringList kept = GiveEveryFieldAnotherValue(*FProject, given);
        AddGatherScatterMappings(*FProject);
        if (!password.isEmpty()) {
            FProject->GetXMLProject()->SetPassword(password);
            FProject->Units()->SaveToXML(true, false);
        }
        FProject->SaveToXML(true, true);
        FProject->GetXMLProject()->Save();
        FProject->WaitForSave();
        const QMap<QString, QString> written = StoredValues(*FProject);
        CloseProject();
        const QByteArray saved = FileBytes(path);
        EXPECT_EQ(FileText(path).contains(QStringLiteral("<DBE>")), !password.isEmpty())
            << "a password encrypts the data";
        const QByteArray savedData = DataOf(path, password);

        QStringList refused;
        OpenCollecting(path, password, refused);
        EXPECT_EQ(refused, QStringList()) << "no value the program wrote is refused";
        EXPECT_EQ(Differences(written, StoredValues(*FProject)), QStringList()) << "of " << written.size();
        EXPECT_EQ(EmptyLists(*FProject), QStringList()) << "every list holds its item again";

        CloseProject();
        EXPECT_EQ(FileBytes(path), saved) << "an opening and closing writes nothing";

        OpenCollecting(path, password, refused);
        CloseProject();
        EXPECT_EQ(DataOf(path, password), savedData) << "the same data after a further opening and closing";
        EXPECT_EQ(FileBytes(path), saved) << "byte for byte after a further opening and closing";
        EXPECT_EQ(kept, QStringList()) << "every field takes a given value";

        OpenCollecting(path, password, refused);
        FProject->SaveToXML(true, true);
        FProject->GetXMLProject()->Save();
        CloseProject();
        OpenCollecting(path, password, refused);
        EXPECT_EQ(refused, QStringList()) << "saved again as read";
        EXPECT_EQ(Differences(written, StoredValues(*FProject)), QStringList()) << "saved again as read";
        CloseProject();
    }
    // The values that differ, were lost or were added, each with both texts.
    static QStringList Differences(const QMap<QString, QString>& written,
                                   const QMap<QString, QString>& read) {
        QStringList differing;
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            if (read.value(it.key(), QStringLiteral("<none>")) != it.value())
                differing.append(it.key() + ": '" + it.value() + "' -> '" + read.value(it.key(), "<none>") +
                                 "'");
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            if (!written.contains(it.key()))
                differing.append(it.key() + ": <none> -> '" + it.value() + "'");
        return differing;
    }

    TSettingsFile FSettings{ShippedSettings()};
    std::unique_ptr<TProject> FProject;
    std::vector<std::unique_ptr<TQueryViewBase>> FQueries;
};

} // namespace

TEST_F(ProjectRoundTrip, EveryClassAndFieldKindOfTheShippedDefinitionsReadsBackWhatItWrote) {
    CheckRoundTrip(TGivenValues::Other);
}

// The password the project page sets: the data section is encrypted.
TEST_F(ProjectRoundTrip, APasswordProtectedProjectReadsBackWhatItWroteWithItsPassword) {
    CheckRoundTrip(TGivenValues::Other, QStringLiteral("Round trip 1"));
}

// Each field at its lowest, then at its highest value and longest text.
TEST_F(ProjectRoundTrip, EveryFieldAtItsEdgesReadsBackUnrefused) {
    CheckRoundTrip(TGivenValues::Lowest);
    CloseProject();
    CheckRoundTrip(TGivenValues::Highest, QStringLiteral("Round trip 2"));
}

// The engineering range has no limit of its own: its largest and lowest numbers are written so that they
// read back.
TEST_F(ProjectRoundTrip, AnEngineeringRangeAtTheLargestNumbersReadsBackUnrefused) {
    FProject = NewProjectWithQueries();
    const QString path = FProject->GetFileName();
    TUnitBase* unit = FProject->Units()->AddNewUnit(UnitTypes().first());
    ASSERT_NE(unit, nullptr);
    TIOAnalogue* point = nullptr;
    for (int i = 0; !point && i < unit->IOs()->Count(); ++i)
        point = AsIOAnalogue(unit->IOs()->GetItem(i));
    ASSERT_NE(point, nullptr);
    point->SetEngLow(std::numeric_limits<double>::lowest());
    point->SetEngHigh(std::numeric_limits<double>::max());
    FProject->SaveToXML(true, true);
    FProject->GetXMLProject()->Save();
    const QMap<QString, QString> written = StoredValues(*FProject);
    CloseProject();

    QStringList refused;
    OpenCollecting(path, {}, refused);
    EXPECT_EQ(refused, QStringList());
    EXPECT_EQ(StoredValues(*FProject), written);
}
