// A unit's Modbus TCP object.
#pragma once

#include "objectmodel/BaseObject.h"

#include <memory>

class TProjectNavigator;

// The unit's Modbus server and client settings, stored under "modbus" in the project file.
class TModbusTCP : public TObjectBase {
    T_DECLARE_CLASS(TModbusTCP)
public:
    template <class T> static std::unique_ptr<T> BuildForUnit(TObject* unit) {
        auto modbus = std::make_unique<T>();
        static_cast<TModbusTCP*>(modbus.get())->CreateForUnit(unit);
        return modbus;
    }

    // The node "Modbus".
    virtual TTreeNode* AddNavigatorNode(TProjectNavigator& tree, TTreeNode* parentNode);

protected:
    virtual void CreateForUnit(TObject* unit);
};

TModbusTCP* AsModbusTCP(TObject* object);
