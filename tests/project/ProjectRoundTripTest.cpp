// A project built through the model's own creation paths from the shipped definitions, with a unit of
// every type of the unit type table, an item in every list that takes one and a value other than the
// default in every field that takes one: saved and opened again, no stored value is refused, every value
// comes back, and opening and closing it again leaves the file byte for byte as it was.
#include "ProjectFixtures.h"
#include "UnitTestSupport.h"

#include "definitions/QueryNetworkFunctions.h"
#include "definitions/QueryView.h"
#include "definitions/XMLReferenceQuery.h"
#include "foundation/Exceptions.h"
#include "mappings/Mapping2Common.h"
#include "mappings/Mappings2Object.h"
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
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "project/UpgradeController.h"
#include "project/UserIOsInfo.h"

#include <QCoreApplication>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

using TObjectVisit = std::function<void(TObjectBase& object, const QString& path)>;

// A part that files of the running version no longer hold (the older versions' lists).
bool OutsideTheFilesVersion(TObjectBase& object) {
    return (!object.DBVersionFrom().isEmpty() || !object.DBVersionBefore().isEmpty()) &&
           !object.InDatabaseVersion();
}

// The object, then its children, then its items, each with its path of names and item indexes; parts
// outside the file's version are left out.
void WalkObjects(TObjectBase& object, const QString& path, const TObjectVisit& visit) {
    visit(object, path);
    if (TChildObjects* children = object.Children())
        for (TObject* child : *children)
            if (TObjectBase* base = AsObjectBase(child); base && !OutsideTheFilesVersion(*base))
                WalkObjects(*base, path + u'/' + base->Name(), visit);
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

// Identifiers, references and calculations follow other objects; the user gives no value to them.
bool TakesAGivenValue(TFieldDynamic& field) {
    if (field.Calculated() || field.ReadOnly() || field.LookupManager())
        return false;
    return !dynamic_cast<TFieldIntegerID*>(&field) && !dynamic_cast<TFieldIPAddressID*>(&field) &&
           !dynamic_cast<TFieldID*>(&field) && !dynamic_cast<TFieldIDReference*>(&field) &&
           !dynamic_cast<TFieldComputedString*>(&field);
}

// Values to try, in order, for a field of the kind: the first that the field takes and that differs from
// its value is set.
QList<Variant> CandidateValues(TFieldDynamic& field) {
    if (auto* boolean = AsFieldBoolean(&field))
        return {Variant(!boolean->GetAsBoolean())};
    if (auto* integer = dynamic_cast<TFieldInteger*>(&field)) {
        const std::int64_t low = integer->Minimum();
        const std::int64_t high = integer->Maximum();
        const std::int64_t standard = integer->Default();
        QList<Variant> values;
        for (const std::int64_t value : {standard + 1, standard - 1, high, low, low + (high - low) / 2})
            if (value >= INT32_MIN && value <= INT32_MAX)
                values.append(Variant(int(value)));
        return values;
    }
    if (auto* byte = dynamic_cast<TFieldByte*>(&field))
        return {Variant(int(byte->GetAsByte()) + 1), Variant(int(byte->GetAsByte()) - 1)};
    if (auto* number = AsFieldFloat(&field)) {
        const double low = number->GetMinVariant().ToDouble();
        const double high = number->GetMaxVariant().ToDouble();
        const double standard = number->GetDefaultVariant().ToDouble();
        return {Variant(standard + 0.25), Variant(standard - 0.25), Variant(high), Variant(low),
                Variant(low + (high - low) / 2)};
    }
    if (dynamic_cast<TFieldIPAddressMask*>(&field))
        return {Variant(QStringLiteral("255.255.0.0")), Variant(QStringLiteral("255.255.255.0"))};
    if (AsFieldIPAddress(&field))
        return {Variant(QStringLiteral("10.20.30.40")), Variant(QStringLiteral("10.20.30.41"))};
    if (AsFieldMACAddress(&field))
        return {Variant(QStringLiteral("00:11:22:33:44:55"))};
    if (AsFieldString(&field) || dynamic_cast<TFieldAnsiString*>(&field))
        return {Variant(QStringLiteral("Given ") + field.FieldName().left(8)), Variant(QStringLiteral("G"))};
    return {};
}

// Sets the first candidate value that the field takes through the object's own value path; whether one
// was set.
bool GiveOtherValue(TObjectBase& object, TFieldDynamic& field) {
    for (const Variant& value : CandidateValues(field)) {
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

    // The unit type texts of the shipped table, each once.
    static QStringList UnitTypes() {
        QStringList types;
        for (const TStringArray& row : UnitTypeTable())
            if (row.size() > 1 && !types.contains(row.at(1)))
                types.append(row.at(1));
        return types;
    }
    // One new item in every list that takes one through the generic add; the classes of the items.
    static QSet<QString> AddAnItemToEveryList(TProject& project) {
        QList<TObjectListBase*> lists;
        WalkObjects(project, project.Name(), [&](TObjectBase& object, const QString&) {
            auto* list = dynamic_cast<TObjectListBase*>(&object);
            if (list && !dynamic_cast<TUnits*>(list) && !list->FixedItems() && !list->IsFull())
                lists.append(list);
        });
        QSet<QString> added;
        for (TObjectListBase* list : lists) {
            try {
                if (TObjectBase* item = list->AddItemWithValues(nullptr, {}, true))
                    added.insert(item->ClassName());
            } catch (const std::exception&) {
                // A list whose items need more than the generic add (the expectations below name the
                // kinds that must be there).
            }
        }
        return added;
    }
    // A value other than its own in every field that takes one; the fields that took none.
    static QStringList GiveEveryFieldAnotherValue(TProject& project) {
        QStringList kept;
        WalkObjects(project, project.Name(), [&](TObjectBase& object, const QString& path) {
            for (TFieldDynamic* field : StoredFields(object)) {
                try {
                    if (TakesAGivenValue(*field) && !GiveOtherValue(object, *field))
                        kept.append(path + u'.' + field->FieldName());
                } catch (const std::exception& e) {
                    kept.append(path + u'.' + field->FieldName() + ": " + ExceptionMessage(e));
                }
            }
        });
        return kept;
    }
    // A Gather/Scatter mapping of two pairs in each unit, as the "Mapping" dialog adds it: its other 30
    // pairs unused.
    static void AddGatherScatterMappings(TProject& project) {
        TUnits* units = project.Units();
        for (int i = 0; i < units->Count(); ++i) {
            TMappings2* mappings = units->GetUnit(i)->Mappings();
            if (!mappings || !mappings->GatherScatterMeshList())
                continue;
            TIORegs pairs(2);
            pairs[0].Local.Value = 30001;
            pairs[0].Remote.Value = 40001;
            pairs[1].Local.Value = 30002;
            pairs[1].Remote.Value = 40002;
            mappings->GatherScatterMeshList()->AddMapping(
                nullptr, false, true, {QString(), 0x7F000001, QString()}, 0, 0, pairs,
                QStringLiteral("Two pairs"), 1, false, false, 0, 600, false);
        }
    }
    // Opens the file as the shell does, adding the stored values the opening refused.
    void OpenCollecting(const QString& path, QStringList& refused) {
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

    TSettingsFile FSettings{ShippedSettings()};
    std::unique_ptr<TProject> FProject;
    std::vector<std::unique_ptr<TQueryViewBase>> FQueries;
};

} // namespace

TEST_F(ProjectRoundTrip, EveryClassAndFieldKindOfTheShippedDefinitionsReadsBackWhatItWrote) {
    FProject = NewProjectWithQueries();
    const QString path = FProject->GetFileName();
    ASSERT_FALSE(UnitTypes().isEmpty());
    for (const QString& type : UnitTypes())
        ASSERT_NE(FProject->Units()->AddNewUnit(type), nullptr) << type.toStdString();
    const QSet<QString> added = AddAnItemToEveryList(*FProject);
    for (const char* kind :
         {"TMappingBlockWriteMesh", "TMappingBlockReadMesh", "TMappingGatherScatterMesh", "TSensitivityBlock",
          "TInterfaceRouteEntry", "TUpdateFailure", "TNetwork", "TDNP3AnalogInputCfg"})
        EXPECT_TRUE(added.contains(QLatin1String(kind))) << kind;
    const QStringList kept = GiveEveryFieldAnotherValue(*FProject);
    AddGatherScatterMappings(*FProject);
    FProject->SaveToXML(true, true);
    FProject->GetXMLProject()->Save();
    FProject->WaitForSave();
    const QMap<QString, QString> written = StoredValues(*FProject);
    CloseProject();
    const QByteArray saved = FileBytes(path);

    QStringList refused;
    OpenCollecting(path, refused);
    EXPECT_EQ(refused, QStringList()) << "no value the program wrote is refused";
    const QMap<QString, QString> read = StoredValues(*FProject);
    QStringList differing;
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        if (read.value(it.key(), QStringLiteral("<none>")) != it.value())
            differing.append(it.key() + ": '" + it.value() + "' -> '" + read.value(it.key(), "<none>") + "'");
    EXPECT_EQ(differing, QStringList()) << "of " << written.size() << " values";

    CloseProject();
    EXPECT_EQ(FileBytes(path), saved) << "an opening and closing writes nothing";

    OpenCollecting(path, refused);
    CloseProject();
    EXPECT_EQ(FileBytes(path), saved) << "byte for byte after a further opening and closing";
    EXPECT_LT(kept.size(), written.size() / 4) << kept.join(u'\n').toStdString();
}
