// Programming definitions: the load and program forms, their controllers and the object references.
#pragma once

#include "XMLReferenceFrameView.h"
#include "foundation/XMLCommon.h"

class TXMLRefProgCntrl;

// "ProgWhen": when a field is written into a module configuration.
enum class TProgWhen : std::uint8_t { Always, New, Never };

// An object reference ("ProductSpecific", "ProgObjRefList", "RecordRef", "ObjProg").
class TXMLRefObject : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLRefObject)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // The element is named "RecordRef": it refers to the records of a list.
    bool IsRecordRef() const { return FIsRecordRef; }
    // "@Type" in the class registries: the reference class.
    const TClassRef* ReferenceClass() const { return TypeClass(); }
    const TXMLTagDescriptionArray& CfgTagsDesc() const { return FCfgTagsDesc; }
    TXMLRefObject* RecordRef() const { return FRecordRef; }
    const TXMLReferenceObjectArray& ObjProgs() const { return FObjProgs; }
    bool UnitialisedClear() const { return FUnitialisedClear; }
    const QString& ProgUninitWarning() const { return FProgUninitWarning; }

private:
    bool FIsRecordRef = false;
    TXMLTagDescriptionArray FCfgTagsDesc;
    TXMLRefObject* FRecordRef = nullptr;
    TXMLReferenceObjectArray FObjProgs;
    bool FUnitialisedClear = false;
    QString FProgUninitWarning;
};

// "ProgCntrl": the programming controller ("@Type" in the view class registry) and its objects.
class TXMLRefProgCntrl : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLRefProgCntrl)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    const TClassRef* ControllerClass() const { return TypeClass(); }
    TXMLRefObject* ProductSpecific() const { return FProductSpecific; }
    TXMLRefObject* ProgObjRefList() const { return FProgObjRefList; }

private:
    TXMLRefObject* FProductSpecific = nullptr;
    TXMLRefObject* FProgObjRefList = nullptr;
};

// "FieldProg": a field of the unit programmed from its radio network.
class TXMLRefFieldProg : public TXMLReferenceGUIViewBaseWithOverride {
    T_DECLARE_CLASS(TXMLRefFieldProg)
public:
    using TXMLReferenceGUIViewBaseWithOverride::TXMLReferenceGUIViewBaseWithOverride;
    // A "ProgWhen" other than empty, "new" or "never" (trimmed, any case) raises EXMLReference.
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    TProgWhen ProgWhen() const { return FProgWhen; }
    bool Preserve() const { return FPreserve; }
    bool PreserveOverrideFlag() const { return FPreserveOverrideFlag; }

private:
    void ReadProgWhen();

    TProgWhen FProgWhen = TProgWhen::Always;
    bool FPreserve = false;
    bool FPreserveOverrideFlag = false;
};

// The network-override controller's definition: its "FieldProg" fields in document order.
class TXMLRefProgCntrlNetOverride : public TXMLRefProgCntrl {
    T_DECLARE_CLASS(TXMLRefProgCntrlNetOverride)
public:
    using TXMLRefProgCntrl::TXMLRefProgCntrl;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;
    const TXMLReferenceObjectArray& FieldProgs() const { return FFieldProgs; }

private:
    TXMLReferenceObjectArray FFieldProgs;
};

// The D8M form of the network-override controller's definition (the same words).
class TXMLRefProgCntrlNetOverrideD8M : public TXMLRefProgCntrlNetOverride {
    T_DECLARE_CLASS(TXMLRefProgCntrlNetOverrideD8M)
public:
    using TXMLRefProgCntrlNetOverride::TXMLRefProgCntrlNetOverride;
};

// "ProgForm": a load ("READ") or program ("WRITE") window; "@Type" is its form class.
class TXMLRefProgForm : public TXMLReferenceFormView {
    T_DECLARE_CLASS(TXMLRefProgForm)
public:
    using TXMLReferenceFormView::TXMLReferenceFormView;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    // Upper-cased.
    const QString& ProgType() const { return FProgType; }
    // The own "ProgCntrl", else that of the owning "Prog"; nullptr without either.
    TXMLRefProgCntrl* ProgCntrl() const { return FProgCntrl; }

private:
    QString FProgType;
    TXMLRefProgCntrl* FProgCntrl = nullptr;
};

// "Prog": a unit's programming definition.
class TXMLRefProg : public TXMLReferenceFormViewBase {
    T_DECLARE_CLASS(TXMLRefProg)
public:
    using TXMLReferenceFormViewBase::TXMLReferenceFormViewBase;
    void Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) override;

    TXMLRefProgCntrl* ProgCntrl() const { return FProgCntrl; }
    const TXMLReferenceObjectArray& Forms() const { return FForms; }
    // The first form of type "READ" and of type "WRITE"; nullptr when there is none.
    TXMLRefProgForm* ReadForm() const { return FReadForm; }
    TXMLRefProgForm* WriteForm() const { return FWriteForm; }

private:
    TXMLRefProgCntrl* FProgCntrl = nullptr;
    TXMLReferenceObjectArray FForms;
    TXMLRefProgForm* FReadForm = nullptr;
    TXMLRefProgForm* FWriteForm = nullptr;
};

TXMLRefObject* AsXMLRefObject(TObject* object);
TXMLRefProgForm* AsXMLRefProgForm(TObject* object);
TXMLRefProgCntrlNetOverride* AsXMLRefProgCntrlNetOverride(TObject* object);
