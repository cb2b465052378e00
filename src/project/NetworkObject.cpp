#include "NetworkObject.h"

#include "ProjectObject.h"
#include "XMLProject.h"
#include "objectmodel/IntegerFields.h"

T_DEFINE_OBJECT_CLASS(TNetworkGroup, TObjectListBase)
T_DEFINE_OBJECT_CLASS(TNetworkList, TObjectListBase)
T_DEFINE_OBJECT_CLASS(TNetwork, TObjectBase)

void TNetwork::AfterInitialise() {
    TObjectBase::AfterInitialise();
    BindFields();
}

void TNetwork::BindFields() {
    FSystemAddress = AsFieldInteger(FindField(QStringLiteral("SystemAddress")));
}

void TNetwork::SetAsDefault() {
    TXMLProject* document = AsXMLProject(GetXMLDatabase());
    if (!FSystemAddress || !document || !FSystemAddress->IsSelected())
        return;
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
