// The base classes of view and control definitions.
#pragma once

#include "XMLReferenceBaseObject.h"
#include "foundation/ViewInterface.h"

// "ReadOnly" 0, "ImmediateEdit" 1, "WorkingCopy" 2, compared trimmed and in any case; any other text 3
// (inherit).
TViewEditMode EditModeFromText(const QString& text);

// The base of every view definition: captions, the edit mode (inherited from an owning view definition
// when not given) and the "Reference" items under "StructRefs".
class TXMLReferenceViewObject : public TXMLReferenceObjectMulti {
    T_DECLARE_CLASS(TXMLReferenceViewObject)
public:
    using TXMLReferenceObjectMulti::TXMLReferenceObjectMulti;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    void InitClasses() override;

    const QString& Caption() const { return FCaption; }
    const QString& TabCaption() const { return FTabCaption; }
    const QString& InfoText() const { return FInfoText; }
    std::uint8_t EditMode() const { return FEditMode; }
    const TXMLReferenceObjectArray& StructRefItems() const { return FStructRefItems; }
    QString GetCaption() const { return FCaption; }

    void ReadEditMode();

protected:
    QString FCaption;
    QString FTabCaption;
    QString FInfoText;
    std::uint8_t FEditMode = emInherit;
    TXMLReferenceObjectArray FStructRefItems;
};

// A view definition that names a control.
class TXMLReferenceControlObject : public TXMLReferenceViewObject {
    T_DECLARE_CLASS(TXMLReferenceControlObject)
public:
    using TXMLReferenceViewObject::TXMLReferenceViewObject;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    bool ControlNameAsIs() const { return FControlNameAsIs; }
    const QString& ControlName() const { return FControlName; }
    const QString& CtrlNameExt() const { return FCtrlNameExt; }

protected:
    bool FControlNameAsIs = false;
    QString FControlName;
    QString FCtrlNameExt;
};
