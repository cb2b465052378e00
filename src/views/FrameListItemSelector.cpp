/*
 * Keeps a line edit and an index into a text list in step from both sides. Typed text is looked up
 * to give the index, while the arrows of a spin box move the index, which then writes the item's
 * text. FSettingText is true during such a write, so that EditChange does not look the text up
 * again.
 */
#include "FrameListItemSelector.h"

#include "ScreenScale.h"
#include "foundation/ExceptionGuard.h"

#include <QLineEdit>
#include <QPalette>
#include <QScopeGuard>
#include <QSpinBox>

T_DEFINE_CLASS(TFrame_ListItemSelector, TFrame_Base)

TFrame_ListItemSelector::TFrame_ListItemSelector(QObject* owner, QWidget* parent)
    : TFrame_Base(owner, parent), FEdit(new QLineEdit(this)), FUpDown(new QSpinBox(this)) {
    FEdit->setObjectName(QStringLiteral("Edit"));
    FEdit->setGeometry(0, 0, ScaleValue(60), ScaleValue(21));
    FUpDown->setObjectName(QStringLiteral("UpDown"));
    FUpDown->setRange(-32767, 32767);
    FUpDown->setValue(0);
    FUpDown->setGeometry(FEdit->width(), 0, ScaleValue(17), FEdit->height());
    FUpDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The number means nothing to the user, so it is made transparent and just the arrows show.
    FUpDown->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; selection-color: transparent; }"));
    connect(FEdit, &QLineEdit::textChanged, this, Guarded([this] { EditChange(); }));
    // Each step is one click; the position goes back to 0 so that it never meets the range's end.
    connect(FUpDown, &QSpinBox::valueChanged, this, Guarded([this](int value) {
                if (value == 0)
                    return;
                // Without the block, writing 0 would emit valueChanged again from inside this
                // handler.
                const QSignalBlocker block(FUpDown);
                FUpDown->setValue(0);
                UpDownClick(value > 0);
            }));
    resize(FEdit->width() + FUpDown->width() + 1, FEdit->height() + 1);
}

void TFrame_ListItemSelector::Init() {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    FItems.clear();
    resize(FEdit->width() + FUpDown->width() + 1, std::max(FEdit->height(), FUpDown->height()) + 1);
}

// With an empty list index 0 is already refused, while a negative index still works.
void TFrame_ListItemSelector::SetItemIndex(int index) {
    if (index >= Count())
        return;
    FSettingText = true;
    const auto done = qScopeGuard([this] { FSettingText = false; });
    if (index < 0) {
        FEdit->setText(FNoItemText);
        FItemIndex = -1;
        return;
    }
    FEdit->setText(FItems[index]);
    FItemIndex = index;
}

void TFrame_ListItemSelector::EditChange() {
    if (!FSettingText)
        FItemIndex = int(FItems.indexOf(FEdit->text()));
}

// From -1, up selects item 0 and down does nothing. With three items, up at index 2 stays there,
// as there is no wrap-around.
void TFrame_ListItemSelector::UpDownClick(bool up) {
    if (up) {
        if (FItemIndex + 1 < Count())
            SetItemIndex(FItemIndex + 1);
    } else if (FItemIndex > 0) {
        SetItemIndex(FItemIndex - 1);
    }
}
