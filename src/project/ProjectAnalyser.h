// The traffic analysers: non-visual views that estimate the radio traffic of a project. TAnalyser is
// their base on the definition engine's TBaseView, TConfigurationAnalyser one over a configuration
// object, TProjectAnalyser the project's graded total (the status bar and the project's traffic panel
// show it); CheckTrafficBeforeProgram asks before a unit is programmed into too heavy traffic.
#pragma once

#include "definitions/BaseView.h"

#include <QString>

class TFieldDynamic;
class TObjectBase;
class TObjectBasic;
class TObjectListBase;
class TProject;

// The base of the analysers.
class TAnalyser : public TBaseView {
    T_DECLARE_CLASS(TAnalyser)
};

// An analyser over one configuration object, registered as a view of it while it lives.
class TConfigurationAnalyser : public TAnalyser, public IConfigObjView {
    T_DECLARE_CLASS(TConfigurationAnalyser)
public:
    ~TConfigurationAnalyser() override;

    // ---- the base's slots: Initialize, ClearObject, AfterCreate (register on the object) and
    // BeforeDestroy (unregister from it) ----
    void Initialize() override;
    void ClearObject() override;
    void AfterCreate() override;
    void BeforeDestroy() override;

    // ---- virtual operations added here ----
    virtual bool CanAnalyse() { return true; }
    virtual void Refresh() { Analyse(); }

    // ---- the view interface ----
    TViewNotifyRoutine GetNotifyRoutine() override { return GetNotificationHandler(); }
    QString GetViewName() const override { return GetName(); }
    // The view of the owning control, found up its parent chain.
    IConfigObjView* GetParentView() const override;

    void RegisterOnObject() { AfterCreate(); }
    void UnregisterFromObject() { BeforeDestroy(); }
    void MarkStale() { ClearFlag(); }
    bool IsAnalysed() const { return Flag(); }

    TObjectBasic* ObjectBasic() const { return FObjectBasic; }
    TObjectBase* ObjectBase() const { return FObjectBase; }
    TObjectListBase* ObjectListBase() const { return FObjectListBase; }
    TFieldDynamic* FieldDynamic() const { return FFieldDynamic; }

private:
    TObjectBasic* FObjectBasic = nullptr;
    TObjectBase* FObjectBase = nullptr;
    TObjectListBase* FObjectListBase = nullptr;
    TFieldDynamic* FFieldDynamic = nullptr;
    // The object registered with, while alive.
    TObjectRef FRegisteredWith;
};

// The radio traffic of a project: the total of messages per minute of its mesh mappings, graded into
// three levels, with a report, a short text and the program warning.
class TProjectAnalyser : public TConfigurationAnalyser {
    T_DECLARE_CLASS(TProjectAnalyser)
public:
    enum TLevel { NotAnalysed = 0, Normal = 1, High = 2, TooHeavy = 3 };
    static constexpr double HighTotal = 251;
    static constexpr double TooHeavyTotal = 301;

    void Initialize() override;
    void ClearObject() override;
    void SetName() override;
    void Analyse() override;
    // 1105 and 1102 of the project unregister the analyser; anything else marks it stale and tells 1101.
    void Notify(const TViewNotification& record) override;
    void NotifyOther() override;

    // "0"; below 0.1 two decimals; from 10 the rounded integer; otherwise one decimal.
    static QString TotalText(double total);
    // The messages per minute the mapping adds to its unit's radio traffic; 0 when it does not count.
    static double MappingTraffic(TObject* mapping);

    bool HeavyFlag() const { return FHeavy; }
    const QString& ProgramWarningText() const { return FProgramWarning; }
    bool WarnFlag() const { return FWarn; }
    TProject* Project() const { return FProject; }
    int Level() const { return FLevel; }
    double Total() const { return FTotal; }
    const QString& ReportText() const { return FReport; }
    const QString& ShortText() const { return FShortText; }

private:
    void Reset();
    void Grade();

    bool FHeavy = false;
    QString FProgramWarning;
    bool FWarn = false;
    TProject* FProject = nullptr;
    int FLevel = NotAnalysed;
    double FTotal = 0;
    QString FReport;
    QString FShortText;
};

TProjectAnalyser* AsProjectAnalyser(TObject* object);

// Before a unit is programmed: a fresh analyser over the project; when its traffic is too heavy the user
// is asked (Yes goes on). True without a project.
bool CheckTrafficBeforeProgram(TObject* ownerFrame, TObject* project);
