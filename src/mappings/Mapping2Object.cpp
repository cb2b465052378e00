#include "Mapping2Object.h"

T_DEFINE_OBJECT_CLASS(TMappings2, TObjectListBase)

void TMappings2::CreateForUnit(TObject* unit) {
    CreateWithParent(unit);
    SetName(QStringLiteral("Mappings2"));
}

bool TMappings2::ResolveFromUnitDevices(bool) {
    return false;
}

bool TMappings2::ResolveFromProjectDevices(bool) {
    return false;
}

void TMappings2::TranslateAfterResolve() {}

int TMappings2::CheckDestinations(TObject*) {
    return 1;
}

void TMappings2::AddRegisterUses() {}
void TMappings2::RemoveRegisterUses() {}
void TMappings2::AddNavigatorNodes(QObject*, TProjectNavigator&, TTreeNode*) {}

TXmlNode TMappings2::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool,
                                     const TXMLConfigFormat& format) {
    if (!document || !parentNode || !HasCfgDescription() || !DecideCfgWrite(document, parentNode, format))
        return {};
    return ProvideCfgNode(document, parentNode);
}

void TMappings2::ReadCfgContent(TXMLBase*, const TXmlNode&, bool, const TXMLConfigFormat&) {}

TMappingCounts TMappings2::GetCounts() {
    return {};
}

void TMappings2::HandleNotification(const TViewNotification& record, TObject* except) {
    if (record.Kind == vnIODescriptionChanged)
        NotifyRecord(record, except);
}

TMappings2* AsMappings2(TObject* object) {
    return dynamic_cast<TMappings2*>(object);
}
