#include "ViewBuilder.h"

#include "definitions/XMLReferenceViewBase.h"
#include "platform/ClassRef.h"

#include <QWidget>

namespace {

constexpr int kLastNameNumber = 201;

// The toolkit accepts only identifiers as component names.
bool IsValidIdent(const QString& name) {
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_'))
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return true;
}

QString ControlClassName(const QWidget* control) {
    if (const auto* object = dynamic_cast<const TObject*>(control))
        return object->ClassName();
    return QString::fromLatin1(control->metaObject()->className());
}

// A form's Parent is nil unless it is embedded in another control.
QWidget* ParentControl(const QWidget* control) {
    return control->isWindow() ? nullptr : control->parentWidget();
}

bool NameTakenByOther(const QWidget* parent, const QWidget* control, const QString& name) {
    for (const QObject* child : parent->children())
        if (child != control && child->objectName() == name)
            return true;
    return false;
}

} // namespace

QString StripClassPrefix(const QString& className) {
    return className.startsWith(u'T') ? className.mid(1) : className;
}

void NameControlFromDefinition(QWidget* control, const TXMLReferenceControlObject* definition) {
    if (!control || !definition || definition->ControlNameAsIs())
        return;
    if (!definition->ControlName().isEmpty()) {
        SetUniqueComponentName(control, definition->ControlName());
        return;
    }
    const QString stripped = StripClassPrefix(ControlClassName(control));
    for (const QString& suffix : {definition->CtrlNameExt(), definition->StructRefName(), definition->ID()})
        if (!suffix.isEmpty()) {
            SetUniqueComponentName(control, stripped + suffix);
            return;
        }
}

void SetUniqueComponentName(QWidget* control, const QString& baseName) {
    const QWidget* parent = ParentControl(control);
    int number = 0;
    for (;;) {
        const QString name = number == 0 ? baseName : baseName + QString::number(number);
        if (parent && NameTakenByOther(parent, control, name)) {
            if (number + 1 > kLastNameNumber)
                return;
            ++number;
            continue;
        }
        if (IsValidIdent(name)) {
            control->setObjectName(name);
            return;
        }
        if (++number >= kLastNameNumber)
            return;
    }
}
