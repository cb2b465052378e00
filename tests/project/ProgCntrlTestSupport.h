// A project with a default radio network and a D8M unit on it, the shipped controller definition and
// module documents made from D8M units.
#pragma once

#include "ProjectFixtures.h"
#include "UnitTestSupport.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/ObjectBaseViews.h"
#include "definitions/QueryModuleUnit.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/QueryView.h"
#include "definitions/XMLReferenceGUIViewBase.h"
#include "definitions/XMLReferenceProg.h"
#include "definitions/XMLReferenceQuery.h"
#include "foundation/IPAddressUtils.h"
#include "mappings/Mappings2Object.h"
#include "objectmodel/FieldDynamic.h"
#include "project/DeviceInfoRec.h"
#include "project/NetworkDeviceObject.h"
#include "project/ProgCntrlNetOverride.h"
#include "project/ProgCntrlObjectRef.h"
#include "project/UnitClassD8.h"
#include "project/UnitsObject.h"
#include "project/XMLConfig.h"

// A reference that writes a marker cell in place of its field's cell.
class TTestCellRef : public ObjectRefs::TObjectRef {
    T_DECLARE_CLASS(TTestCellRef)
public:
    // Set: the cell raises instead.
    static inline bool Raise = false;

    TXmlNode WriteCellRef(TXMLBase* document, const TXmlNode& rowNode, bool,
                          const TXMLConfigFormat&) override {
        if (Raise)
            throw Exception(QStringLiteral("cell refused"));
        const TXmlNode cell = document->AddChild(rowNode, QStringLiteral("val"), -1);
        document->WriteText(cell, QStringLiteral("claimed"));
        return cell;
    }
};

// A controller whose mapping counts the test sets.
class TCountingController : public TProgCntrlD8M {
public:
    TMappingCounts Counts;

protected:
    TMappingCounts GetMappingCounts() override { return Counts; }
};

class ProgCntrlTest : public ProjectTest {
protected:
    ProgCntrlTest();
    ~ProgCntrlTest() override;

    // The shipped controller definition of the D8M unit frame.
    TXMLRefProgCntrl* ShippedDefinition() const;
    // A controller definition of the fixture document.
    TXMLRefProgCntrl* FixtureDefinition(const QString& id) const;
    // A controller of the class for the unit, replacing the existing unit (or none).
    template <class T = TProgCntrlD8M>
    std::unique_ptr<T> Controller(TUnitBase* unit, TUnitBase* existing,
                                  TXMLRefProgCntrl* definition = nullptr) {
        return TProgrammingController::Build<T>(nullptr, existing, 0,
                                                definition ? definition : ShippedDefinition(), unit);
    }
    // A fresh D8M unit of the collection that is not in its list.
    std::unique_ptr<TUnitD8M> FreshUnit();
    // A radio module: product D8M, AU915, locale AU, the address, the default network's radio settings.
    std::unique_ptr<TUnitD8M> ModuleUnit(const QString& address, std::int32_t systemAddress);
    static QByteArray WriteModule(TUnitBase& unit, std::int32_t version);
    // The identity of a module document, as a file load reads it.
    static TDeviceInfoRec InfoOf(const QByteArray& bytes);
    static TDeviceInfoRec Info(const QString& type, const QString& product, std::int32_t version = 257);
    static TXMLConfigFormat Format(std::int32_t version, TProgrammingController* controller);
    // A network added to the list with the values (name, type, locale, address, mask, system address).
    TObjectBase* AddNetwork(const QString& name, int type, const QString& locale, const QString& address,
                            std::int32_t systemAddress);
    static void SetText(TObjectBasic* object, const QString& path, const QString& text);
    static QString Text(TObjectBasic* object, const QString& path);
    // The "val" text at the path of group names and the item; "<none>" when a step is missing.
    static QString ItemText(const QByteArray& bytes, const QStringList& groups, const QString& item);
    static QByteArray GroupBytes(const QByteArray& bytes, const QString& group);
    TObjectListBase* Networks() const;

    TSettingsFile FSettings;
    std::unique_ptr<TProject> FProject;
    std::vector<std::unique_ptr<TQueryViewBase>> FQueries;
    TUnitD8M* FExisting = nullptr;
    TObjectBase* FDefault = nullptr;
    TXMLApp FFixture{nullptr};
};
