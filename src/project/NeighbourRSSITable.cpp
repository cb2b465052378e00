/*
 * Ties the filling of the table to a switch in its parent: both overridden entry points run the
 * base class first and then EnableOption, which sets, saves and announces the switch.
 */
#include "NeighbourRSSITable.h"

#include "objectmodel/BooleanField.h"

T_DEFINE_OBJECT_CLASS(TNeighbourRSSITable, TObjectListBase)

TObject* TNeighbourRSSITable::AddObject(std::unique_ptr<TObject> object, bool markModified) {
    TObject* added = TObjectListBase::AddObject(std::move(object), false);
    EnableOption();
    // The mark is set here because the base call was told not to.
    if (markModified)
        MarkModified();
    return added;
}

void TNeighbourRSSITable::MakeValuesUnique(TObjectBase* item) {
    TObjectListBase::MakeValuesUnique(item);
    EnableOption();
}

void TNeighbourRSSITable::EnableOption() {
    TFieldBoolean* option = AsFieldBoolean(FindField(QStringLiteral("../NeighbourRSSIEnable")));
    if (!option)
        return;
    option->SetAsBoolean(true);
    option->SaveToProject(false, false);
    option->Notify(this, vnValueChanged, nullptr);
}

TNeighbourRSSITable* AsNeighbourRSSITable(TObject* object) {
    return dynamic_cast<TNeighbourRSSITable*>(object);
}
