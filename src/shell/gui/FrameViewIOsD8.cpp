#include "FrameViewIOsD8.h"

#include "views/AlignControls.h"

#include <QPushButton>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewIOsD8, TFrame_ViewIOsGeneric)

void TFrame_ViewIOsD8::CreateForObject(QObject* parent, TObject* object) {
    TFrame_ViewIOsGeneric::CreateForObject(parent, object);
    if (!Unit())
        return;
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_EditIONames"));
    panel->setGeometry(0, 0, width(), BitBtn_EditIONames->height() + 2 * BitBtn_EditIONames->y());
    BitBtn_EditIONames->setParent(panel);
    BitBtn_EditIONames->show();
    SetAlign(panel, TAlign::alBottom);
    panel->show();
}
