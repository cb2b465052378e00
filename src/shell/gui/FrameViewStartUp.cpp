/*
 * Builds the start page with a logo, a title and three buttons to reopen, open or create a
 * project. The page opens nothing itself: each button runs a callback held by the frame, if one is
 * set. The constructor lays out the controls, Create fills in the title from the settings, and
 * SetPreviousProject shows the last path and turns the reopen controls on or off.
 */
#include "FrameViewStartUp.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/IniUnit.h"
#include "foundation/gui/ControlDetails.h"
#include "views/ProgramResources.h"
#include "views/ScreenScale.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewStartUp, TFrame_View)

namespace {

// The design of the page.
constexpr int kWidth = 440;
constexpr int kHeight = 280;
constexpr int kMargin = 16;
constexpr int kLogoSize = 64;
constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 25;

// The product logo: a rounded square with the program's initial.
QPixmap MainLogo() {
    const int size = ScaleValue(kLogoSize);
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents, so without this the corners outside the rounded square
    // could show anything.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 84, 160));
    painter.setPen(Qt::NoPen);
    // The corner radius is a sixth of the size and the letter two thirds of it: at 64 pixels,
    // integer division gives 10 and 42.
    painter.drawRoundedRect(0, 0, size, size, size / 6, size / 6);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size * 2 / 3);
    painter.setFont(font);
    // The pen was switched off to draw the square without an outline; text is drawn with the pen
    // and would not appear without one.
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("T"));
    return pixmap;
}

// Buttons share the left margin and the size, so only the top is passed, in design units.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, int top) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(ScaleValue(kMargin), ScaleValue(top), ScaleValue(kButtonWidth),
                        ScaleValue(kButtonHeight));
    return button;
}

void Call(const TFrame_ViewStartUp::TCallback& callback) {
    // A button whose callback has not been set does nothing when clicked.
    if (callback)
        callback();
}

} // namespace

TFrame_ViewStartUp::TFrame_ViewStartUp() {
    BuildControls();
}

void TFrame_ViewStartUp::Create(QObject* owner) {
    TFrame_View::Create(owner);
    // Without a settings object the title is empty. The label was built with no text, so it has to
    // be resized once the title is known.
    Label_Title->setText(TessoraINI() ? TessoraINI()->GetTitle() : QString());
    Label_Title->adjustSize();
}

void TFrame_ViewStartUp::BuildControls() {
    resize(ScaleValue(kWidth), ScaleValue(kHeight));
    Image_MainLogo = new QLabel(this);
    Image_MainLogo->setObjectName(QStringLiteral("Image_MainLogo"));
    Image_MainLogo->setPixmap(MainLogo());
    Image_MainLogo->setGeometry(ScaleValue(kMargin), ScaleValue(kMargin), ScaleValue(kLogoSize),
                                ScaleValue(kLogoSize));
    // Starts right of the logo with a margin on both sides: 16 + 64 + 16 = 96.
    Label_Title = MakeLabel(this, QStringLiteral("Label_Title"), QString(), 2 * kMargin + kLogoSize, 36);
    QFont titleFont = Label_Title->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() * 2);
    Label_Title->setFont(titleFont);
    ProjectSelect_GroupBox = new QGroupBox(QStringLiteral("Project Selection"), this);
    ProjectSelect_GroupBox->setObjectName(QStringLiteral("ProjectSelect_GroupBox"));
    ProjectSelect_GroupBox->setGeometry(ScaleValue(kMargin), ScaleValue(2 * kMargin + kLogoSize),
                                        ScaleValue(kWidth - 2 * kMargin), ScaleValue(150));
    // Anchored left and right, the group box changes its width with the frame. The path label
    // below is anchored in the same way inside the group box, so it widens too.
    SetAnchors(ProjectSelect_GroupBox, akLeft | akTop | akRight);
    BitBtn_OpenPreviousProject =
        MakeButton(ProjectSelect_GroupBox, QStringLiteral("BitBtn_OpenPreviousProject"),
                   QStringLiteral("Re-Open Previous Project"), 24);
    Label_PreviousProjectLabel =
        MakeLabel(ProjectSelect_GroupBox, QStringLiteral("Label_PreviousProjectLabel"),
                  QStringLiteral("Previous Project:"), kMargin, 56);
    // The path follows its caption at any font and takes the rest of the group box's width.
    Label_PreviousProject = new TElidedLabel(ProjectSelect_GroupBox);
    Label_PreviousProject->setObjectName(QStringLiteral("Label_PreviousProject"));
    // Unscaled, a caption at 16 with width 84 puts the path at 106. In a group box 440 - 32 = 408
    // wide, it then gets 408 - 106 - 16 = 286.
    const int pathLeft =
        Label_PreviousProjectLabel->x() + Label_PreviousProjectLabel->width() + ScaleValue(6);
    Label_PreviousProject->setGeometry(pathLeft, Label_PreviousProjectLabel->y(),
                                       ProjectSelect_GroupBox->width() - pathLeft - ScaleValue(kMargin),
                                       Label_PreviousProjectLabel->height());
    SetAnchors(Label_PreviousProject, akLeft | akTop | akRight);
    FollowAnchors(ProjectSelect_GroupBox);
    FollowAnchors(this);
    Label_PreviousProject->setContextMenuPolicy(Qt::CustomContextMenu);
    BitBtn_OpenExistingProject =
        MakeButton(ProjectSelect_GroupBox, QStringLiteral("BitBtn_OpenExistingProject"),
                   QStringLiteral("Open Existing Project"), 80);
    BitBtn_OpenNewProject = MakeButton(ProjectSelect_GroupBox, QStringLiteral("BitBtn_OpenNewProject"),
                                       QStringLiteral("Create New Project"), 112);
    // The lambdas capture the frame and read the callback at the time of the click, so callbacks
    // may be set or replaced after construction.
    connect(BitBtn_OpenPreviousProject, &QPushButton::clicked, this,
            Guarded([this] { Call(FOnReopenProject); }));
    connect(BitBtn_OpenExistingProject, &QPushButton::clicked, this,
            Guarded([this] { Call(FOnOpenProject); }));
    connect(BitBtn_OpenNewProject, &QPushButton::clicked, this, Guarded([this] { Call(FOnNewProject); }));
    connect(Label_PreviousProject, &QLabel::customContextMenuRequested, this, [this](const QPoint& point) {
        // The point arrives relative to the label and is turned into a screen position for the
        // menu.
        PopupSharedLabelMenu(Label_PreviousProject, Label_PreviousProject->mapToGlobal(point));
    });
}

void TFrame_ViewStartUp::SetPreviousProject(const QString& fileName) {
    // Trimming comes first, so a name made of spaces counts as no previous project: the path is
    // blank and the button, caption and path are disabled. Only the text is judged here, not
    // whether the file exists.
    FPreviousProject = fileName.trimmed();
    Label_PreviousProject->SetText(FPreviousProject);
    const bool any = !FPreviousProject.isEmpty();
    BitBtn_OpenPreviousProject->setEnabled(any);
    Label_PreviousProjectLabel->setEnabled(any);
    Label_PreviousProject->setEnabled(any);
}
