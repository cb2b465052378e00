// The frame of a project's node: name, location, notes, password protection and the traffic panel.
#pragma once

#include "views/FrameView.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFrame_ViewProjectAnalyserBasic;
class TProject;
class TSpinEdit;
class TXMLProject;

// "ProjectView_" + a counter. The name is applied on Enter or leaving its edit (a refused name keeps the
// frame from being left), the note on leaving the memo; ticking "Enabled" encrypts the project's data
// with a new password, clearing it asks for the current one. Switching protection saves every unit again
// before the file is written, so that the module passwords only ever stand in an encrypted file.
class TFrame_ViewProject : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewProject)
public:
    static constexpr int PasswordMinLength = 6;
    static constexpr int PasswordMaxLength = 40;

    TFrame_ViewProject();
    ~TFrame_ViewProject() override;

    void RefreshAll() override;
    void ViewNotify(const TViewNotification& record) override;
    // The name edit's rename, or the memo's leave; true elsewhere.
    bool CommitFieldEdit() override;
    void RegisterViewedObject() override;
    void UnregisterViewedObjects() override;

    // Renames the project; false (the message in the bubble hint) when refused.
    bool ApplyName();
    void ApplyNote();
    void CheckBox_PasswordProtectionEnableClick();
    void BitBtn_ChangePasswordClick();

    TProject* Project() const { return FProject; }
    TFrame_ViewProjectAnalyserBasic* AnalyserPanel() const { return FAnalyser; }

    QFrame* Panel_ProjectInfoTop = nullptr;
    QLabel* Image_ProjectInfoLogoTop = nullptr;
    QFrame* Panel_InfoBottom = nullptr;
    QLabel* Image_ProjectInfoLogoBottom = nullptr;
    QGroupBox* GroupBox_ProjectInfo = nullptr;
    QLabel* Label_Name = nullptr;
    QLineEdit* Edit_ProjectName = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label_ProjectLocation = nullptr;
    QGroupBox* GroupBox_PasswordProtection = nullptr;
    QCheckBox* CheckBox_PasswordProtectionEnable = nullptr;
    QPushButton* BitBtn_ChangePassword = nullptr;
    QPushButton* BitBtn_ProjectPassword = nullptr;
    QGroupBox* GroupBox10 = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo_ProjectNote = nullptr;
    QCheckBox* CheckBox_EnableSecurity = nullptr;
    QPushButton* BitBtn_EditSystemAddress = nullptr;
    QPushButton* BitBtn_EditSecKey = nullptr;
    QLabel* Label5 = nullptr;
    TSpinEdit* Edit_SpinEdit = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void BeforeCreate() override;
    QString GetUniqueName() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildInformation(QWidget* parent);
    void BuildSystemConfiguration(QWidget* parent);
    void CreateAnalyserPanel();
    TXMLProject* Document() const;
    void SetProtectionBox(bool checked);
    // Saves every unit (their module passwords follow the document's encryption), then commits.
    void CommitProtectionChange();
    void RefreshLocation();

    TProject* FProject = nullptr;
    TFrame_ViewProjectAnalyserBasic* FAnalyser = nullptr;
    TObjectRef FDocument;
    bool FDocumentWatched = false;
};
