#include "WindowBroadcast.h"

#include "platform/WindowMessage.h"

#include <QPointer>

std::intptr_t BroadcastWindowMessage(QWidget* parent, int msg, std::intptr_t wParam, std::intptr_t lParam) {
    if (!parent)
        return 0;
    // A handler may create or free siblings; each child is checked before it is served.
    QList<QPointer<QWidget>> children;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        children.append(child);
    for (const QPointer<QWidget>& child : children) {
        if (!child)
            continue;
        if (const std::intptr_t result = SendWindowMessage(child, msg, wParam, lParam))
            return result;
    }
    return 0;
}
