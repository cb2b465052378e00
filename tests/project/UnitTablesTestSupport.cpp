/*
 * Sets up and takes down the class-wide state the table tests lean on, namely the project class
 * and the probe's form maker, and offers a helper that strips modification tags from XML and one
 * that counts modified notices.
 */
#include "UnitTablesTestSupport.h"

#include <regex>

T_DEFINE_CLASS(TCountedFormProbe, TObject)

int TCountedFormProbe::Requests = 0;

std::string WithoutModTags(const std::string& xml) {
    return std::regex_replace(xml, std::regex(" d=\"[A-Z]*\""), "");
}

UnitTablesTest::UnitTablesTest() : FUnit(TObjectBasic::Build<TIOTestParent>()) {
    TObjectBasic::SetProjectClass(&TIOTestParent::ClassRef());
    FDocument.CreateAppVersion();
    FDocument.SetAppVersion(QStringLiteral("1.7.0.170"));
    FFormat.Version = 257;
    TCountedFormProbe::Requests = 0;
    // Returning null makes no form, but the request has been counted by then.
    TCountedFormProbe::ClassRef().SetFactory<TAddFormMaker>([](const TAddFormRequest&) -> QObject* {
        ++TCountedFormProbe::Requests;
        return nullptr;
    });
}

// Both settings belong to classes, not to this fixture, so they would otherwise outlive the test.
UnitTablesTest::~UnitTablesTest() {
    TCountedFormProbe::ClassRef().SetFactory<TAddFormMaker>({});
    TObjectBasic::SetProjectClass(nullptr);
}

int UnitTablesTest::Modifications() const {
    int count = 0;
    for (const TViewNotification& record : FUnit->Handled)
        count += record.Kind == vnDocumentModified ? 1 : 0;
    return count;
}
