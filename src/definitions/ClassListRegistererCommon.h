// The program's script export registry and the "Common" module: functions and exception record.
#pragma once

#include "ScriptExports.h"

#include <exception>
#include <memory>

// The last exception recorded for scripts: its class and message (nothing at first).
class TScriptExceptionRecord {
public:
    void Record(const Exception& error);
    void Clear();
    bool HasException() const { return FClass != nullptr; }
    const TClassRef* ExceptionClass() const { return FClass; }
    const QString& Message() const { return FMessage; }
    // Raises the recorded exception again (same class, same message); nothing when none is recorded.
    void ReRaise() const;

private:
    const TClassRef* FClass = nullptr;
    QString FMessage;
    std::exception_ptr FException;
};

// The exception functions of the "Common" module over one record.
class TExceptionFeatureExport : public TItemExport {
    T_DECLARE_CLASS(TExceptionFeatureExport)
public:
    TExceptionFeatureExport(TExportNode* owner, std::uint8_t flags);
    TScriptExceptionRecord& Record() const { return *FRecord; }

private:
    std::shared_ptr<TScriptExceptionRecord> FRecord;
};

// Fills the "Common" module: Assigned, RandomInt, the exception feature (returned) and the constants
// CR, LF, CRLF, CRLF2 and CRLF3.
TExceptionFeatureExport* AddCommonExports(TModuleExport& common);

// The program's export registry with its eleven modules. Its constructor registers the object model's
// classes, so the class registries must exist. While it exists it is the program-wide registry
// (TExportListRegistry::Instance()); HandleException records into the exception feature.
class TExportListRegistryTessora : public TExportListRegistry {
    T_DECLARE_CLASS(TExportListRegistryTessora)
public:
    TExportListRegistryTessora();
    ~TExportListRegistryTessora() override;

    void HandleException(const Exception& error) override;

    TModuleExport& Common() const { return *FCommon; }
    TModuleExport& Fields() const { return *FFields; }
    TModuleExport& FieldViews() const { return *FFieldViews; }
    TModuleExport& ConfigObjs() const { return *FConfigObjs; }
    TModuleExport& ConfigViews() const { return *FConfigViews; }
    TModuleExport& ConfigQuery() const { return *FConfigQuery; }
    TModuleExport& Script() const { return *FScript; }
    TModuleExport& UnitObject() const { return *FUnitObject; }
    TModuleExport& UnitClassD8() const { return *FUnitClassD8; }
    TModuleExport& ProjectObject() const { return *FProjectObject; }
    TModuleExport& NetworkObject() const { return *FNetworkObject; }
    TExceptionFeatureExport& ExceptionFeature() const { return *FExceptionFeature; }

private:
    TModuleExport* FCommon;
    TModuleExport* FFields;
    TModuleExport* FFieldViews;
    TModuleExport* FConfigObjs;
    TModuleExport* FConfigViews;
    TModuleExport* FConfigQuery;
    TModuleExport* FScript;
    TExceptionFeatureExport* FExceptionFeature = nullptr;
    TModuleExport* FUnitObject = nullptr;
    TModuleExport* FUnitClassD8 = nullptr;
    TModuleExport* FProjectObject = nullptr;
    TModuleExport* FNetworkObject = nullptr;
};
