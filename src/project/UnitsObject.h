// The project's unit collection.
#pragma once

#include "objectmodel/BaseObject.h"

#include <cstdint>
#include <memory>

class TFieldIPAddress;
class TProject;
class TProjectNavigator;
class TXMLProject;

// The units of a project, kept in step with the project file's "Units" element: the unit counter in
// "IDNumb" and the project's default radio IP network.
class TUnits : public TObjectListBase {
    T_DECLARE_CLASS(TUnits)
public:
    // The collection of the project under the name, with its two default-network fields.
    static std::unique_ptr<TUnits> Create(TProject* project, const QString& name);

    TObjectBasic* GetProject() const override;
    // Binds the collection to the document's "Units" element.
    void AttachToDocument(TXMLProject* document);
    // The counter from "IDNumb" (text that is no integer gives 0), then the own fields.
    void LoadFromXML(bool withChildren);
    // The counter into "IDNumb" (the document marked modified) and the own fields; the file written when
    // asked.
    void SaveToXML(bool allUnits, bool writeFile);
    void LoadFromProject(bool recursive) override { LoadFromXML(recursive); }
    void SaveToProject(bool recursive, bool markModified) override;

    std::int32_t UnitCounter() const { return FUnitCounter; }
    void SetUnitCounter(std::int32_t value) { FUnitCounter = value; }
    TFieldIPAddress* DefaultRadioNetworkAddress() const { return FDefRadIPNetAddr; }
    TFieldIPAddress* DefaultRadioNetworkMask() const { return FDefRadIPNetMask; }

    // The frame of the view layer's "TFrame_ViewUnits"; nil when it builds none.
    QObject* CreateViewFrame(QObject* owner);
    // Appends the node "Units" with a units tree item; the node.
    TTreeNode* AddUnitsNavigatorNodes(TProjectNavigator& tree, TTreeNode* node);

private:
    void CreateDefaultNetworkFields();

    TProject* FProject = nullptr;
    std::int32_t FUnitCounter = 0;
    TFieldIPAddress* FDefRadIPNetAddr = nullptr;
    TFieldIPAddress* FDefRadIPNetMask = nullptr;
};

TUnits* AsUnits(TObject* object);
