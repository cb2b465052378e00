// The set-point pane of the "IO Edit" dialog: low and high set points of an analogue input, inverted or
// window behaviour, and the picture of that behaviour.
#pragma once

#include "views/FrameView.h"

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class TIOAin;

// Over an analogue input: its two set points checked against the point's limits (low not above high) and
// written on Apply together with the two flags. The picture comes from the program's "IMG" folder; a
// missing or unreadable file only hides it.
class TFrame_ViewIOSetpointParamEdit : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewIOSetpointParamEdit)
public:
    TFrame_ViewIOSetpointParamEdit();

    void ObjectAssigned() override;
    void LoadFromObject() override;
    void RefreshAll() override;
    // False without an analogue input; the first failure is shown in an error box when asked.
    bool ValidateInput(bool showMessages) override;
    // Validation with messages, then the set points and the two flags are written.
    bool ApplyInput() override;

    void CheckBox_InvertClick();
    void CheckBox_WindowClick();
    // The picture named by the two check boxes, hidden when it does not load.
    void UpdatePicture();
    // The picture's file name for the two check boxes.
    static QString PictureFileName(bool window, bool invert);
    // The file shown, empty while the picture is hidden.
    const QString& PictureFile() const { return FPictureFile; }

    TIOAin* Point() const { return FPoint; }

    QLabel* Label_Low = nullptr;
    QLineEdit* Edit_Low = nullptr;
    QLabel* Label_SPLowUnits = nullptr;
    QLabel* Label_High = nullptr;
    QLineEdit* Edit_High = nullptr;
    QLabel* Label_SPHighUnits = nullptr;
    QCheckBox* CheckBox_Invert = nullptr;
    QCheckBox* CheckBox_Window = nullptr;
    QLabel* Image_Setpoint = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object) override;

private:
    void BuildControls();
    // The entered set points, checked against the point's limits; false at the first failure.
    bool ParseSetPoints(bool showMessages, double& low, double& high);

    TIOAin* FPoint = nullptr;
    QString FPictureFile;
};
