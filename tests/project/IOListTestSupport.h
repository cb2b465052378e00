// Recording views, a stand-in unit, a small register catalogue with its points and documents for the I/O
// list and expansion-module tests.
#pragma once

#include "foundation/ViewInterface.h"
#include "foundation/XMLBase.h"
#include "objectmodel/BaseObject.h"
#include "project/IOAddressingRestrictions.h"
#include "project/IOCommon.h"
#include "project/IOsObject.h"
#include "project/VTQDeviceDescriptionObject.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A view that keeps every record it gets.
class TRecordingIOView : public TObject, public IConfigObjView {
public:
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) { Records.push_back(record); };
    }
    QString GetViewName() const override { return QStringLiteral("Recording"); }
    // The kinds received, in order.
    std::vector<int> Kinds() const {
        std::vector<int> kinds;
        for (const TViewNotification& record : Records)
            kinds.push_back(record.Kind);
        return kinds;
    }
    // The records of the kind.
    std::vector<TViewNotification> OfKind(int kind) const {
        std::vector<TViewNotification> records;
        for (const TViewNotification& record : Records)
            if (record.Kind == kind)
                records.push_back(record);
        return records;
    }

    std::vector<TViewNotification> Records;
};

// The parent of the lists under test; keeps every record its handler gets.
class TIOTestParent : public TObjectBase {
    T_DECLARE_CLASS(TIOTestParent)
public:
    void HandleNotification(const TViewNotification& record, TObject*) override { Handled.push_back(record); }

    std::vector<TViewNotification> Handled;
};

// A unit as the I/O list sees it: an expansion-module list and the Modbus TCP ranges.
class TIOTestUnit : public TIOTestParent, public IIOListUnit {
    T_DECLARE_CLASS(TIOTestUnit)
public:
    TVTQDeviceDescriptionList* GetExpansionModuleList() override { return Modules.get(); }
    TIOAddressRestrictionRangeArray GetModbusTCPWriteRanges() override { return WriteRanges; }
    TIOAddressRestrictionRangeArray GetModbusTCPReadRanges() override { return ReadRanges; }

    std::unique_ptr<TVTQDeviceDescriptionList> Modules;
    TIOAddressRestrictionRangeArray WriteRanges;
    TIOAddressRestrictionRangeArray ReadRanges;
};

// A plain document with the element "<DB><Unit/></DB>", written without indentation.
class TIOTestDocument : public TXMLBase {
public:
    TIOTestDocument() : TXMLBase(nullptr) {
        LoadFromText(QStringLiteral("<DB><Unit/></DB>"));
        SetIndent({});
    }
    TXmlNode Unit() const { return FindChildByName(DocumentElement(), QStringLiteral("Unit"), true, 0); }
    // The unit element's XML text.
    std::string UnitXml() const { return Unit().Xml().toStdString(); }
};

// Ranges made in code, owned here.
class TTestRanges {
public:
    const TIOAddressRestrictionRange* Add(std::int32_t first, std::int32_t last, TDataType type,
                                          std::uint8_t direction);
    TIOAddressRestrictionRangeArray Array() const;

private:
    std::vector<std::unique_ptr<TIOAddressRestrictionRange>> FRanges;
};

// The test unit type: coils 1-2 "DO", input bits 10001-10002 "DI", input registers 30001-30002 "AI",
// 30003 "VIn", 30004 "Rate", a two-register value 30011-30012 "Count"/"Count LO", 30021 "Temp", holding
// registers 40001-40002 "AO" and 40009 "PO1"; the ranges cover 1-100, 10001-10100, 30001-30100 (30051-30100
// a dword range) and 40001-40100.
struct TTestCatalogue {
    TTestCatalogue();
    TTestRanges RangeObjects;
    TIODescListsRecord Record;
};

// The points of the test unit type on every register of the catalogue but 30011, 30012 and 30021, in the
// order DO1, DO2, DI1, DI2, AI1, AI2 (current inputs), VIn (voltage), Rate (pulse rate), AO1, AO2, PO1.
void AddTestPoints(TIOs& list, TIODescListsRecord& catalogue);
// Binds the list to the catalogue and its ranges.
void BindCatalogue(TIOs& list, TIODescListsRecord& catalogue);

// An I/O list of the test unit type under a unit with an empty expansion-module list, attached to the
// element "IOs" of a project document, its views recorded; the expansion-module tables are built.
class IOListFixture : public testing::Test {
protected:
    IOListFixture();
    ~IOListFixture() override;

    TIO* Point(std::int32_t registerNumber) const { return FList->FindIOByRegister(registerNumber); }
    // "<register>:<name>" for each description.
    static QStringList Registers(const TIORegisterDescriptionArray& descriptions);

    TTestCatalogue FCatalogue;
    TIOTestDocument FDocument;
    std::unique_ptr<TIOTestUnit> FUnit;
    std::unique_ptr<TIOs> FList;
    TRecordingIOView FView;
};
