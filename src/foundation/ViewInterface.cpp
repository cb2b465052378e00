/*
 * Builds the change notification records and finds the component or view that stands behind an
 * object.
 */
#include "ViewInterface.h"

#include <QObject>

void InitViewNotification(TViewNotification& record) {
    record = TViewNotification{};
}

TViewNotification MakeViewNotification(std::int32_t kind, TObject* obj, std::int32_t value) {
    return MakeViewNotificationEx(kind, obj, value, nullptr, -1, nullptr);
}

TViewNotification MakeViewNotificationEx(std::int32_t kind, TObject* obj, std::int32_t value, TObject* data,
                                         std::int32_t index, TObject* extra) {
    return TViewNotification{kind, obj, value, data, index, extra};
}

QObject* ResolveComponent(TObject* object) {
    if (auto* component = dynamic_cast<QObject*>(object))
        return component;
    if (const auto* owned = dynamic_cast<const IOwnerComponent*>(object))
        return owned->GetOwnerComponent();
    return nullptr;
}

IConfigObjView* FindConfigObjView(QObject* control) {
    // The control itself is tested before its parents, so a view finds itself first; a null
    // control skips the loop and gives nil.
    for (QObject* c = control; c; c = c->parent())
        if (auto* view = dynamic_cast<IConfigObjView*>(c))
            return view;
    return nullptr;
}
