#include "UnitsObject.h"

#include "ProjectNavigator.h"
#include "ProjectObject.h"
#include "XMLProject.h"
#include "definitions/ClassListRegisterer.h"
#include "foundation/AppStrings.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/FieldListDynamic.h"

T_DEFINE_OBJECT_CLASS(TUnits, TObjectListBase)

namespace {

std::unique_ptr<TFieldIPAddress> DefaultNetworkField(TFieldListDynamic* list, const QString& name,
                                                     const char* address) {
    auto field = TFieldDynamic::BuildNamed<TFieldIPAddress>(list, name);
    field->SetXMLDBTag(name);
    field->SetInCfg(false);
    field->SetDefault(ParseIPAddress(QString::fromLatin1(address)));
    field->ResetToDefault();
    return field;
}

} // namespace

std::unique_ptr<TUnits> TUnits::Create(TProject* project, const QString& name) {
    auto units = BuildWithParent<TUnits>(project);
    units->FProject = project;
    units->SetName(name);
    units->SetListFrameViewClass(FindRegisteredClass(QStringLiteral("TFrame_ViewUnitDestinationList")));
    units->CreateDefaultNetworkFields();
    return units;
}

void TUnits::CreateDefaultNetworkFields() {
    auto address = DefaultNetworkField(FieldList(), QStringLiteral("DefRadIPNetAddr"), "192.168.50.0");
    FieldList()->AddField(address, FDefRadIPNetAddr);
    auto mask = DefaultNetworkField(FieldList(), QStringLiteral("DefRadIPNetMask"), "255.255.255.0");
    FieldList()->AddField(mask, FDefRadIPNetMask);
}

TObjectBasic* TUnits::GetProject() const {
    return FProject;
}

void TUnits::AttachToDocument(TXMLProject* document) {
    if (document)
        AttachXML(document, document->UnitsNode());
}

void TUnits::LoadFromXML(bool) {
    TXMLProject* document = AsXMLProject(GetXMLDatabase());
    if (!document || !XMLNode())
        return;
    bool converted = false;
    FUnitCounter = TXMLBase::ReadText(document->ProvideIDNumbNode(XMLNode())).trimmed().toInt(&converted);
    if (!converted)
        FUnitCounter = 0;
    FieldList()->LoadFromProject(true);
}

void TUnits::SaveToXML(bool, bool writeFile) {
    TXMLProject* document = AsXMLProject(GetXMLDatabase());
    if (!document || !XMLNode())
        return;
    document->WriteText(document->ProvideIDNumbNode(XMLNode()), QString::number(FUnitCounter));
    document->SetModified();
    FieldList()->SaveToProject(false, false);
    if (writeFile)
        document->Save();
}

void TUnits::SaveToProject(bool recursive, bool markModified) {
    SaveToXML(recursive, false);
    if (markModified)
        MarkModified();
}

QObject* TUnits::CreateViewFrame(QObject* owner) {
    return CreateFrameViewOfClass(owner, FindRegisteredClass(QStringLiteral("TFrame_ViewUnits")));
}

TTreeNode* TUnits::AddUnitsNavigatorNodes(TProjectNavigator& tree, TTreeNode* node) {
    return tree.AddChildItem(node, AppStrings().Common.Units, this, QStringLiteral("TTreeViewUnitsNode"));
}

TUnits* AsUnits(TObject* object) {
    return dynamic_cast<TUnits*>(object);
}
