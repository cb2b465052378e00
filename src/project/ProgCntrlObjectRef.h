// The object references of the programming controller: a tree of references that binds the objects named by
// a controller definition's "ProductSpecific" and "ProgObjRefList" elements to the unit and writes them for
// the controller through non-visual views.
#pragma once

#include "foundation/ViewInterface.h"
#include "foundation/XMLCommon.h"
#include "platform/ClassRef.h"

#include <memory>
#include <vector>

class TFieldDynamic;
class TObjectBase;
class TObjectBasic;
class TObjectListBase;
class TUnitBase;
class TViewObjectBasic;
class TXMLBase;
class TXMLRefObject;
struct TXMLConfigFormat;

// The reference classes live in a namespace of their own: the platform's live reference already has the
// name TObjectRef. Their metaclasses carry the plain names that definitions use.
namespace ObjectRefs {

class TObjectRef;

// The bare instance of a reference class, before its constructor step ran.
using TObjectRefMaker = std::unique_ptr<TObjectRef>();

// A reference to one object of the unit (and of the existing unit) with its child references. Lookups of the
// views below it go to its view object.
class TObjectRef : public TObject, public IInterfaceBase {
    T_DECLARE_CLASS(TObjectRef)
public:
    TObjectRef();
    ~TObjectRef() override;
    TObjectRef(const TObjectRef&) = delete;
    TObjectRef& operator=(const TObjectRef&) = delete;

    // A root reference (owner: the controller) or a child (owner: its parent reference) of the class; the
    // definition's own class when it is a reference class.
    static std::unique_ptr<TObjectRef> BuildOfClass(const TClassRef& classRef, TObject* owner,
                                                    TXMLRefObject* definition, TObject* existingObject,
                                                    TObject* object);

    // ---- virtual operations, in slot order ----
    // Makes the view object; none here.
    virtual void CreateView();
    // Writes the unit's object below the node with the controller in the format, marked active meanwhile.
    virtual TXmlNode WriteRef(TXMLBase* document, const TXmlNode& node, bool recursive,
                              const TXMLConfigFormat& format);
    // Writes the field's cell into the row.
    virtual TXmlNode WriteCellRef(TXMLBase* document, const TXmlNode& rowNode, bool recursive,
                                  const TXMLConfigFormat& format);
    // Prepares the view object, then every child.
    virtual void PrepareRef();

    // Marks the reference the active descendant of itself and of every ancestor; EndWrite hands each
    // ancestor's mark back to the reference's parent.
    void BeginWrite();
    void EndWrite();
    // The child whose unit object is the object, remembered; nil when none.
    TObjectRef* FindChildFor(const TObject* object);
    // The child the last lookup found; nil when it found none.
    TObjectRef* FoundChild() const;
    void ClearFound() { FFoundIndex = -1; }
    // Each child with an element at its definition's path below the document element is written into it
    // ("UnitialisedClear") or read from it.
    void ReadOrClearRefs(TXMLBase* document, const TXMLConfigFormat& format);

    TObject* GetInterfaceProvider(const std::type_info& type) override;

    int Count() const { return static_cast<int>(FChildren.size()); }
    TObjectRef* Child(int index) const { return FChildren.at(static_cast<std::size_t>(index)).get(); }
    TViewObjectBasic* View() const { return FView.get(); }
    TObject* Owner() const { return FOwner; }
    TObjectRef* ParentRef() const { return FParentRef; }
    TXMLRefObject* Definition() const { return FDefinition; }
    TObject* Object() const { return FObject; }
    TObject* ExistingObject() const { return FExistingObject; }
    TObjectBasic* ObjectBasic() const;
    TObjectBase* ObjectBase() const { return FObjectBase; }
    TObjectBase* ExistingObjectBase() const { return FExistingObjectBase; }
    TObjectListBase* ObjectList() const { return FObjectList; }
    TFieldDynamic* Field() const { return FField; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    bool ListMode() const { return FListMode; }
    // The innermost reference being written: this reference, a descendant, or nil.
    TObjectRef* ActiveDescendant() const { return FActive; }

protected:
    // The constructor step: keeps the values, makes the view, then the children.
    virtual void Create(TObject* owner, TXMLRefObject* definition, TObject* existingObject, TObject* object);
    void SetView(std::unique_ptr<TViewObjectBasic> view);
    // The object's own writer between BeginWrite and EndWrite.
    TXmlNode WriteObjectMarked(TXMLBase* document, const TXmlNode& node, bool recursive,
                               const TXMLConfigFormat& format);

private:
    void BuildChildRefs();
    void BuildListChildRefs();
    void BuildDefinedChildRefs();
    void AddChild(TXMLRefObject* definition, TObject* existingObject, TObject* object);

    std::unique_ptr<TViewObjectBasic> FView;
    TObject* FOwner = nullptr;
    TObjectRef* FParentRef = nullptr;
    TXMLRefObject* FDefinition = nullptr;
    TObject* FObject = nullptr;
    TObject* FExistingObject = nullptr;
    TObjectBase* FObjectBase = nullptr;
    TObjectBase* FExistingObjectBase = nullptr;
    TObjectListBase* FObjectList = nullptr;
    TFieldDynamic* FField = nullptr;
    bool FEnabled = true;
    bool FListMode = false;
    TObjectRef* FActive = nullptr;
    int FFoundIndex = -1;
    std::vector<std::unique_ptr<TObjectRef>> FChildren;
};

// A reference to an object shown by a TViewObjectBase.
class TObjectBaseRef : public TObjectRef {
    T_DECLARE_CLASS(TObjectBaseRef)
public:
    void CreateView() override;
};

// A reference to a list shown by a TViewObjectListBase.
class TObjectListBaseRef : public TObjectRef {
    T_DECLARE_CLASS(TObjectListBaseRef)
public:
    void CreateView() override;
};

// A reference to a field; it writes only through a field view, with the view's source field when it has one.
class TFieldDynamicRef : public TObjectRef {
    T_DECLARE_CLASS(TFieldDynamicRef)
public:
    TXmlNode WriteRef(TXMLBase* document, const TXmlNode& node, bool recursive,
                      const TXMLConfigFormat& format) override;
    TXmlNode WriteCellRef(TXMLBase* document, const TXmlNode& rowNode, bool recursive,
                          const TXMLConfigFormat& format) override;

protected:
    // The field view's source field; nil without a view or source.
    TFieldDynamic* SourceField() const;
    TFieldDynamic* ViewField() const;
};

// An IP address field shown by the view layer's "TViewFieldIPAddress".
class TFieldIPAddressRef : public TFieldDynamicRef {
    T_DECLARE_CLASS(TFieldIPAddressRef)
public:
    void CreateView() override;
};

// A subnet mask field shown by the view layer's "TViewFieldSubnetMask".
class TFieldSubnetMaskRef : public TFieldIPAddressRef {
    T_DECLARE_CLASS(TFieldSubnetMaskRef)
public:
    void CreateView() override;
};

TObjectRef* AsObjectRef(TObject* object);

} // namespace ObjectRefs

// Defines the metaclass of a reference class together with its maker (pair with T_DECLARE_CLASS).
#define T_DEFINE_OBJECT_REF_CLASS(Class, Parent)                                                             \
    T_DEFINE_CLASS_WITH_MAKER(Class, Parent, ObjectRefs::TObjectRefMaker, [] {                               \
        return std::unique_ptr<ObjectRefs::TObjectRef>(std::make_unique<Class>());                           \
    })
