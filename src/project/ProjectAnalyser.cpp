/*
 * Estimates how many radio messages per minute a project's mesh mappings cause, and turns the
 * figure into a grade, a report and a warning. Analyse walks the project's units, adds up
 * MappingTraffic over three of their mapping lists and leaves the sum to Grade, which fills the
 * texts and flags the getters return. The analyser is registered as a view of its object; a change
 * there marks the result stale and tells the listeners, but the figures stay as they were until
 * Analyse runs again. CheckTrafficBeforeProgram builds an analyser of its own and runs it at once.
 */
#include "ProjectAnalyser.h"

#include "ProjectObject.h"
#include "UnitObject.h"
#include "UnitsObject.h"
#include "foundation/FixedFormats.h"
#include "mappings/Mapping2Object.h"
#include "mappings/Mappings2Object.h"
#include "objectmodel/BaseObject.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

T_DEFINE_CLASS(TAnalyser, TBaseView)
T_DEFINE_CLASS(TConfigurationAnalyser, TAnalyser)
T_DEFINE_CLASS(TProjectAnalyser, TConfigurationAnalyser)

namespace {

const QString kRadioDevice = QStringLiteral("IPRadio0");
const QString kReportTemplate =
    QStringLiteral("The current project has radio traffic levels calculated to be %s messages per minute.\r\n"
                   "This is based on configured Update Times only and does not take into account Change\r\n"
                   " of State (COS) messages.");
// The 300 here and in kProgramWarning is fixed text, while the grading uses TooHeavyTotal from the
// header; change them together.
const QString kAdvice =
    QStringLiteral("It is recommended the maximum number of messages per minute be kept below 300.\r\n\r\n"
                   "Radio traffic may be reduced by:\r\n"
                   "  - combining mappings into Write Block or Gather Scatter mappings\r\n"
                   "  - increasing Update Times");
const QString kReview = QStringLiteral("Please review your configuration.\r\n");
const QString kProgramWarning =
    QStringLiteral("Radio traffic is much to heavy!\r\n\r\nThere are is in excess of 300 radio messages per "
                   "minute in this project.\r\n\r\nRationalisation of radio mappings is required.");
const QString kProgramQuestion =
    QStringLiteral("\r\n\r\nContinuing to programming is NOT recommended!\r\n\r\nContinue?");

QString Report(const QString& figure) {
    // Works on a copy because replace edits the string it is called on.
    return QString(kReportTemplate).replace(QStringLiteral("%s"), figure);
}

// Enabled, not addressed to its own unit, and either to a typed address or over another unit's radio.
bool MappingCounts(const TMapping2& mapping) {
    if (!mapping.GetEnabled() || mapping.IsLocalDestination())
        return false;
    if (!mapping.HasDestinationReference())
        return true;
    // Units are compared by name, not by pointer. Two missing units yield the same name, so such a
    // mapping does not count.
    const TUnitBase* destination = mapping.GetDestinationUnit();
    const TUnitBase* own = mapping.GetUnit();
    const QString destinationName = destination ? destination->GetUnitName() : QString();
    const QString ownName = own ? own->GetUnitName() : QString();
    return destinationName != ownName && mapping.GetDestinationIPDeviceID() == kRadioDevice;
}

} // namespace

// ---- configuration analyser ----

TConfigurationAnalyser::~TConfigurationAnalyser() {
    // Takes the view off its object so that the object is not left with a pointer to a destroyed
    // view.
    BeforeDestroy();
}

void TConfigurationAnalyser::Initialize() {
    FObjectBasic = AsObjectBasic(Object());
    FObjectBase = AsObjectBase(Object());
    FObjectListBase = AsObjectListBase(Object());
    FFieldDynamic = AsFieldDynamic(Object());
}

// Drops the object pointers but not the registration, which FRegisteredWith tracks separately.
void TConfigurationAnalyser::ClearObject() {
    TAnalyser::ClearObject();
    FObjectBasic = nullptr;
    FObjectBase = nullptr;
    FObjectListBase = nullptr;
    FFieldDynamic = nullptr;
}

void TConfigurationAnalyser::AfterCreate() {
    // Needs Initialize to have set FObjectBasic. The second test stops a repeated call from
    // registering twice, yet allows a new registration once the earlier object has died.
    if (!FObjectBasic || FRegisteredWith.IsAlive())
        return;
    FObjectBasic->RegisterView(this);
    FRegisteredWith = TObjectRef(FObjectBasic);
}

void TConfigurationAnalyser::BeforeDestroy() {
    // Goes through the reference instead of FObjectBasic, so it still works after ClearObject and
    // does not touch an object that is already gone.
    if (auto* object = AsObjectBasic(FRegisteredWith.Get()))
        object->UnregisterView(this);
    FRegisteredWith = TObjectRef();
}

IConfigObjView* TConfigurationAnalyser::GetParentView() const {
    return dynamic_cast<IConfigObjView*>(FrameView());
}

// ---- project analyser ----

void TProjectAnalyser::Initialize() {
    TConfigurationAnalyser::Initialize();
    FProject = AsProject(Object());
}

void TProjectAnalyser::ClearObject() {
    TConfigurationAnalyser::ClearObject();
    FProject = nullptr;
}

void TProjectAnalyser::SetName() {
    SetNameText(QStringLiteral("ProjectAnalyser"));
}

void TProjectAnalyser::Notify(const TViewNotification& record) {
    const bool gone = record.Kind == vnObjectDestroying || record.Kind == vnObjectDiscarding;
    // The FProject test matters after ClearObject: a record without an object would otherwise
    // match the null project.
    if (gone && FProject && record.Obj == FProject) {
        UnregisterFromObject();
        ClearObject();
        return;
    }
    NotifyOther();
}

void TProjectAnalyser::NotifyOther() {
    // Marked stale first, so a listener that asks IsAnalysed during the notification gets the new
    // state.
    MarkStale();
    NotifyChanged();
}

double TProjectAnalyser::MappingTraffic(TObject* object) {
    const auto* mapping = dynamic_cast<const TMapping2*>(object);
    if (!mapping || mapping->GetUpdatePeriod() <= 0 || !MappingCounts(*mapping))
        return 0;
    // The period is taken as seconds: 10 gives 6 messages a minute. A block read counts double,
    // 12; a block write or gather scatter counts 12 with acknowledgement and 6 without.
    const double rate = 60.0 / mapping->GetUpdatePeriod();
    if (dynamic_cast<const TMappingBlockReadMesh*>(mapping))
        return 2 * rate;
    const auto* out = dynamic_cast<const TMappingOut*>(mapping);
    const bool meshOut = dynamic_cast<const TMappingBlockWriteMesh*>(mapping) ||
                         dynamic_cast<const TMappingGatherScatterMesh*>(mapping);
    if (!meshOut)
        return 0;
    return out && out->GetAck() ? 2 * rate : rate;
}

// Grade sets the two flags and the warning only for a too heavy total and appends to FReport
// there, so without this step old warnings and text would survive.
void TProjectAnalyser::Reset() {
    FLevel = NotAnalysed;
    FTotal = 0;
    FReport.clear();
    FShortText.clear();
    FHeavy = false;
    FProgramWarning.clear();
    FWarn = false;
}

void TProjectAnalyser::Analyse() {
    // Cleared before the project test, so without a project the analyser counts as not analysed.
    ClearFlag();
    if (!FProject)
        return;
    Reset();
    const TUnits* units = FProject->Units();
    for (int u = 0; units && u < units->Count(); ++u) {
        const TUnitBase* unit = units->GetUnit(u);
        const TMappings2* mappings = unit ? unit->Mappings() : nullptr;
        if (!mappings)
            continue;
        for (const int index :
             {TMappings2::BlockWriteMesh, TMappings2::BlockReadMesh, TMappings2::GatherScatterMesh}) {
            const TMappingList* list = mappings->List(index);
            for (int m = 0; list && m < list->Count(); ++m)
                FTotal += MappingTraffic(list->Mapping(m));
        }
    }
    Grade();
    SetFlag(true);
}

void TProjectAnalyser::Grade() {
    const QString total = TotalText(FTotal);
    FShortText = total + QStringLiteral(" (msg/min)");
    // Compares the unrounded total: 300.6 is shown as 301 but still graded High.
    if (FTotal >= TooHeavyTotal) {
        FHeavy = true;
        FWarn = true;
        FLevel = TooHeavy;
        FProgramWarning = kProgramWarning;
        FReport += Report(QStringLiteral("at least ") + total) + QStringLiteral("\r\n\r\n");
        FReport += kReview + kAdvice;
    } else if (FTotal >= HighTotal) {
        FLevel = High;
        FReport =
            Report(QStringLiteral("at least ") + total) + QStringLiteral("\r\n\r\n") + kReview + kAdvice;
    } else {
        FLevel = Normal;
        // Tests the formatted text: a total of 0.003 becomes "0.00", which is neither "0" nor a
        // nonzero number, and is reported as less than 0.01.
        if (total == u"0")
            FReport = Report(total);
        else if (FixedStrToFloat(total) != 0)
            FReport = Report(QStringLiteral("at least ") + total);
        else
            FReport = Report(QStringLiteral("less than 0.01"));
        FReport += QStringLiteral("\r\n\r\n") + kAdvice;
    }
}

QString TProjectAnalyser::TotalText(double total) {
    if (total == 0)
        return QStringLiteral("0");
    if (total < 0.1)
        return FloatToStrF(total, TFloatFormat::Fixed, 3, 2, FixedFormatSettings());
    if (total >= 10)
        return QString::number(Round(total));
    return FloatToStrF(total, TFloatFormat::Fixed, 2, 1, FixedFormatSettings());
}

TProjectAnalyser* AsProjectAnalyser(TObject* object) {
    return dynamic_cast<TProjectAnalyser*>(object);
}

bool CheckTrafficBeforeProgram(TObject* ownerFrame, TObject* project) {
    if (!AsProject(project))
        return true;
    const auto analyser = TBaseView::Build<TProjectAnalyser>(ownerFrame, project);
    analyser->Refresh();
    if (!analyser->WarnFlag())
        return true;
    // Any answer but Yes, including closing with Cancel, stops the programming.
    return TUiServices::Instance().MessageBox(TMsgDlgType::Warning,
                                              analyser->ProgramWarningText() + kProgramQuestion,
                                              mbYes | mbCancel, mrYes) == mrYes;
}
