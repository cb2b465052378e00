#include "ModbusTCPObject.h"

#include "project/ProjectNavigator.h"

T_DEFINE_OBJECT_CLASS(TModbusTCP, TObjectBase)

void TModbusTCP::CreateForUnit(TObject* unit) {
    CreateWithParent(unit);
    SetName(QStringLiteral("ModbusTCP"));
    SetXMLDBTag(QStringLiteral("modbus"));
    SetFieldsAsItems(true);
}

TTreeNode* TModbusTCP::AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode) {
    return tree.AddChildItem(parentNode, QStringLiteral("Modbus"), this,
                             QStringLiteral("TTreeViewUnitModbusTCP"));
}

TModbusTCP* AsModbusTCP(TObject* object) {
    return dynamic_cast<TModbusTCP*>(object);
}
