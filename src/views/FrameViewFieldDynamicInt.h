// The shared base of the integer field frames: TFrame_ViewFieldDynamicInt and its definition class.
#pragma once

#include "FrameViewFieldDynamic.h"
#include "definitions/XMLReferenceFieldView.h"

#include <cstdint>
#include <optional>

class TConfigObjListQuery;
class TFieldByte;
class TFieldInteger;

// The field view definition of the integer frames: "ShowHex" (default false).
class TXMLReferenceFieldViewInt : public TXMLReferenceFieldView {
    T_DECLARE_CLASS(TXMLReferenceFieldViewInt)
public:
    using TXMLReferenceFieldView::TXMLReferenceFieldView;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    bool ShowHex() const { return FShowHex; }

private:
    bool FShowHex = false;
};

// An integer field frame: the field's range narrowed by FieldParams, the uniqueness of the value within
// the object list, and the first value of a new object. The kinds supply the editor (SetIntValue,
// GetIntValue); this base has none, and asking it for its value raises EAbstractError.
class TFrame_ViewFieldDynamicInt : public TFrame_ViewFieldDynamic {
    T_DECLARE_CLASS(TFrame_ViewFieldDynamicInt)
public:
    // ---- virtual operations introduced, in slot order ----
    virtual void SetIntValue(std::int32_t /*value*/) {}
    virtual std::int32_t GetIntValue();

    // ---- overrides ----
    bool ValidateValue() override;
    void SetContainer(TObject* list, std::uint8_t mode) override;
    void ObjectAssigned() override;

    // Minimum, maximum and default of the byte or integer field; all 0 for other fields.
    void LoadRange();
    // FieldParams min, max and dflt: with a field they only narrow (dflt only within the range), without
    // one they replace; texts that are no integer are skipped.
    void ApplyParamsRange();
    // Minimum up to maximum - 1 from the program's generator; any positive value when the range is empty.
    std::int32_t RandomValueInRange() const;
    // A value no other object of the list holds: random draws, then the lowest free value; none when
    // every value from minimum up to maximum - 1 is taken.
    std::optional<std::int32_t> FreeValueInList(TObjectListBase* list);
    // Whether another object of the list holds the value in this frame's field.
    bool IsValueTaken(TObjectListBase* list, std::int32_t value);

    std::int32_t Minimum() const { return FMinimum; }
    std::int32_t Maximum() const { return FMaximum; }
    std::int32_t DefaultValue() const { return FDefault; }
    TFieldInteger* FieldInteger() const { return FFieldInteger; }
    TFieldByte* FieldByte() const { return FFieldByte; }

protected:
    // Writes the value into the byte or integer field, commits it and reports the change; true.
    bool WriteIntValue(std::int32_t value);
    // The object list the frame adds to or edits within; nil for any other container.
    TObjectListBase* ContainerList() const;
    // The configuration object the field belongs to, which a uniqueness search passes over.
    TObject* OwnObject() const;
    // The sorted query over the list by the frame's field, executed.
    std::unique_ptr<TConfigObjListQuery> OrderedQuery(TObjectListBase* list);

private:
    void SetNewObjectValue(TObjectListBase* list);

    std::int32_t FMinimum = 0;
    std::int32_t FMaximum = 0;
    std::int32_t FDefault = 0;
    TFieldInteger* FFieldInteger = nullptr;
    TFieldByte* FFieldByte = nullptr;
};

// The integer text of a FieldParams node; none for an absent node or a text that is no integer.
std::optional<std::int32_t> ParamsNodeInteger(const TXmlNode& node);
// The value of a byte or integer field; none for other fields or nil.
std::optional<std::int32_t> ByteOrIntegerValue(TFieldDynamic* field);
// The text of a FieldParams node; empty for an absent node.
QString ParamsNodeText(const TXmlNode& node);
