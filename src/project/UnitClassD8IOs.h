// The on-board I/O of the D8 family: its I/O list and the shared register map.
#pragma once

#include "IOCommon.h"
#include "IOsObject.h"

// The register map of the D8 family, filled once at start-up by BuildD8RegisterMap.
TIODescListsRecord& D8RegisterMap();
// Fills the map: ranges, then the digital in, digital out, analogue in and analogue out blocks; expands
// and joins them and raises the version.
void BuildD8RegisterMap();
// Empties the map again (the registration scope's end).
void ReleaseD8RegisterMap();

// The I/O list of a D8 unit: the module's 38 fixed points bound to the family's register map.
class TIOsD8 : public TIOs {
    T_DECLARE_CLASS(TIOsD8)
public:
    std::unique_ptr<TIOsInfo> CreateCatalogueHolder() override;
    // Its "IO" group: the base's tables, then the names synchronised.
    void ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                        const TXMLConfigFormat& format) override;
    TXmlNode WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                             const TXMLConfigFormat& format) override;
    // "IO", then below it the digital inputs, digital outputs, pulsed outputs, analogue inputs and analogue
    // outputs; the "IO" node.
    TTreeNode* AddIOTreeNodes(TProjectNavigator& tree, TTreeNode* parentNode) override;
    TTreeNode* AddPulsedOutputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode) override;
    QObject* CreatePulsedOutputsFrame(QObject* owner, QObject* groupBox) override;
    TTreeNode* AddAnalogueInputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode) override;
    QObject* CreateAnalogueInputsFrame(QObject* owner, QObject* groupBox) override;
    TTreeNode* AddAnalogueOutputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode) override;
    QObject* CreateAnalogueOutputsFrame(QObject* owner, QObject* groupBox) override;
    TTreeNode* AddDigitalInputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode) override;
    QObject* CreateDigitalInputsFrame(QObject* owner, QObject* groupBox) override;
    TTreeNode* AddDigitalOutputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode) override;
    QObject* CreateDigitalOutputsFrame(QObject* owner, QObject* groupBox) override;

protected:
    // The list of the unit with its points, each bound to the register map.
    void CreateWithParent(TObject* parent) override;

private:
    void AddPoints();
    // The frame of the named class over the points of the kind, in the group box; nil when the view layer
    // builds no such frame.
    QObject* CreateKindFrame(const QString& frameClass, QObject* groupBox, const TClassRef& pointClass);
    TTreeNode* AddKindNode(TProjectNavigator& tree, TTreeNode* parentNode, const QString& text,
                           const QString& itemClass);
};

TIOsD8* AsIOsD8(TObject* object);
