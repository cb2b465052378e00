/*
 * Shows a prepared report one page at a time and sends it to a printer, a PDF file or a CSV file.
 * The window owns the report; the page view holds a reference to it and the number of the page
 * shown, so the window asks the view where it is. Page buttons go through ShowPage, which lets the
 * view clamp the number, scrolls to the top and then updates the buttons from the clamped page.
 * The view's size follows from the viewport's width and is worked out again on a resize or a show.
 * Both file commands share SaveReportFile, which makes the content only once a file has been
 * chosen.
 */
#include "FormReportPreview.h"

#include "foundation/ExceptionGuard.h"
#include "platform/LockedFile.h"
#include "platform/UiServices.h"
#include "views/AlignControls.h"
#include "views/DialogControls.h"
#include "views/ScreenScale.h"

#include <QFrame>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// Desk left free on each side of the page, in pixels that are not scaled; the widest page below
// goes through ScaleValue.
constexpr int kPreviewDeskMargin = 16;
constexpr int kPreviewToolsHeight = 37;
constexpr int kPreviewMaxPageWidth = 1100;

} // namespace

QPushButton* MakeReportButton(QWidget* parent, const QString& name, const QString& caption,
                              const QRect& bounds) {
    QPushButton* button = MakeButton(parent, name, caption, bounds);
    // Qt makes push buttons in a dialog auto-default, and a focused one would then take Return
    // away from the default button.
    button->setAutoDefault(false);
    return button;
}

// ---- TReportPageView ----

TReportPageView::TReportPageView(QWidget* parent, const TPreparedReport& report)
    : QWidget(parent), FReport(report) {
    setObjectName(QStringLiteral("PaintBox_Page"));
}

// Takes numbers outside the report, so callers can pass Page() - 1 or Page() + 1 unchecked: with 5
// pages, 7 becomes 4 and -1 becomes 0. A report without pages gives page 0, because the upper
// bound is kept from falling to -1.
void TReportPageView::SetPage(int page) {
    FPage = std::clamp(page, 0, std::max(0, FReport.PageCount() - 1));
    update();
}

// The height follows from the page's proportions. At a scale of 1, a width of 900 leaves 868 for
// the page; a 210 by 297 page is then 1227 high, and the result is 900 by 1259. The page is not
// made narrower than 100, so a very small width gives a view wider than was asked for.
QSize TReportPageView::SizeForWidth(int width) const {
    const QSizeF page = FReport.PageSize();
    const int pageWidth = std::clamp(width - 2 * kPreviewDeskMargin, 100, ScaleValue(kPreviewMaxPageWidth));
    const int pageHeight = int(pageWidth * page.height() / page.width());
    return {std::max(width, pageWidth + 2 * kPreviewDeskMargin), pageHeight + 2 * kPreviewDeskMargin};
}

void TReportPageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x80, 0x88, 0x94));
    const QSize size = SizeForWidth(width());
    const int pageWidth = size.width() - 2 * kPreviewDeskMargin;
    const int pageHeight = size.height() - 2 * kPreviewDeskMargin;
    const QRectF target((width() - pageWidth) / 2.0, kPreviewDeskMargin, pageWidth, pageHeight);
    // The shadow, 3 pixels right and down, has to be filled before the page is painted or it would
    // cover it.
    painter.fillRect(target.translated(3, 3), QColor(0x50, 0x56, 0x60));
    painter.setRenderHint(QPainter::Antialiasing);
    FReport.PaintPage(painter, FPage, target);
}

// ---- TForm_ReportPreview ----

TForm_ReportPreview::TForm_ReportPreview(QObject* owner, TPreparedReport report)
    : TForm(owner), FReport(std::move(report)) {
    setObjectName(QStringLiteral("Form_ReportPreview"));
    // Read from FReport, since the parameter has been moved from by now.
    const QString title = FReport.Template().Title;
    setWindowTitle(title.isEmpty() ? QStringLiteral("Preview") : QStringLiteral("Preview - ") + title);
    Panel_Tools = MakeControl<QFrame>(this, QStringLiteral("Panel_Tools"), {0, 0, 900, kPreviewToolsHeight});
    Panel_Tools->setFrameShape(QFrame::StyledPanel);
    BitBtn_Print = MakeReportButton(Panel_Tools, QStringLiteral("BitBtn_Print"), QStringLiteral("Print"),
                                    {8, 6, 75, 25});
    BitBtn_SavePDF = MakeReportButton(Panel_Tools, QStringLiteral("BitBtn_SavePDF"),
                                      QStringLiteral("Save PDF"), {88, 6, 80, 25});
    BitBtn_SaveCSV = MakeReportButton(Panel_Tools, QStringLiteral("BitBtn_SaveCSV"),
                                      QStringLiteral("Save CSV"), {173, 6, 80, 25});
    BitBtn_FirstPage = MakeReportButton(Panel_Tools, QStringLiteral("BitBtn_FirstPage"), QStringLiteral("|<"),
                                        {280, 6, 32, 25});
    BitBtn_PriorPage = MakeReportButton(Panel_Tools, QStringLiteral("BitBtn_PriorPage"), QStringLiteral("<"),
                                        {315, 6, 32, 25});
    Label_Page = MakeControl<QLabel>(Panel_Tools, QStringLiteral("Label_Page"), {352, 6, 110, 25});
    Label_Page->setAlignment(Qt::AlignCenter);
    BitBtn_NextPage = MakeReportButton(Panel_Tools, QStringLiteral("BitBtn_NextPage"), QStringLiteral(">"),
                                       {467, 6, 32, 25});
    BitBtn_LastPage = MakeReportButton(Panel_Tools, QStringLiteral("BitBtn_LastPage"), QStringLiteral(">|"),
                                       {502, 6, 32, 25});
    BitBtn_Close = MakeReportButton(Panel_Tools, QStringLiteral("BitBtn_Close"), QStringLiteral("Close"),
                                    {560, 6, 75, 25});
    // The only default button of the window, so Return closes the preview and does not print or
    // save.
    BitBtn_Close->setDefault(true);
    SetButtonModalResult(BitBtn_Close, mrCancel);
    SetCancelButton(BitBtn_Close);
    ScrollBox_Page = MakeControl<QScrollArea>(this, QStringLiteral("ScrollBox_Page"), {0, 37, 900, 600});
    ScrollBox_Page->setFrameShape(QFrame::NoFrame);
    // The page is as wide as the view: only its length scrolls.
    ScrollBox_Page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With both policies fixed, no bar comes or goes as the page grows, so the viewport width that
    // LayoutPage reads does not depend on the size it sets.
    ScrollBox_Page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PaintBox_Page = new TReportPageView(ScrollBox_Page, FReport);
    // The scroll area takes ownership of the view. It is not told to resize its widget, so the
    // view keeps the size that LayoutPage gives it.
    ScrollBox_Page->setWidget(PaintBox_Page);
    SetAlign(Panel_Tools, TAlign::alTop);
    SetAlign(ScrollBox_Page, TAlign::alClient);

    // The printing and saving commands can fail, and Qt does not support an exception leaving a
    // slot through the event loop, hence the guard.
    connect(BitBtn_Print, &QPushButton::clicked, this, Guarded([this] { PrintReport(); }));
    connect(BitBtn_SavePDF, &QPushButton::clicked, this, Guarded([this] { SavePdf(); }));
    connect(BitBtn_SaveCSV, &QPushButton::clicked, this, Guarded([this] { SaveCsv(); }));
    connect(BitBtn_FirstPage, &QPushButton::clicked, this, [this] { ShowPage(0); });
    connect(BitBtn_PriorPage, &QPushButton::clicked, this, [this] { ShowPage(Page() - 1); });
    connect(BitBtn_NextPage, &QPushButton::clicked, this, [this] { ShowPage(Page() + 1); });
    connect(BitBtn_LastPage, &QPushButton::clicked, this, [this] { ShowPage(FReport.PageCount() - 1); });
    // Sized after the controls are made, because a resize event reaches LayoutPage, which uses the
    // scroll box and the page view.
    SetClientSize(ScaleValue(900), ScaleValue(720));
    // ShowPage has not run yet, so the label and the page buttons get their first state here.
    UpdatePageControls();
}

int TForm_ReportPreview::Page() const {
    return PaintBox_Page->Page();
}

void TForm_ReportPreview::ShowPage(int page) {
    PaintBox_Page->SetPage(page);
    // Without this the new page would open at the scroll position of the one before.
    ScrollBox_Page->verticalScrollBar()->setValue(0);
    UpdatePageControls();
}

// Pages count from 0, so of 3 pages the last is 2, and 2 + 1 < 3 turns Next and Last off. Without
// pages the four buttons are off.
void TForm_ReportPreview::UpdatePageControls() {
    const int page = Page();
    const int count = FReport.PageCount();
    Label_Page->setText(TPreparedReport::PageNumberText(page, count));
    BitBtn_FirstPage->setEnabled(page > 0);
    BitBtn_PriorPage->setEnabled(page > 0);
    BitBtn_NextPage->setEnabled(page + 1 < count);
    BitBtn_LastPage->setEnabled(page + 1 < count);
}

void TForm_ReportPreview::LayoutPage() {
    const QSize viewport = ScrollBox_Page->viewport()->size();
    const QSize size = PaintBox_Page->SizeForWidth(viewport.width());
    // At least as high as the viewport, so the desk colour also fills the space below a short
    // page.
    PaintBox_Page->resize(size.width(), std::max(size.height(), viewport.height()));
}

void TForm_ReportPreview::resizeEvent(QResizeEvent* event) {
    // The base class handles the event first, as LayoutPage reads the viewport's size.
    TForm::resizeEvent(event);
    LayoutPage();
}

void TForm_ReportPreview::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    LayoutPage();
}

// Replaces the characters that Windows forbids in file names: " Sales 1/2 " with ".pdf" gives
// "Sales 1_2.pdf". A title of blanks only is empty after trimming and gives "Report.pdf".
QString TForm_ReportPreview::SuggestedFileName(const QString& extension) const {
    QString name = FReport.Template().Title.trimmed();
    name.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|])")), QStringLiteral("_"));
    return (name.isEmpty() ? QStringLiteral("Report") : name) + extension;
}

void TForm_ReportPreview::PrintReport() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(FReport.Template().Title);
    // Set before the dialog opens, so the dialog starts from the template's orientation.
    printer.setPageOrientation(FReport.Template().Orientation == TReportOrientation::Landscape
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // The upper bound is at least 1, so an empty report does not give a range from 1 to 0.
    dialog.setMinMax(1, std::max(1, FReport.PageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    FReport.Print(printer);
}

void TForm_ReportPreview::SavePdf() {
    SaveReportFile(QStringLiteral("Save PDF"), QStringLiteral("PDF Files|*.pdf|All Files|*.*"),
                   QStringLiteral(".pdf"), [this] { return FReport.ToPdf(); });
}

void TForm_ReportPreview::SaveCsv() {
    SaveReportFile(QStringLiteral("Save CSV"), QStringLiteral("CSV Files|*.csv|All Files|*.*"),
                   QStringLiteral(".csv"), [this] { return FReport.ToCsv().toUtf8(); });
}

void TForm_ReportPreview::SaveReportFile(const QString& title, const QString& filter,
                                         const QString& extension,
                                         const std::function<QByteArray()>& content) {
    // Filled by position, so the values must stay in the order of TFileDialogRequest's members.
    const TFileDialogRequest request{title,     filter, 1,   QString(), SuggestedFileName(extension),
                                     extension, false,  true};
    QString fileName;
    // A cancelled dialog makes no content. Otherwise the content is complete before
    // WriteFileAtomically is entered, so a failure while making it leaves an existing file as it
    // was.
    if (TUiServices::Instance().SaveFileDialog(request, fileName))
        WriteFileAtomically(fileName, content());
}
