/*
 * Guards the deletion of radio networks and makes one network's system address the project's.
 * Units are matched to a network by comparing identifier texts, and a deletion is refused while a
 * unit matches. TNetwork looks up its address field after initialisation, and SetAsDefault works
 * through that pointer.
 */
#include "NetworkObject.h"

#include "ProjectObject.h"
#include "UnitObject.h"
#include "UnitsObject.h"
#include "XMLProject.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "platform/UiServices.h"

T_DEFINE_OBJECT_CLASS(TNetworkGroup, TObjectListBase)
T_DEFINE_OBJECT_CLASS(TNetworkList, TObjectListBase)
T_DEFINE_OBJECT_CLASS(TNetwork, TObjectBase)

QStringList TNetworkList::UnitsOnNetwork(TObject* network) {
    auto* basic = AsObjectBasic(network);
    TFieldDynamic* idField = basic ? basic->FindField(QStringLiteral("NetworkID")) : nullptr;
    const TProject* project = AsProject(GetProject());
    TUnits* units = project ? project->Units() : nullptr;
    QStringList names;
    // An empty identifier ends the search, as it would otherwise match the units whose
    // RadioNetworkID is empty.
    if (!idField || !units || idField->GetValueStr().isEmpty())
        return names;
    for (int i = 0; i < units->Count(); ++i)
        if (const TUnitBase* unit = units->GetUnit(i);
            unit && unit->RadioNetworkID() == idField->GetValueStr())
            names.append(unit->GetUnitName());
    return names;
}

bool TNetworkList::DeleteWithConfirmation(TObject* view, TObject* item) {
    const QStringList users = UnitsOnNetwork(item);
    if (users.isEmpty())
        return TObjectListBase::DeleteWithConfirmation(view, item);
    auto* basic = AsObjectBasic(item);
    TFieldDynamic* name = basic ? basic->FindField(QStringLiteral("NetworkName")) : nullptr;
    // The users A and B give 'A', 'B': the join supplies the inner quotes and this line the outer
    // ones.
    const QString quoted = "'" + users.join(QStringLiteral("', '")) + "'";
    TUiServices::Instance().ShowWarning(
        "The radio network '" + (name ? name->GetValueStr() : QString()) +
        "' can not be deleted: it is used by " +
        (users.size() == 1 ? QStringLiteral("unit ") : QStringLiteral("units ")) + quoted + ".");
    return false;
}

void TNetwork::AfterInitialise() {
    TObjectBase::AfterInitialise();
    BindFields();
}

void TNetwork::BindFields() {
    // A field that is not found leaves the pointer null, and SetAsDefault then does nothing.
    FSystemAddress = AsFieldInteger(FindField(QStringLiteral("SystemAddress")));
}

void TNetwork::SetAsDefault() {
    TXMLProject* document = AsXMLProject(GetXMLDatabase());
    if (!FSystemAddress || !document || !FSystemAddress->IsSelected())
        return;
    // One value goes to both places, so document and project agree; without a project the document
    // alone changes.
    const std::int32_t value = FSystemAddress->GetAsInteger();
    document->WriteSystemAddress(value);
    if (TProject* project = AsProject(GetProject()))
        project->SetSystemAddress(value);
}

TNetworkGroup* AsNetworkGroup(TObject* object) {
    return dynamic_cast<TNetworkGroup*>(object);
}

TNetworkList* AsNetworkList(TObject* object) {
    return dynamic_cast<TNetworkList*>(object);
}

TNetwork* AsNetwork(TObject* object) {
    return dynamic_cast<TNetwork*>(object);
}
