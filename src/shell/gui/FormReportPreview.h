// The report preview: the prepared pages one at a time, printed, or saved as a PDF or CSV file.
#pragma once

#include "PreparedReport.h"
#include "views/Form.h"

#include <QByteArray>
#include <QRect>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

// A push button of the report windows that Return does not click unless it is the default one.
QPushButton* MakeReportButton(QWidget* parent, const QString& name, const QString& caption,
                              const QRect& bounds);

// Paints one page of a prepared report, as wide as it is made, on a grey desk.
class TReportPageView : public QWidget {
    Q_OBJECT
public:
    TReportPageView(QWidget* parent, const TPreparedReport& report);

    int Page() const { return FPage; }
    void SetPage(int page);
    // The view's size for a width: the page keeps its proportions within a margin.
    QSize SizeForWidth(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TPreparedReport& FReport;
    int FPage = 0;
};

class TForm_ReportPreview : public TForm {
    Q_OBJECT
public:
    TForm_ReportPreview(QObject* owner, TPreparedReport report);

    const TPreparedReport& Report() const { return FReport; }
    // The page shown, from 0.
    int Page() const;
    void ShowPage(int page);

    // The toolbar commands; the file commands ask for the file through the user interface services.
    void PrintReport();
    void SavePdf();
    void SaveCsv();

    QFrame* Panel_Tools;
    QPushButton* BitBtn_Print;
    QPushButton* BitBtn_SavePDF;
    QPushButton* BitBtn_SaveCSV;
    QPushButton* BitBtn_FirstPage;
    QPushButton* BitBtn_PriorPage;
    QLabel* Label_Page;
    QPushButton* BitBtn_NextPage;
    QPushButton* BitBtn_LastPage;
    QPushButton* BitBtn_Close;
    QScrollArea* ScrollBox_Page;
    TReportPageView* PaintBox_Page;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LayoutPage();
    void UpdatePageControls();
    // The file name the save dialog offers: the title, or "Report".
    QString SuggestedFileName(const QString& extension) const;
    // Asks for the file through the user interface services and writes the content whole.
    void SaveReportFile(const QString& title, const QString& filter, const QString& extension,
                        const std::function<QByteArray()>& content);

    TPreparedReport FReport;
};
