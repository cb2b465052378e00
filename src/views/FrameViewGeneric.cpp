#include "FrameViewGeneric.h"

#include "FrameViewFieldDynamic.h"
#include "ViewBuilder.h"
#include "definitions/QueryConfigObjList.h"
#include "objectmodel/FieldDynamic.h"

#include <QTabWidget>
#include <QWidget>

namespace {

IFieldValueControl* AsFieldValueControl(QWidget* control) {
    return dynamic_cast<IFieldValueControl*>(control);
}

QString XmlText(const QString& text) {
    return text.toHtmlEscaped();
}

// The first field of each row from the row on, compared with the wanted value by the function (0 equal,
// positive when the field is greater).
template <class Compare> int FindRow(const TQueryViewBase* query, int firstRow, Compare compare) {
    if (!query)
        return -1;
    for (int row = std::max(firstRow, 0); row < query->GetCount(); ++row) {
        TFieldDynamic* field = query->ItemFieldByIndex(row, 0);
        if (!field)
            continue;
        const int order = compare(*field);
        if (order == 0)
            return row;
        if (order > 0)
            return -1;
    }
    return -1;
}

} // namespace

TFieldValueArray CollectFieldFrameValues(const TWinControlArray& controls) {
    TFieldValueArray values;
    for (const QPointer<QWidget>& control : controls) {
        if (!control)
            continue;
        if (TFrame_ViewFieldDynamic* frame = AsFieldFrame(control)) {
            if (frame->IsShown())
                AppendFieldValueArray(values, frame->GetFieldValues());
        } else if (IFieldValueControl* field = AsFieldValueControl(control); field && !control->isHidden()) {
            AppendFieldValueArray(values, field->GetFieldValues());
        }
    }
    return values;
}

void RefreshControls(const TWinControlArray& controls) {
    for (const QPointer<QWidget>& control : controls) {
        if (TFrame_View* frame = qobject_cast<TFrame_View*>(control))
            frame->RefreshAllUpdating();
        else if (IFieldValueControl* field = AsFieldValueControl(control))
            field->RefreshValue();
    }
}

void LoadControls(const TWinControlArray& controls) {
    for (const QPointer<QWidget>& control : controls)
        if (IConfigObjView* view = dynamic_cast<IConfigObjView*>(control.data()))
            view->LoadFromObject();
}

void RegisterControls(const TWinControlArray& controls) {
    for (const QPointer<QWidget>& control : controls) {
        if (TFrame_View* frame = qobject_cast<TFrame_View*>(control))
            frame->RegisterViewedObject();
        else if (IConfigObjView* view = dynamic_cast<IConfigObjView*>(control.data()))
            view->RegisterViewedObjects();
    }
}

void UpdateControlsVisibility(const TWinControlArray& controls) {
    for (const QPointer<QWidget>& control : controls) {
        if (TFrame_View* frame = qobject_cast<TFrame_View*>(control))
            frame->UpdateVisibility();
        else if (IFieldValueControl* field = AsFieldValueControl(control))
            field->UpdateVisibility();
    }
}

void UpdateSubFramesVisibility(const TWinControlArray& controls) {
    for (const QPointer<QWidget>& control : controls) {
        TFrame_View* frame = qobject_cast<TFrame_View*>(control);
        if (!frame)
            continue;
        frame->UpdateVisibility();
        QWidget* sheet = frame->parentWidget();
        if (QTabWidget* pageControl = PageControlOfSheet(sheet))
            pageControl->setTabVisible(pageControl->indexOf(sheet), !frame->isHidden());
    }
}

void SetFieldFramesOnChange(const TWinControlArray& controls, const TFieldChangeEvent& handler) {
    for (const QPointer<QWidget>& control : controls)
        if (TFrame_ViewFieldDynamic* frame = AsFieldFrame(control))
            frame->SetOnChange(handler);
}

std::unique_ptr<TConfigObjListQuery> CreateOrderedListQuery(TObject* owner, TObject* list,
                                                            const QString& fieldName) {
    const QString name = XmlText(fieldName);
    return TQueryViewBase::BuildFromXML<TConfigObjListQuery>(owner, list,
                                                             "<ObjQuery><OrderBy><Field Name=\"" + name +
                                                                 "\"/></OrderBy><ListFields>" + name +
                                                                 "</ListFields></ObjQuery>");
}

std::unique_ptr<TConfigObjListQuery> CreateListQuery(TObject* owner, TObject* list,
                                                     const TStringArray& fieldNames) {
    return TQueryViewBase::BuildFromXML<TConfigObjListQuery>(
        owner, list, "<ObjQuery><ListFields>" + XmlText(fieldNames.join(',')) + "</ListFields></ObjQuery>");
}

int FindRowByText(const TQueryViewBase* query, const QString& text, int firstRow) {
    return FindRow(query, firstRow,
                   [&text](TFieldDynamic& field) { return field.ValueDiffers(Variant(text)); });
}

int FindRowByInteger(const TQueryViewBase* query, int value, int firstRow) {
    return FindRow(query, firstRow, [value](TFieldDynamic& field) {
        const std::int32_t own = field.GetAsVariant().ToInteger();
        return own == value ? 0 : own > value ? 1 : -1;
    });
}
