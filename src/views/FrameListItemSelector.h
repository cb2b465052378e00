// A frame that picks an item of a text list by typing it or stepping through it.
#pragma once

#include "FrameBase.h"

#include <QStringList>

class QLineEdit;
class QSpinBox;

// An edit with an up-down: typing sets the index to the typed item (-1 when it is not in the list), up
// steps to the next item, down to the previous one.
class TFrame_ListItemSelector : public TFrame_Base {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ListItemSelector)
public:
    TFrame_ListItemSelector(QObject* owner, QWidget* parent);

    // Button-face colour, an empty item list, the frame sized to the edit and the up-down.
    void Init();
    int Count() const { return int(FItems.size()); }
    QStringList& Items() { return FItems; }
    int ItemIndex() const { return FItemIndex; }
    // Ignored at or beyond the count; below 0 shows the no-item text.
    void SetItemIndex(int index);
    void SetNoItemText(const QString& text) { FNoItemText = text; }
    QLineEdit* Edit() const { return FEdit; }

    void EditChange();
    void UpDownClick(bool up);

private:
    QLineEdit* FEdit;
    QSpinBox* FUpDown;
    QStringList FItems;
    int FItemIndex = -1;
    QString FNoItemText;
    bool FSettingText = false;
};
