/*
 * Builds a dialog without layouts: panels are stacked by hand and the buttons are placed below
 * them. The Show and Hide methods set a panel's text and visibility and restack the panels, but
 * leave the buttons where they are. These are arranged when the dialog is shown, so a change made
 * while it is open needs a call of ArrangeButtons. Each button closes the dialog with its own
 * result code.
 */
#include "FormRouteOptions.h"

#include "comms/PCNetworkTools.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int FormWidth = 600;
constexpr int LabelLeft = 8;
constexpr int ButtonWidth = 120;
constexpr int ButtonHeight = 25;

// Each row begins with a line break, so the text can follow a heading directly.
QString RouteRowsText(const TMibIpForwardRowArray& rows) {
    QString text;
    for (const TMibIpForwardRow& row : rows)
        text += QStringLiteral("\r\n") + FormatRouteRow(row);
    return text;
}

} // namespace

TForm_RouteOption::TForm_RouteOption(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Form_RouteOption"));
    setWindowTitle(QStringLiteral("Route Options"));
    setFixedWidth(FormWidth);
    Panel_Why =
        AddPanel("Panel_Why", Label_Why, "Label_Why",
                 QStringLiteral("It is neccessary to configure the PC Routing table to connect to the "
                                "remote module over the radio."));
    Label_Why->setWordWrap(true);
    // The width is fixed before adjustSize so that the height fits the wrapped text; the
    // instruction below is placed by that height.
    Label_Why->setFixedWidth(FormWidth - 2 * LabelLeft);
    Label_Why->adjustSize();
    Label_Instruction = new QLabel(
        QStringLiteral("Click Modify Routes to automatically configure the necessary routes."), Panel_Why);
    Label_Instruction->setObjectName(QStringLiteral("Label_Instruction"));
    Label_Instruction->move(LabelLeft, Label_Why->y() + Label_Why->height() + 6);
    Label_Instruction->adjustSize();
    Panel_RoutesToDelete = AddPanel("Panel_RoutesToDelete", Label_RoutesToDelete, "Label_RoutesToDelete",
                                    QStringLiteral("These Routes will be deleted:"));
    Panel_RouteToAdd = AddPanel("Panel_RouteToAdd", Label_RouteToAdd, "Label_RouteToAdd",
                                QStringLiteral("This Route will be added:"));
    Panel_RouteExisting =
        AddPanel("Panel_RouteExisting", Label_RouteExisting, "Label_RouteExisting",
                 QStringLiteral("If you know the following route is correct click Use Existing Route."));
    // In order from top to bottom. AlignPanels walks this array, so it must be filled before the
    // first call.
    Panels = {Panel_Why, Panel_RoutesToDelete, Panel_RouteToAdd, Panel_RouteExisting};
    Panel_Why->resize(FormWidth, Label_Instruction->y() + Label_Instruction->height() + 8);
    for (QFrame* panel : {Panel_RoutesToDelete, Panel_RouteToAdd, Panel_RouteExisting}) {
        panel->resize(FormWidth, 48);
        // Each of these panels holds a single label, so findChild has no choice to make; the fixed
        // font keeps the columns of the route rows in line.
        panel->findChild<QLabel*>()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }
    AlignPanels();
    const int buttonTop = Panel_RouteExisting->y() + Panel_RouteExisting->height() + ButtonHeight;
    BitBtn_ModifyRoutes = AddButton("BitBtn_ModifyRoutes", QStringLiteral("Modify Routes"), 40, 1);
    BitBtn_UseExistingRoute =
        AddButton("BitBtn_UseExistingRoute", QStringLiteral("Use Existing Route"), 240, 5);
    BitBtn_Cancel = AddButton("BitBtn_Cancel", QStringLiteral("Cancel"), 440, 2);
    for (QPushButton* button : {BitBtn_ModifyRoutes, BitBtn_UseExistingRoute, BitBtn_Cancel})
        button->move(button->x(), buttonTop);
    BitBtn_ModifyRoutes->setDefault(true);
    // Stays hidden until ShowExistingRoute offers a route to use.
    BitBtn_UseExistingRoute->hide();
    // The 12 pixels below the buttons become part of the bottom margin that showEvent measures.
    setFixedHeight(buttonTop + ButtonHeight + 12);
}

// Hands the new label back through the reference, so one call sets both the panel and the label
// member. The dialog owns the panel and the panel owns the label.
QFrame* TForm_RouteOption::AddPanel(const char* name, QLabel*& label, const char* labelName,
                                    const QString& text) {
    auto* panel = new QFrame(this);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::NoFrame);
    label = new QLabel(text, panel);
    label->setObjectName(QString::fromLatin1(labelName));
    label->move(LabelLeft, 8);
    label->adjustSize();
    return panel;
}

QPushButton* TForm_RouteOption::AddButton(const char* name, const QString& caption, int left, int result) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    // The top is only a placeholder; the constructor moves the buttons once the panel heights are
    // known.
    button->setGeometry(left, 0, ButtonWidth, ButtonHeight);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

void TForm_RouteOption::AlignPanels() {
    int top = 0;
    for (QFrame* panel : Panels) {
        // isHidden tells whether the panel itself was hidden. isVisible would be false for every
        // panel until the dialog is on the screen, and nothing would be stacked.
        if (panel->isHidden())
            continue;
        panel->setGeometry(0, top, width(), panel->height());
        top += panel->height();
    }
}

void TForm_RouteOption::SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    // No layout resizes the label, and ShowRoutesToDelete reads its height right after this.
    label->adjustSize();
}

void TForm_RouteOption::ShowRouteToAdd(const TMibIpForwardRow& row) {
    Panel_RouteToAdd->show();
    SetLabelText(Label_RouteToAdd, QStringLiteral("This Route will be added:\r\n") + FormatRouteRow(row));
    AlignPanels();
}

void TForm_RouteOption::HideRouteToAdd() {
    Panel_RouteToAdd->hide();
    AlignPanels();
}

void TForm_RouteOption::ShowExistingRoute(const TMibIpForwardRow& row) {
    Panel_RouteExisting->show();
    BitBtn_UseExistingRoute->show();
    SetLabelText(
        Label_RouteExisting,
        QStringLiteral("If you know the following route is correct click Use Existing Route instead.\r\n") +
            FormatRouteRow(row));
    AlignPanels();
}

void TForm_RouteOption::HideExistingRoute() {
    Panel_RouteExisting->hide();
    BitBtn_UseExistingRoute->hide();
    AlignPanels();
}

void TForm_RouteOption::ShowRoutesToDelete(const TMibIpForwardRowArray& rows) {
    if (rows.empty()) {
        Panel_RoutesToDelete->hide();
        AlignPanels();
        return;
    }
    Panel_RoutesToDelete->show();
    const QString heading = rows.size() == 1 ? QStringLiteral("This Route will be deleted:")
                                             : QStringLiteral("These Routes will be deleted:");
    SetLabelText(Label_RoutesToDelete, heading + RouteRowsText(rows));
    const int labelBottom = Label_RoutesToDelete->y() + Label_RoutesToDelete->height();
    // The panel grows but does not shrink: a label from 8 to 68 raises the initial height of 48 to
    // 68, and a shorter list later keeps 68.
    if (labelBottom > Panel_RoutesToDelete->height())
        Panel_RoutesToDelete->resize(Panel_RoutesToDelete->width(), labelBottom);
    AlignPanels();
}

void TForm_RouteOption::showEvent(QShowEvent* event) {
    // Measured once, at the first show, while the buttons still stand where the constructor put
    // them: 25 for the button and 12 below it give 37.
    if (FBottomMargin <= 0)
        FBottomMargin = std::max(height() - BitBtn_ModifyRoutes->y(), BitBtn_ModifyRoutes->height());
    ArrangeButtons();
    QDialog::showEvent(event);
}

void TForm_RouteOption::ArrangeButtons() {
    QFrame* last = Panel_Why;
    // Searched from the bottom of the stack upwards, so the first panel not hidden is the lowest
    // one. Panel_Why is the fallback, as no method hides it.
    for (QFrame* panel : {Panel_RouteExisting, Panel_RouteToAdd, Panel_RoutesToDelete}) {
        if (!panel->isHidden()) {
            last = panel;
            break;
        }
    }
    // Relies on positions that AlignPanels has already set. With the last panel ending at 150, the
    // buttons go to 175 and a margin of 37 makes the dialog 212 high.
    const int top = last->y() + last->height() + BitBtn_ModifyRoutes->height();
    for (QPushButton* button : {BitBtn_ModifyRoutes, BitBtn_UseExistingRoute, BitBtn_Cancel})
        button->move(button->x(), top);
    setFixedHeight(top + FBottomMargin);
}

// QDialog's own reject would end with 0, a result the callers' three codes do not include. Closing
// the window comes through here too.
void TForm_RouteOption::reject() {
    done(2);
}
