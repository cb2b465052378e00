/*
 * Connects a report's data, template and windows. The dataset forwards each cursor move and value
 * request to a function its owner wired, and does without those left unset. The report loads a
 * template, turns it and its first living dataset into prepared pages, and passes those to the
 * preview; preparing must therefore come before showing.
 */
#include "ReportComponent.h"

#include "FormReportDesigner.h"
#include "FormReportPreview.h"
#include "foundation/Exceptions.h"
#include "platform/UiServices.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <utility>

T_DEFINE_CLASS(TReportUserDataSet, TObject)
T_DEFINE_CLASS(TReportDataModule, TObject)
T_DEFINE_CLASS(TReport, TObject)

// ---- TReportUserDataSet ----

TReportUserDataSet::TReportUserDataSet(QObject* owner) : QObject(owner) {}

void TReportUserDataSet::First() {
    if (OnFirst)
        OnFirst();
}

void TReportUserDataSet::Next() {
    if (OnNext)
        OnNext();
}

void TReportUserDataSet::Prior() {
    if (OnPrior)
        OnPrior();
}

bool TReportUserDataSet::Eof() const {
    // An unwired check counts as the end, so a loop over the rows stops at once instead of running
    // on.
    return !OnCheckEOF || OnCheckEOF();
}

QString TReportUserDataSet::Value(const QString& fieldName) const {
    return OnGetValue ? OnGetValue(fieldName) : QString();
}

void TReportUserDataSet::SetFieldsText(const QString& text) {
    // Replaces the earlier names; blank lines are dropped and the others trimmed.
    FFields.clear();
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        if (!line.trimmed().isEmpty())
            FFields.append(line.trimmed());
}

// ---- TReport ----

TReport::TReport(QObject* owner) : FOwner(owner) {}

TReport::~TReport() = default;

void TReport::AddDataSet(TReportUserDataSet* dataSet) {
    if (dataSet && !FDataSets.contains(dataSet))
        FDataSets.append(dataSet);
}

void TReport::RemoveDataSet(TReportUserDataSet* dataSet) {
    FDataSets.removeAll(dataSet);
}

TReportUserDataSet* TReport::DataSet() const {
    // A dataset destroyed elsewhere leaves a null QPointer in the list, which is passed over.
    for (const QPointer<TReportUserDataSet>& dataSet : FDataSets)
        if (dataSet)
            return dataSet;
    return nullptr;
}

bool TReport::LoadFromFile(const QString& fileName) {
    FFileName = fileName;
    // Cleared first, so a missing, unreadable or declined file leaves an empty template and not
    // the previous one; the file name stays set in each case.
    FTemplate = {};
    if (!QFileInfo(fileName).isFile())
        return false;
    QString version;
    TReportTemplate loaded = TReportTemplate::LoadFromFile(fileName, &version);
    const QString question = ReportTemplateVersionQuestion(fileName, version);
    if (!question.isEmpty() && TUiServices::Instance().MessageBox(TMsgDlgType::Warning, question,
                                                                  mbYes | mbCancel, mrCancel) != mrYes)
        throw EUserAbort::Create();
    FTemplate = std::move(loaded);
    return true;
}

void TReport::PrepareReport() {
    // The pages are a snapshot: a template set or loaded later shows only after preparing again.
    FPrepared = TPreparedReport(FTemplate, DataSet());
}

void TReport::ShowPreparedReport() {
    const auto preview = std::make_unique<TForm_ReportPreview>(FOwner, FPrepared);
    preview->ShowModal();
}

void TReport::DesignReport() {
    const auto designer = std::make_unique<TForm_ReportDesigner>(FOwner, *this);
    designer->ShowModal();
}
