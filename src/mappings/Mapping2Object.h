// A unit's mapping container.
#pragma once

#include "objectmodel/BaseObject.h"

#include <memory>

class TProjectNavigator;

// The numbers the unit's checks ask of its mappings.
struct TMappingCounts {
    int RS232 = 0;     // RTU mappings of the RS232 port
    int RS485 = 0;     // RTU mappings of the RS485 port
    int ModbusTCP = 0; // Modbus TCP client mappings
    int Disabled = 0;  // disabled mappings of the six mapping lists
    int LongNames = 0; // mappings whose name is longer than its limit
};

// The mapping lists of one unit. The family's container creates its lists; an operation skips every list
// that does not exist, so this container does nothing until its family gives it lists.
class TMappings2 : public TObjectListBase {
    T_DECLARE_CLASS(TMappings2)
public:
    // The container of the unit, named "Mappings2".
    template <class T = TMappings2> static std::unique_ptr<T> Build(TObject* unit) {
        auto mappings = std::make_unique<T>();
        static_cast<TMappings2*>(mappings.get())->CreateForUnit(unit);
        return mappings;
    }

    // ---- virtual operations introduced here ----
    // Resolve unreferenced destinations against the unit's own interfaces or those of every unit of the
    // project; whether a list was processed. With notify the document is marked modified.
    virtual bool ResolveFromUnitDevices(bool notify);
    virtual bool ResolveFromProjectDevices(bool notify);
    virtual void TranslateAfterResolve();
    // The check of the destinations against the view; 1 (go on) when there is nothing to check.
    virtual int CheckDestinations(TObject* view);
    // Every mesh mapping counts or releases the registers it covers.
    virtual void AddRegisterUses();
    virtual void RemoveRegisterUses();
    virtual void AddNavigatorNodes(QObject* owner, TProjectNavigator& tree, TTreeNode* parentNode);

    // Every count 0 while the family gives the container no lists.
    virtual TMappingCounts GetCounts();

    // Only the container's own element while it has no lists: a module's mapping tables survive a merge.
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;

    // 1550 goes to the container's views unchanged.
    void HandleNotification(const TViewNotification& record, TObject* except) override;

protected:
    virtual void CreateForUnit(TObject* unit);
};

TMappings2* AsMappings2(TObject* object);
