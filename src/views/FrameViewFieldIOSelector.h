// The register field frame TFrame_ViewFieldIOSelector and its definition class.
#pragma once

#include "FrameViewFieldDynamicInt.h"

#include <QPointer>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class TComboBox_IOSelector;
class TControlEvents;
class TIOAddressRestrictionRangeList;
class TSpinEdit;
class TUnitBase;

// Adds the register ranges of the child "IOAddrRestrictionList"; none without it.
class TXMLRefFieldViewIOSelector : public TXMLReferenceFieldViewInt {
    T_DECLARE_CLASS(TXMLRefFieldViewIOSelector)
public:
    using TXMLReferenceFieldViewInt::TXMLReferenceFieldViewInt;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    TIOAddressRestrictionRangeList* RestrictionList() const { return FRestrictions; }

private:
    TIOAddressRestrictionRangeList* FRestrictions = nullptr;
};

// Edits an integer or byte field holding the first register of a block of the unit's registers: a
// register selector over the unit's I/O registers within the definition's ranges, "..." for the unit's
// register selection dialog, and a count (shown only when the definition names a second field).
class TFrame_ViewFieldIOSelector : public TFrame_ViewFieldDynamicInt {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewFieldIOSelector)
public:
    TFrame_ViewFieldIOSelector();
    ~TFrame_ViewFieldIOSelector() override;

    void AfterConstruction() override;
    void BuildFromDefinition() override;
    void ObjectAssigned() override;
    void SetContainer(TObject* list, std::uint8_t mode) override;
    void RefreshAll() override;
    void LoadEditorValue() override;
    void LoadFromObject() override;
    Variant GetValue() override;
    QString GetValueText() override;
    std::int32_t GetIntValue() override;
    bool WriteValue() override;
    bool ValidateValue() override;

    void ShowCount(bool shown);
    void LoadRegisterList();
    void SelectorChanged();
    void BitBtn_RegSelectClick();
    void SpinEdit_CountChange();

    TComboBox_IOSelector* Selector() const;
    TUnitBase* Unit() const { return FUnit; }

    QLabel* Label_FirstRegister = nullptr;
    QPushButton* BitBtn_RegSelect = nullptr;
    QLabel* IOCount_Label = nullptr;
    TSpinEdit* SpinEdit_Count = nullptr;
    QFrame* Panel_AddressDescription = nullptr;
    QLabel* Label_AddressDescription = nullptr;

private:
    void CreateSelector();
    void PrepareDescriptionPanel();
    void SetFirstRegisterColour(const QColor& colour);
    void ShowDescriptionHints(const QString& text);

    TXMLRefFieldViewIOSelector* FDefinition = nullptr;
    int FDescriptionTop = 0;
    TUnitBase* FUnit = nullptr;
    QPointer<TComboBox_IOSelector> FSelector;
    std::unique_ptr<TControlEvents> FCountEvents;
};
