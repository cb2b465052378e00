/*
 * Loads two set points and two flags of an analogue input into edits and check boxes, and writes
 * them back on Apply. The constructor builds the controls, so they exist before either creation
 * path calls LoadFromObject, which resolves the point and then refreshes from it. ValidateInput
 * and ApplyInput share ParseSetPoints and so accept the same input. The picture follows the check
 * boxes, not the point, so it already shows choices that are not yet applied.
 */
#include "FrameViewIOSetpointParamEdit.h"

#include "FormViewIOEdit.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/FixedFormats.h"
#include "foundation/gui/GuiUtilities.h"
#include "platform/ProgramFile.h"
#include "project/IOAnalogueObject.h"
#include "views/DialogControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewIOSetpointParamEdit, TFrame_View)

namespace {

// Design size before ScaleValue. The picture starts at x 176 and is 161 wide, so it ends at 337
// and leaves 8 to the right edge.
constexpr int kSetpointFrameWidth = 345;
constexpr int kSetpointFrameHeight = 106;

} // namespace

TFrame_ViewIOSetpointParamEdit::TFrame_ViewIOSetpointParamEdit() {
    BuildControls();
}

void TFrame_ViewIOSetpointParamEdit::BuildControls() {
    resize(ScaleValue(kSetpointFrameWidth), ScaleValue(kSetpointFrameHeight));
    Label_Low = MakeLabel(this, QStringLiteral("Label_Low"), QStringLiteral("Low"), 8, 12);
    Edit_Low = MakeControl<QLineEdit>(this, QStringLiteral("Edit_Low"), {48, 8, 73, 21});
    Label_SPLowUnits = MakeLabel(this, QStringLiteral("Label_SPLowUnits"), QString(), 128, 12);
    Label_High = MakeLabel(this, QStringLiteral("Label_High"), QStringLiteral("High"), 8, 44);
    Edit_High = MakeControl<QLineEdit>(this, QStringLiteral("Edit_High"), {48, 40, 73, 21});
    Label_SPHighUnits = MakeLabel(this, QStringLiteral("Label_SPHighUnits"), QString(), 128, 44);
    CheckBox_Invert =
        MakeCheckBox(this, QStringLiteral("CheckBox_Invert"), QStringLiteral("Invert"), {8, 76, 73, 17});
    CheckBox_Window =
        MakeCheckBox(this, QStringLiteral("CheckBox_Window"), QStringLiteral("Window"), {88, 76, 73, 17});
    Image_Setpoint = MakeControl<QLabel>(this, QStringLiteral("Image_Setpoint"), {176, 4, 161, 97});
    // The label stretches a picture of another size to its own rectangle. It stays hidden until
    // UpdatePicture has loaded a file.
    Image_Setpoint->setScaledContents(true);
    Image_Setpoint->hide();
    // toggled also fires when code calls setChecked, so both handlers run during a refresh too and
    // have to test IsUpdating().
    connect(CheckBox_Invert, &QCheckBox::toggled, this, Guarded([this] { CheckBox_InvertClick(); }));
    connect(CheckBox_Window, &QCheckBox::toggled, this, Guarded([this] { CheckBox_WindowClick(); }));
}

void TFrame_ViewIOSetpointParamEdit::CreateForObject(QObject* parent, TObject* object) {
    TFrame_View::CreateForObject(parent, object);
    LoadFromObject();
}

void TFrame_ViewIOSetpointParamEdit::CreateForObjects(QObject* parent, const TObjectArray& objects,
                                                      TObject* object) {
    TFrame_View::CreateForObjects(parent, objects, object);
    LoadFromObject();
}

void TFrame_ViewIOSetpointParamEdit::ObjectAssigned() {
    TFrame_View::ObjectAssigned();
    // May leave FPoint null; RefreshAll, ValidateInput and ApplyInput each test it before use.
    FPoint = AsIOAin(Obj());
}

void TFrame_ViewIOSetpointParamEdit::LoadFromObject() {
    // Must come before the refresh, which reads FPoint and not Obj().
    ObjectAssigned();
    RefreshAllUpdating();
}

void TFrame_ViewIOSetpointParamEdit::RefreshAll() {
    // Cleared first so that without a point no units of an earlier one remain.
    SetLabelText(Label_SPLowUnits, QString());
    SetLabelText(Label_SPHighUnits, QString());
    if (FPoint) {
        Edit_Low->setText(FloatToStrPrecision(15, FPoint->GetSetPointLow()));
        SetLabelText(Label_SPLowUnits, FPoint->Units());
        Edit_High->setText(FloatToStrPrecision(15, FPoint->GetSetPointHigh()));
        SetLabelText(Label_SPHighUnits, FPoint->Units());
        CheckBox_Invert->setChecked(FPoint->GetSetPointInvert());
        CheckBox_Window->setChecked(FPoint->GetSetpointWindow());
    }
    // Called outright because setChecked emits nothing when the state stays the same, and the
    // handlers skip the picture while updating.
    UpdatePicture();
    SetRefreshed();
}

void TFrame_ViewIOSetpointParamEdit::CheckBox_InvertClick() {
    // A refresh sets the boxes one after the other; drawing here would load a picture for a
    // half-updated pair. RefreshAll draws once when both are set.
    if (!IsUpdating())
        UpdatePicture();
}

void TFrame_ViewIOSetpointParamEdit::CheckBox_WindowClick() {
    if (!IsUpdating())
        UpdatePicture();
}

QString TFrame_ViewIOSetpointParamEdit::PictureFileName(bool window, bool invert) {
    if (window)
        return invert ? QStringLiteral("SetpointWindowInv.BMP") : QStringLiteral("SetpointWindow.BMP");
    return invert ? QStringLiteral("SetpointStandardInv.BMP") : QStringLiteral("SetpointStandard.BMP");
}

void TFrame_ViewIOSetpointParamEdit::UpdatePicture() {
    const QString path = MatchFileNameCase(
        ImageFolder() + PictureFileName(CheckBox_Window->isChecked(), CheckBox_Invert->isChecked()));
    QPixmap picture;
    // With an empty folder the path would be a bare file name, which Qt looks up in the working
    // directory, so that case counts as not loaded.
    if (!ImageFolder().isEmpty() && picture.load(path)) {
        Image_Setpoint->setPixmap(picture);
        Image_Setpoint->show();
        FPictureFile = path;
    } else {
        Image_Setpoint->clear();
        Image_Setpoint->hide();
        FPictureFile.clear();
    }
}

// Needs a non-null FPoint, which both callers test first. The outputs are meaningful only on true:
// low may already be written when high fails.
bool TFrame_ViewIOSetpointParamEdit::ParseSetPoints(bool showMessages, double& low, double& high) {
    const TDoubleRange limits = FPoint->GetSetPointLimits();
    QString message;
    // The || stops at the first failure, so a bad low value hides a bad high one and the user gets
    // one error at a time.
    if (!StrToFloatChecked(Edit_Low->text(), QStringLiteral("Invalid Low Setpoint Value"),
                           WithRange(QStringLiteral("Low setpoint value is outside the valid range"), limits,
                                     FPoint->Units()),
                           showMessages, message, low, limits) ||
        !StrToFloatChecked(Edit_High->text(), QStringLiteral("Invalid High Setpoint Value"),
                           WithRange(QStringLiteral("High setpoint value is outside the valid range"), limits,
                                     FPoint->Units()),
                           showMessages, message, high, limits))
        return false;
    // Equal set points pass: 5 and 5 are accepted, 6 and 5 are refused.
    if (low > high) {
        if (showMessages)
            ShowErrorBox(QStringLiteral("The low setpoint must be smaller than the high setpoint"));
        return false;
    }
    return true;
}

bool TFrame_ViewIOSetpointParamEdit::ValidateInput(bool showMessages) {
    double low = 0;
    double high = 0;
    return FPoint && ParseSetPoints(showMessages, low, high);
}

bool TFrame_ViewIOSetpointParamEdit::ApplyInput() {
    double low = 0;
    double high = 0;
    // Both values are parsed and compared before the first setter runs, so refused input leaves
    // the point's set points and flags untouched.
    if (!FPoint || !ParseSetPoints(true, low, high))
        return false;
    FPoint->SetSetPointLow(low);
    FPoint->SetSetPointHigh(high);
    FPoint->SetSetPointInvert(CheckBox_Invert->isChecked());
    FPoint->SetSetpointWindow(CheckBox_Window->isChecked());
    return true;
}
