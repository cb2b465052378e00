// The start page shown while no project is open.
#pragma once

#include "views/DialogControls.h"
#include "views/FrameView.h"

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

// Re-open the previous project, open an existing one or create a new one; each button calls the callback
// the main window sets.
class TFrame_ViewStartUp : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewStartUp)
public:
    using TCallback = std::function<void()>;

    TFrame_ViewStartUp();

    // Shows the trimmed name; the re-open button and both previous-project labels are enabled only when it
    // is not empty.
    void SetPreviousProject(const QString& fileName);
    const QString& PreviousProject() const { return FPreviousProject; }

    void SetOnNewProject(TCallback callback) { FOnNewProject = std::move(callback); }
    void SetOnOpenProject(TCallback callback) { FOnOpenProject = std::move(callback); }
    void SetOnReopenProject(TCallback callback) { FOnReopenProject = std::move(callback); }

    QLabel* Image_MainLogo = nullptr;
    QLabel* Label_Title = nullptr;
    QGroupBox* ProjectSelect_GroupBox = nullptr;
    QPushButton* BitBtn_OpenPreviousProject = nullptr;
    QLabel* Label_PreviousProjectLabel = nullptr;
    TElidedLabel* Label_PreviousProject = nullptr;
    QPushButton* BitBtn_OpenExistingProject = nullptr;
    QPushButton* BitBtn_OpenNewProject = nullptr;

protected:
    void Create(QObject* owner) override;

private:
    void BuildControls();

    QString FPreviousProject;
    TCallback FOnNewProject;
    TCallback FOnOpenProject;
    TCallback FOnReopenProject;
};
