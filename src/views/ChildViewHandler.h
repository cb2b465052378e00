// The face of a custom parent view that its child views use.
#pragma once

#include <QString>

// The face of a custom parent view that its child views ask for preset values.
class IChildViewHandler {
public:
    virtual ~IChildViewHandler() = default;
    // The preset value text of the field; false when the parent view has none.
    virtual bool GetPresetValue(const QString& name, QString& text) = 0;
};
