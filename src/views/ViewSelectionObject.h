// Whether a view is shown: its definition's selectors evaluated against the view's objects.
#pragma once

#include "platform/ClassRef.h"

#include <QPointer>
#include <QString>

class IChildViewHandler;
class IConfigObjViewSelection;
class QObject;
class TXMLReferenceSelect;
class TXMLReferenceSelector;

// Evaluates selectors for one view. On its first use (or when forced) it takes from the view's
// IConfigObjViewSelection the viewed object, the table query's first object, the owner and the selector
// extra object; a view whose viewed object changes clears it with Clear. An object freed meanwhile counts
// as none.
class TViewSelectionObject : public TObject {
    T_DECLARE_CLASS(TViewSelectionObject)
public:
    explicit TViewSelectionObject(TObject* view);

    // Takes the objects from the view when forced or not yet filled.
    void Refresh(bool force);
    // The next evaluation takes the objects again.
    void Clear() { FFilled = false; }
    // True at the first "Sel" node that is true; true for a nil selector or one without nodes.
    bool Matches(const TXMLReferenceSelector* selector);
    // One "Sel" node with its "Not" and its child nodes.
    bool EvaluateSelector(const TXMLReferenceSelect& node);

    TObject* View() const { return FView; }
    bool Filled() const { return FFilled; }
    TObject* ViewedObject() const { return FViewedObject.Get(); }
    TObject* TableQueryFirstObject() const { return FTableQueryFirstObject.Get(); }
    QObject* Owner() const { return FOwner; }
    TObject* SelectorExtraObject() const { return FSelectorExtraObject.Get(); }
    // The owner's face for preset values; nil when it has none.
    IChildViewHandler* OwnerHandler() const;

private:
    // Steps 4 and 5: the field at the path, else the owner's preset value.
    bool EvaluateCondition(const TXMLReferenceSelect& node);
    bool MatchesField(TObject* object, const QString& path, const TXMLReferenceSelect& node) const;
    bool MatchesPresetValue(const QString& path, const TXMLReferenceSelect& node) const;

    TObject* FView;
    IConfigObjViewSelection* FSelection;
    bool FFilled = false;
    TObjectRef FViewedObject;
    TObjectRef FTableQueryFirstObject;
    QPointer<QObject> FOwner;
    TObjectRef FSelectorExtraObject;
};
