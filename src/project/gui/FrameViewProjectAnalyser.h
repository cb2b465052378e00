// The small radio traffic panel of a project: icon and short text, flashing when the traffic is too heavy.
#pragma once

#include "views/FrameView.h"

#include <QIcon>
#include <QList>

#include <memory>

class QLabel;
class QTimer;
class TProject;
class TProjectAnalyser;

// The panel's own four radio-message icons, used while the main window publishes no list: 0 the warning of
// the flashing "on" phase, 1 normal, 2 high, 3 too heavy.
QList<QIcon> AnalyserImages();

class TFrame_ViewAnalyser : public TFrame_View {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewAnalyser)
};

// Shows its own analyser of the project; the report on click and as hint.
class TFrame_ViewProjectAnalyserBasic : public TFrame_ViewAnalyser {
    Q_OBJECT
    T_DECLARE_CLASS(TFrame_ViewProjectAnalyserBasic)
public:
    static constexpr int DesignWidth = 278;
    static constexpr int DesignHeight = 40;
    static constexpr int FlasherInterval = 400;
    static constexpr int DelayedRefreshInterval = 10;

    TFrame_ViewProjectAnalyserBasic();
    // Frees the analyser.
    ~TFrame_ViewProjectAnalyserBasic() override;

    // A notification about the project or the analyser, but 1102, restarts the delayed refresh.
    void ViewNotify(const TViewNotification& record) override;
    void Refresh();
    void Timer_FlasherTimer();
    void Timer_DelayedRefreshTimer();
    // The report in a message box.
    void ImageClick();

    TProjectAnalyser* Analyser() const { return FAnalyser.get(); }
    bool Flashing() const { return FFlashing; }
    bool FlashOn() const { return FFlashOn; }
    int ShownImageIndex() const { return FShownImage; }
    int DesignFontHeight() const { return FDesignFontHeight; }
    int RefreshCount() const { return FRefreshCount; }

    QLabel* Image = nullptr;
    QLabel* Label_AbrevMsg = nullptr;
    QList<QIcon> ImageList;
    QTimer* Timer_Flasher = nullptr;
    QTimer* Timer_DelayedRefresh = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ShowLabel(bool heavy);

    TProject* FProject = nullptr;
    std::unique_ptr<TProjectAnalyser> FAnalyser;
    bool FFlashing = false;
    bool FFlashOn = false;
    int FShownImage = -1;
    int FDesignFontHeight = 0;
    int FRefreshCount = 0;
};
