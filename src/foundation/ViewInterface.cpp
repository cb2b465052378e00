#include "ViewInterface.h"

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
