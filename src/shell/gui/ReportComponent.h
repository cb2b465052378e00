// The report component: user datasets whose cursor and values the program answers through events, the
// data modules that hold them, and the report that loads a template, prepares its pages and shows them in
// the preview or the designer.
#pragma once

#include "PreparedReport.h"
#include "ReportTemplate.h"
#include "platform/ClassRef.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// A dataset a report reads row by row. It knows no data itself: first, next, prior, the end-of-data
// check and the value of a field by name are events its owner wires; without them it has no rows.
class TReportUserDataSet : public QObject, public TObject {
    T_DECLARE_CLASS(TReportUserDataSet)
public:
    explicit TReportUserDataSet(QObject* owner);

    std::function<void()> OnFirst;
    std::function<void()> OnNext;
    std::function<void()> OnPrior;
    std::function<bool()> OnCheckEOF;
    std::function<QString(const QString& fieldName)> OnGetValue;

    void First();
    void Next();
    void Prior();
    bool Eof() const;
    QString Value(const QString& fieldName) const;

    // The name reports and templates know the dataset by.
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& name) { FUserName = name; }
    // The field names, one per line.
    QString FieldsText() const { return FFields.join(QLatin1Char('\n')); }
    void SetFieldsText(const QString& text);
    const QStringList& Fields() const { return FFields; }

private:
    QString FUserName;
    QStringList FFields;
};

// A component container that the report's datasets live in.
class TReportDataModule : public QObject, public TObject {
    T_DECLARE_CLASS(TReportDataModule)
public:
    explicit TReportDataModule(QObject* owner) : QObject(owner) {}
};

// The report: its datasets, its template and the pages prepared from them. The preview and the designer
// run modally over the report's owner window.
class TReport : public QObject, public TObject {
    T_DECLARE_CLASS(TReport)
public:
    explicit TReport(QObject* owner);
    ~TReport() override;

    QObject* Owner() const { return FOwner; }

    // Datasets are not owned; the first is the one the template's columns read.
    void AddDataSet(TReportUserDataSet* dataSet);
    void RemoveDataSet(TReportUserDataSet* dataSet);
    TReportUserDataSet* DataSet() const;

    // Loads the template; false (and an empty template) when the file does not exist. A file that exists
    // but cannot be read raises EReportTemplate. A template of a newer version is used only when the user
    // agrees; EUserAbort when not.
    bool LoadFromFile(const QString& fileName);
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }
    const TReportTemplate& Template() const { return FTemplate; }
    void SetTemplate(const TReportTemplate& reportTemplate) { FTemplate = reportTemplate; }

    // Reads the dataset into pages.
    void PrepareReport();
    const TPreparedReport& Prepared() const { return FPrepared; }
    // The modal preview of the prepared pages.
    void ShowPreparedReport();
    // The modal designer over the template and the dataset's fields; Save writes the template file.
    void DesignReport();

private:
    QPointer<QObject> FOwner;
    QList<QPointer<TReportUserDataSet>> FDataSets;
    QString FFileName;
    TReportTemplate FTemplate;
    TPreparedReport FPrepared;
};
