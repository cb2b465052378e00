// The neighbour RSSI table of a radio, TNeighbourRSSITable.
#pragma once

#include "objectmodel/BaseObject.h"

// A list whose items come from the definitions. Adding an item either way switches the parent's option
// "NeighbourRSSIEnable" on.
class TNeighbourRSSITable : public TObjectListBase {
    T_DECLARE_CLASS(TNeighbourRSSITable)
public:
    // Adds without marking the project modified; marks it afterwards when asked.
    TObject* AddObject(std::unique_ptr<TObject> object, bool markModified) override;
    void MakeValuesUnique(TObjectBase* item) override;
    // Sets "../NeighbourRSSIEnable" true, saves it without marking and tells its views (1101, the table as
    // sender); nothing without that field.
    void EnableOption();
};

TNeighbourRSSITable* AsNeighbourRSSITable(TObject* object);
