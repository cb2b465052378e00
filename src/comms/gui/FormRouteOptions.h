// The dialog that shows the route changes a connection over the radio needs and lets the user choose.
#pragma once

#include "platform/PcNetBackend.h"

#include <QDialog>

#include <array>

class QFrame;
class QLabel;
class QPushButton;

// Results: 1 "Modify Routes", 5 "Use Existing Route", 2 "Cancel". Rows are in host order.
class TForm_RouteOption : public QDialog {
    Q_OBJECT
public:
    explicit TForm_RouteOption(QWidget* owner = nullptr);

    void ShowRouteToAdd(const TMibIpForwardRow& row);
    void HideRouteToAdd();
    void ShowExistingRoute(const TMibIpForwardRow& row);
    void HideExistingRoute();
    void ShowRoutesToDelete(const TMibIpForwardRowArray& rows);
    // Places the buttons one button height below the last visible panel and fits the height to them.
    void ArrangeButtons();
    int BottomMargin() const { return FBottomMargin; }
    // Escape gives "Cancel"'s result.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QFrame* AddPanel(const char* name, QLabel*& label, const char* labelName, const QString& text);
    QPushButton* AddButton(const char* name, const QString& caption, int left, int result);
    // Stacks the visible panels from the top, as panels aligned to the top do.
    void AlignPanels();
    static void SetLabelText(QLabel* label, const QString& text);

    QFrame* Panel_Why;
    QLabel* Label_Why;
    QLabel* Label_Instruction;
    QFrame* Panel_RoutesToDelete;
    QLabel* Label_RoutesToDelete;
    QFrame* Panel_RouteToAdd;
    QLabel* Label_RouteToAdd;
    QFrame* Panel_RouteExisting;
    QLabel* Label_RouteExisting;
    QPushButton* BitBtn_ModifyRoutes;
    QPushButton* BitBtn_UseExistingRoute;
    QPushButton* BitBtn_Cancel;
    std::array<QFrame*, 4> Panels{};
    int FBottomMargin = 0;
};
