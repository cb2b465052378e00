// Step-wise upgrades of data written by older program versions, and the project upgrade run when a
// project is opened.
#pragma once

#include "foundation/VersionObj.h"
#include "platform/ClassRef.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class TFieldDynamic;
class TNetworkList;
class TObjectBase;
class TObjectListBase;
class TProject;
class TUnitBase;
class TUnitD8Base;

// The base of the step-wise upgraders: the running program version, the object being upgraded (also seen
// as a configuration object, an object list and a field, nil where it is none) and the owner of dialogs.
class TUpgradeController : public TObject {
    T_DECLARE_CLASS(TUpgradeController)
public:
    // The controller of class T over the object: the constructor step runs Prepare and the two hooks.
    template <class T> static std::unique_ptr<T> Build(QObject* owner, TObject* object) {
        auto controller = std::make_unique<T>();
        static_cast<TUpgradeController*>(controller.get())->Create(owner, object);
        return controller;
    }

    // ---- virtual operations, in slot order ----
    virtual void Prepare();
    virtual void AfterPrepare();
    virtual void AfterCreate();
    // True when the object may be used; the base has nothing to do.
    virtual bool Execute();

    const QString& RunningVersion() const { return FRunningVersion; }
    TObject* Object() const { return FObject; }
    TObjectBase* ObjectBase() const { return FObjectBase; }
    TObjectListBase* ObjectList() const { return FObjectList; }
    TFieldDynamic* Field() const { return FField; }
    QObject* Owner() const { return FOwner; }

protected:
    // Stores the running version, the object and the owner, then runs Prepare and the two hooks.
    virtual void Create(QObject* owner, TObject* object);
    void SetRunningVersion(const QString& version) { FRunningVersion = version; }

private:
    QString FRunningVersion;
    TObject* FObject = nullptr;
    TObjectBase* FObjectBase = nullptr;
    TObjectListBase* FObjectList = nullptr;
    TFieldDynamic* FField = nullptr;
    QObject* FOwner = nullptr;
};

// Brings an opened project up to the running version, each step guarded by the version below which it
// applies, then stamps the versions and writes the file once. Until that write the steps change only the
// document in memory, so a refusal or failure leaves the file as it was.
class TUpgradeProjectCntrlr : public TUpgradeController {
    T_DECLARE_CLASS(TUpgradeProjectCntrlr)
public:
    // The shell's location question: the modal result of the location dialog for the project with the
    // explanation text of the definitions' constant textID, Skip hidden when asked.
    using TLocationQuestion =
        std::function<int(QObject* owner, TProject* project, const QString& textID, bool hideSkip)>;
    // The shell installs its dialog; an empty question takes it back.
    static void SetLocationQuestion(TLocationQuestion question);

    static inline const QString CountryUpgradeTextID = QStringLiteral("CountryUpgradeText");
    static constexpr const char* PortNumbersBefore = "1.2.0.49";
    static constexpr const char* NetworksBefore = "1.3.0.100";
    static constexpr const char* DeviceNamesBefore = "1.5.0.150";
    static constexpr const char* IOListsBefore = "1.6.0.160";
    static constexpr const char* SerialMappingsBefore = "1.7.0.170";

    // Refuses any object but a project with "No Project to Upgrade".
    void Prepare() override;
    // The upgrade steps, the version stamp and the one write; false when the country question is not
    // answered with OK. Failures raise with their message and leave the file unwritten.
    bool Execute() override;

    TProject* Project() const { return FProject; }
    // The file's "SWV" as read when the project was opened.
    const QString& StoredVersion() const { return FStoredVersion; }
    // True when the stored version compares below the threshold; a file without one is below all.
    bool StoredBefore(const char* threshold) const;
    const QList<TObjectBase*>& CreatedNetworks() const { return FCreatedNetworks; }

    // ---- the steps, in the order Execute runs them ----
    void AppendUpgradeHistory();
    // The location question; true for OK.
    bool AskProjectLocation();
    void CreateRadioNetworksFromUnits();
    void MoveModbusRTUMappings();
    void ApplyRadioAckOverrides();
    void NotifyUnitsChanged();
    void SetDeviceNameProg();
    void ClearUnitModTags();
    void UpgradeIOLists();
    // The versions stamped, the project saved with its units, the file written once and nothing left
    // pending. Without an upgrade the user agreed to, nothing is written and the document stays as opened.
    void StampAndWrite();
    // Whether the file carries the running program's version: no step applies to it.
    bool StoredIsRunningVersion() const;
    // Whether the opening writes the file: one of another version, or one whose version warning the user
    // answered with Yes.
    bool WritesFile() const;

    // A network of type 1 around the D8M unit's radio address; nil for another unit.
    TObjectBase* CreateNetworkForUnit(TUnitBase* unit);

private:
    void ClearAllUnitsRadioIdentity();
    void AssignUnitToNetwork(TUnitBase* unit);
    void ApplyRadioAckOverridesToUnit(TUnitBase* unit);
    // The ports' numbers of the legacy RTU gateway: 503 for RS232, 504 for RS485.
    void SetLegacyPortNumbers(TUnitD8Base* unit);

    TProject* FProject = nullptr;
    TNetworkList* FNetworkList = nullptr;
    QList<TObjectBase*> FCreatedNetworks;
    QString FStoredVersion;
    TIntegerDotObj FStored;
};
