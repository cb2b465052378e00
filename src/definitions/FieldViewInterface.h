// The faces of field editors and of the views that offer them a record: IFieldValueControl, IFieldControl
// and IRecordInfoProvider.
#pragma once

#include "foundation/Variant.h"
#include "objectmodel/DataBaseCommon.h"

#include <QString>

#include <cstdint>
#include <functional>

class QObject;
class TObject;
class TRecordInfo;

// What an owner form is told after a field editor changed its value.
using TFieldChangeEvent = std::function<void(QObject* sender)>;

// A control that shows and edits the value of one field. The interface does not own the control.
class IFieldValueControl {
public:
    virtual ~IFieldValueControl() = default;
    virtual void SetOnChange(TFieldChangeEvent handler) = 0;
    virtual const TFieldChangeEvent& GetOnChange() const = 0;
    // The values the control contributes to a working copy.
    virtual TFieldValueArray GetFieldValues() = 0;
    virtual QString GetFieldName() const = 0;
    virtual QString GetValueText() = 0;
    virtual Variant GetValue() = 0;
    // Shows the field's value again, with the updating flag set.
    virtual void RefreshValue() = 0;
    virtual bool IsSelected() = 0;
    // Shows or hides the control as its selectors decide; the visibility.
    virtual bool UpdateVisibility() = 0;
    // The container and the build mode of the view that made the control.
    virtual void SetContainer(TObject* list, std::uint8_t mode) = 0;
};

// A control other than a field frame that a view definition binds to a field.
class IFieldControl {
public:
    virtual ~IFieldControl() = default;
    virtual void BindField(QObject* ownerView, TObject* field, TObject* definition) = 0;
    virtual void SetListAndMode(TObject* list, std::uint8_t mode) = 0;
    virtual bool UpdateVisibility() = 0;
};

// A view that edits one record and offers it to its field editors.
class IRecordInfoProvider {
public:
    virtual ~IRecordInfoProvider() = default;
    virtual TRecordInfo* GetRecordInfo() = 0;
};
