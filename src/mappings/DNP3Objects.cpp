/*
 * Binds the DNP3 points and point lists to their accessors and edits the lists by register.
 * AfterInitialise looks up a point's fields and the outstation's child lists by name; until it has
 * run, those references are null. The list methods turn register descriptions into points or into
 * indexes, and IndexOfRegister is the lookup behind both adding and deleting. The single forms
 * ending in RegisterDescription wrap the array forms. RegisterDNP3Classes enters the concrete
 * classes in the object class registry.
 */
#include "DNP3Objects.h"

#include "definitions/ClassListRegisterer.h"
#include "foundation/Variant.h"
#include "objectmodel/EnumFields.h"
#include "objectmodel/FloatFields.h"
#include "objectmodel/IntegerFields.h"

#include <algorithm>

T_DEFINE_OBJECT_CLASS(TDNP3PointCfg, TObjectBase)
T_DEFINE_OBJECT_CLASS(TDNP3BinaryCfg, TDNP3PointCfg)
T_DEFINE_OBJECT_CLASS(TDNP3BinaryInputCfg, TDNP3BinaryCfg)
T_DEFINE_OBJECT_CLASS(TDNP3BinaryOutputCfg, TDNP3BinaryCfg)
T_DEFINE_OBJECT_CLASS(TDNP3AnalogCfg, TDNP3PointCfg)
T_DEFINE_OBJECT_CLASS(TDNP3AnalogInCfgBase, TDNP3AnalogCfg)
T_DEFINE_OBJECT_CLASS(TDNP3CounterCfg, TDNP3AnalogInCfgBase)
T_DEFINE_OBJECT_CLASS(TDNP3AnalogInputCfg, TDNP3AnalogInCfgBase)
T_DEFINE_OBJECT_CLASS(TDNP3AnalogOutputCfg, TDNP3AnalogCfg)
T_DEFINE_OBJECT_CLASS(TDNP3PointCfgList, TObjectListBase)
T_DEFINE_OBJECT_CLASS(TDNP3BinaryCfgList, TDNP3PointCfgList)
T_DEFINE_OBJECT_CLASS(TDNP3BinaryInputCfgList, TDNP3BinaryCfgList)
T_DEFINE_OBJECT_CLASS(TDNP3BinaryOutputCfgList, TDNP3BinaryCfgList)
T_DEFINE_OBJECT_CLASS(TDNP3AnalogCfgList, TDNP3PointCfgList)
T_DEFINE_OBJECT_CLASS(TDNP3AnalogInCfgListBase, TDNP3AnalogCfgList)
T_DEFINE_OBJECT_CLASS(TDNP3CounterCfgList, TDNP3AnalogInCfgListBase)
T_DEFINE_OBJECT_CLASS(TDNP3AnalogInputCfgList, TDNP3AnalogInCfgListBase)
T_DEFINE_OBJECT_CLASS(TDNP3AnalogOutputCfgList, TDNP3AnalogCfgList)
T_DEFINE_OBJECT_CLASS(TDNP3Outstation, TObjectBase)

namespace {

constexpr std::int32_t NewPointPollingClass = 1;

template <class List> List* ChildList(TObjectBase& owner, const char* name) {
    return dynamic_cast<List*>(owner.FindObjectBase(QString::fromLatin1(name)));
}

TIORegisterDescriptionArray OneDescription(const TIORegisterDescription& description) {
    return {description};
}

} // namespace

// ---- points ----

void TDNP3PointCfg::AfterInitialise() {
    TObjectBase::AfterInitialise();
    FRegister = AsFieldInteger(FindField(QStringLiteral("Register")));
    FPollingClass = AsFieldEnum(FindField(QStringLiteral("PollingClass")));
}

// A stored value of -1 looks the same as a missing field here. Callers that must tell them apart
// ask HasRegister first, as IndexOfRegister does, so that a search for -1 cannot match a point
// without the field.
std::int32_t TDNP3PointCfg::GetRegister() const {
    return FRegister ? FRegister->GetAsInteger() : -1;
}

// Each reference is looked up separately, so a point may end up with only some of the four; test
// each one before use.
void TDNP3ScalingFields::Bind(TObjectBase& point) {
    RegisterPt1 = AsFieldInteger(point.FindField(QStringLiteral("RegisterPt1")));
    RegisterPt2 = AsFieldInteger(point.FindField(QStringLiteral("RegisterPt2")));
    EngPt1 = AsFieldSingle(point.FindField(QStringLiteral("EngPt1")));
    EngPt2 = AsFieldSingle(point.FindField(QStringLiteral("EngPt2")));
}

void TDNP3AnalogInCfgBase::AfterInitialise() {
    TDNP3AnalogCfg::AfterInitialise();
    FDeadBand = AsFieldEnum(FindField(QStringLiteral("DeadBand")));
}

void TDNP3AnalogInputCfg::AfterInitialise() {
    // Binds Register, PollingClass and DeadBand; without this call they would stay null and the
    // lists could not find the point by its register.
    TDNP3AnalogInCfgBase::AfterInitialise();
    FScaling.Bind(*this);
}

void TDNP3AnalogOutputCfg::AfterInitialise() {
    // TDNP3AnalogCfg adds no override, so this reaches the binding in TDNP3PointCfg. Outputs have
    // scaling but no dead band.
    TDNP3AnalogCfg::AfterInitialise();
    FScaling.Bind(*this);
}

// ---- lists ----

TFieldValueArray TDNP3PointCfgList::MakeNewPointValues(const TIORegisterDescription& description) {
    TFieldValueArray values;
    AddFieldValue(values, QStringLiteral("Register"), Variant(description.Register), {});
    AddFieldValue(values, QStringLiteral("PollingClass"), Variant(NewPointPollingClass), {});
    return values;
}

int TDNP3PointCfgList::AddPointForRegister(TObject* view, const TIORegisterDescription& description, int,
                                           bool markModified) {
    AddItemWithValues(view, MakeNewPointValues(description), markModified);
    return Count() - 1;
}

void TDNP3PointCfgList::AddPointsForRegisters(TObject* view, const TIORegisterDescriptionArray& descriptions,
                                              int position, bool markModified,
                                              const TDNP3PointValueBuilder& builder) {
    for (const TIORegisterDescription& description : descriptions) {
        // The list is searched again for each description, so points added earlier in this loop
        // count too: registers 5, 5, 7 on an empty list give two points, not three.
        if (IndexOfRegister(description.Register, 0) >= 0)
            continue;
        if (builder) {
            // The builder starts from an empty array and the default values are not mixed in. It
            // has to supply "Register" itself, or the new point will not be found by its register
            // later.
            TFieldValueArray values;
            builder(description, values);
            AddItemWithValues(view, values, markModified);
        } else {
            AddPointForRegister(view, description, position, false);
        }
    }
    if (markModified)
        MarkModified();
}

void TDNP3PointCfgList::AddPointForRegisterDescription(TObject* view,
                                                       const TIORegisterDescription& description,
                                                       int position, bool markModified,
                                                       const TDNP3PointValueBuilder& builder) {
    // Going through the array form keeps the duplicate check and the builder handling in one
    // place.
    AddPointsForRegisters(view, OneDescription(description), position, markModified, builder);
}

int TDNP3PointCfgList::DeletePointOfRegister(const TIORegisterDescription& description, bool markModified) {
    const int index = IndexOfRegister(description.Register, 0);
    if (index >= 0)
        DeleteAt(nullptr, index, markModified);
    return index;
}

void TDNP3PointCfgList::DeletePointsForRegisters(const TIORegisterDescriptionArray& descriptions,
                                                 bool markModified) {
    if (descriptions.isEmpty())
        return;
    // All indexes are taken before anything is deleted, because a deletion shifts the items behind
    // it. With registers 10, 20, 30 at 0, 1, 2, deleting 10 and 30 collects 0 and 2; had 10 gone
    // first, 30 would already sit at 1. A register without a point puts -1 in the array.
    TIntegerArray indexes;
    indexes.reserve(descriptions.size());
    for (const TIORegisterDescription& description : descriptions)
        indexes.append(IndexOfRegister(description.Register, 0));
    DeleteIndexes(nullptr, indexes, markModified);
}

void TDNP3PointCfgList::DeletePointForRegisterDescription(const TIORegisterDescription& description,
                                                          bool markModified) {
    DeletePointsForRegisters(OneDescription(description), markModified);
}

int TDNP3PointCfgList::IndexOfRegister(std::int32_t registerNumber, int start) const {
    // A negative start counts as 0, and a start at or past the end gives -1. To find a further
    // match, pass the last result plus one.
    for (int index = std::max(start, 0); index < Count(); ++index) {
        const TDNP3PointCfg* point = AsDNP3PointCfg(GetItem(index));
        if (point && point->HasRegister() && point->GetRegister() == registerNumber)
            return index;
    }
    return -1;
}

// ---- outstation ----

void TDNP3Outstation::AfterInitialise() {
    TObjectBase::AfterInitialise();
    FBinaryInputs = ChildList<TDNP3BinaryInputCfgList>(*this, "BinaryInput");
    FBinaryOutputs = ChildList<TDNP3BinaryOutputCfgList>(*this, "BinaryOutput");
    FCounters = ChildList<TDNP3CounterCfgList>(*this, "Counters");
    FAnalogInputs = ChildList<TDNP3AnalogInputCfgList>(*this, "AnalogInput");
    FAnalogOutputs = ChildList<TDNP3AnalogOutputCfgList>(*this, "AnalogOutput");
}

TDNP3PointCfg* AsDNP3PointCfg(TObject* object) {
    return dynamic_cast<TDNP3PointCfg*>(object);
}

TDNP3PointCfgList* AsDNP3PointCfgList(TObject* object) {
    return dynamic_cast<TDNP3PointCfgList*>(object);
}

TDNP3Outstation* AsDNP3Outstation(TObject* object) {
    return dynamic_cast<TDNP3Outstation*>(object);
}

// Only the outstation and the concrete point and list classes are entered; the intermediate ones,
// such as TDNP3AnalogCfg or TDNP3PointCfgList, are not. A new concrete class needs its own line
// here.
void RegisterDNP3Classes() {
    RegisterObjectClass(TDNP3Outstation::ClassRef());
    RegisterObjectClass(TDNP3BinaryInputCfg::ClassRef());
    RegisterObjectClass(TDNP3BinaryInputCfgList::ClassRef());
    RegisterObjectClass(TDNP3BinaryOutputCfg::ClassRef());
    RegisterObjectClass(TDNP3BinaryOutputCfgList::ClassRef());
    RegisterObjectClass(TDNP3CounterCfg::ClassRef());
    RegisterObjectClass(TDNP3CounterCfgList::ClassRef());
    RegisterObjectClass(TDNP3AnalogInputCfg::ClassRef());
    RegisterObjectClass(TDNP3AnalogInputCfgList::ClassRef());
    RegisterObjectClass(TDNP3AnalogOutputCfg::ClassRef());
    RegisterObjectClass(TDNP3AnalogOutputCfgList::ClassRef());
}
