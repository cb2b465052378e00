/*
 * Builds the shared register map of the on-board I/O and, for each unit's list, the fixed set of
 * points that refer to it. BuildD8RegisterMap fills one static map from the application texts;
 * CreateWithParent then adds the points and gives them the address of that map, so the map is
 * refilled in place and not replaced by another object. The block tables and AddPoints state the
 * same register numbers and name numbering separately, so a change to one needs the same change in
 * the other. The remaining methods pass the module file's I/O group to the base class and make the
 * navigator nodes and the frames, one per kind of point.
 */
#include "UnitClassD8IOs.h"

#include "IOAnalogueObject.h"
#include "IOObject.h"
#include "ProjectNavigator.h"
#include "definitions/ClassListRegisterer.h"
#include "foundation/AppStrings.h"

#include <QSet>

#include <functional>
#include <mutex>

T_DEFINE_OBJECT_CLASS(TIOsD8, TIOs)

namespace {

// Register types of the map.
constexpr std::uint8_t RtDigitalIn = 0;
constexpr std::uint8_t RtCoil = 3;
constexpr std::uint8_t RtWord = 4;
constexpr std::uint8_t RtFloat = 5;
constexpr std::uint8_t RtAnalogueOut = 6;
constexpr std::uint8_t RtAnalogueOutFloat = 7;
constexpr std::uint8_t RtRate = 10;
constexpr std::uint8_t RtRateFloat = 11;
constexpr std::uint8_t RtPulsedOut = 12;
constexpr std::uint8_t RtSetpoint = 19;

// The EngMax values are upper limits in engineering units and lie above the nominal range of the
// input: 24 for 0 to 20 mA, 25 for 0 to 20 V and 6 for 0 to 5 V.
constexpr double CurrentEngMax = 24.0;
constexpr double VoltageEngMax = 40.0;
constexpr double FastRateEngMax = 50000.0;
constexpr double SlowRateEngMax = 1000.0;
constexpr double HighVoltageInputEngMax = 25.0;
constexpr double LowVoltageInputEngMax = 6.0;
// Zero and spans belong together. The spans differ by a factor of four just as the ranges do, so
// span times full range is equal for both kinds: 2048 x 20 = 8192 x 5 = 40960.
constexpr std::int32_t VoltageInputZero = 8192;
constexpr float HighVoltageInputSpan = 2048.0F;
constexpr float LowVoltageInputSpan = 8192.0F;

// One row per supervised voltage. Name is a pointer to a member of the text record, not a text, so
// the table can be constant while the wording is looked up when the points are made.
struct TSupplyPoint {
    std::int32_t Register;
    const char* Caption;
    QString TAppIOPointTexts::*Name;
    double Low;
    double High;
};

// These four registers are the single-register blocks 30005 to 30008 of AddAnalogueInBlocks; Low
// and High become the default set points.
const TSupplyPoint SupplyPoints[] = {
    {30005, "VSupply", &TAppIOPointTexts::SupplyVoltage, 16.0, 17.0},
    {30006, "V24", &TAppIOPointTexts::LoopSupplyVoltage24V, 15.0, 17.0},
    {30007, "VBatt1", &TAppIOPointTexts::BatteryVoltage, 11.4, 12.5},
    {30008, "VExt", &TAppIOPointTexts::ExpansionVoltage, 11.4, 12.5},
};

QString Numbered(const QString& text, int number) {
    return text + QString::number(number);
}

// The blocks follow each other without a gap from 10001 to 10020. From 10009 on they run in step
// with the analogue inputs: the flag of input register 30000 + n is 10008 + n, so 30005 (supply
// voltage) has its flag at 10013.
void AddDigitalInBlocks(TIODescListsRecord& map, const TAppIOPointTexts& t) {
    TRegBlockDescriptionArray& blocks = map.DigitalInBlocks;
    AddRegBlockDescription(blocks, 10001, 8, t.DI, RtDigitalIn, 1, {}, 1, {}, {});
    AddRegBlockDescription(blocks, 10009, 4, t.Setpoint, RtSetpoint, 1, t.Range0To20mA, 1, {}, {});
    AddRegBlockDescription(blocks, 10013, 1, t.SupplyVoltageOK, RtSetpoint, 1, {}, 1, {}, {});
    AddRegBlockDescription(blocks, 10014, 1, t.LoopSupplyVoltage24VOK, RtSetpoint, 1, {}, 1, {}, {});
    AddRegBlockDescription(blocks, 10015, 1, t.BatteryVoltageOK, RtSetpoint, 1, {}, 1, {}, {});
    AddRegBlockDescription(blocks, 10016, 1, t.ExpansionVoltageOK, RtSetpoint, 1, {}, 1, {}, {});
    AddRegBlockDescription(blocks, 10017, 2, t.Setpoint, RtSetpoint, 1, t.Range0To20V, 1, {}, {});
    // The 3 continues the numbering after the two 0 to 20 V inputs, as AddPoints does when it
    // names these inputs 3 and 4.
    AddRegBlockDescription(blocks, 10019, 2, t.Setpoint, RtSetpoint, 1, t.Range0To5V, 3, {}, {});
}

// The float blocks repeat the word blocks 30001 to 30016 in the same order with two registers per
// value. The float of word register 30000 + n therefore starts at 37999 + 2n: 30005 has its float
// at 38009 and 30013 at 38025.
void AddAnalogueInBlocks(TIODescListsRecord& map, const TAppIOPointTexts& t) {
    TRegBlockDescriptionArray& blocks = map.AnalogueInBlocks;
    AddRegBlockDescription(blocks, 30001, 4, t.AI, RtWord, 1, t.Range0To20mA, 1, {}, {});
    AddRegBlockDescription(blocks, 30005, 1, t.SupplyVoltage, RtWord, 1, {}, 1, {}, {});
    AddRegBlockDescription(blocks, 30006, 1, t.LoopSupplyVoltage24V, RtWord, 1, {}, 1, {}, {});
    AddRegBlockDescription(blocks, 30007, 1, t.BatteryVoltage, RtWord, 1, {}, 1, {}, {});
    AddRegBlockDescription(blocks, 30008, 1, t.ExpansionVoltage, RtWord, 1, {}, 1, {}, {});
    AddRegBlockDescription(blocks, 30009, 2, t.AI, RtWord, 1, t.Range0To20V, 1, {}, {});
    AddRegBlockDescription(blocks, 30011, 2, t.AI, RtWord, 1, t.Range0To5V, 3, {}, {});
    AddRegBlockDescription(blocks, 30013, 4, t.PinRate, RtRate, 1, {}, 1, {}, {});
    // A count takes two registers, so the four start at 36001, 36003, 36005 and 36007.
    AddRegBlockDescription(blocks, 36001, 4, t.PinCount, RtWord, 2, {}, 1, {}, t.LOSuffix);
    AddRegBlockDescriptionWithUnits(blocks, 38001, 4, t.AI, RtFloat, QStringLiteral("mA"), 2,
                                    t.Range0To20mA + t.FloatSuffix1, 1, {}, {});
    const QString volts = QStringLiteral("V");
    AddRegBlockDescriptionWithUnits(blocks, 38009, 1, t.SupplyVoltage, RtFloat, volts, 2, {}, 1,
                                    t.FloatSuffix1, t.FloatSuffix2);
    AddRegBlockDescriptionWithUnits(blocks, 38011, 1, t.LoopSupplyVoltage24V, RtFloat, volts, 2, {}, 1,
                                    t.FloatSuffix1, t.FloatSuffix2);
    AddRegBlockDescriptionWithUnits(blocks, 38013, 1, t.BatteryVoltage, RtFloat, volts, 2, {}, 1,
                                    t.FloatSuffix1, t.FloatSuffix2);
    AddRegBlockDescriptionWithUnits(blocks, 38015, 1, t.ExpansionVoltage, RtFloat, volts, 2, {}, 1,
                                    t.FloatSuffix1, t.FloatSuffix2);
    AddRegBlockDescriptionWithUnits(blocks, 38017, 2, t.AI, RtFloat, volts, 2, t.Range0To20V + t.FloatSuffix1,
                                    1, {}, {});
    AddRegBlockDescriptionWithUnits(blocks, 38021, 2, t.AI, RtFloat, volts, 2, t.Range0To5V + t.FloatSuffix1,
                                    3, {}, {});
    AddRegBlockDescriptionWithUnits(blocks, 38025, 4, t.PinRate, RtRateFloat, QStringLiteral("Hz"), 2,
                                    t.HzSuffix + t.FloatSuffix1, 1, {}, {});
}

void AddAnalogueOutBlocks(TIODescListsRecord& map, const TAppIOPointTexts& t) {
    TRegBlockDescriptionArray& blocks = map.AnalogueOutBlocks;
    // The call returns the position of the new block. An index stays usable while the array grows,
    // which a reference into it might not.
    const int outputs = AddRegBlockDescriptionWithUnits(blocks, 40001, 2, t.AO, RtAnalogueOut,
                                                        QStringLiteral("mA"), 1, {}, 1, {}, {});
    blocks[outputs].EngLow = 4.0;
    blocks[outputs].EngHigh = 20.0;
    // Two registers per output: the starts 46001, 46003, 46005 and 46007 are the ones AddPoints
    // computes as 45999 + 2n.
    AddRegBlockDescription(blocks, 46001, 4, t.PO, RtPulsedOut, 2, {}, 1, {}, t.LOSuffix);
    AddRegBlockDescriptionWithUnits(blocks, 48001, 2, t.AO, RtAnalogueOutFloat, QStringLiteral("mA"), 2, {},
                                    1, t.FloatSuffix1, t.FloatSuffix2);
}

// One copy of each point name and caption for all the units of a project: every unit has the same points.
QString D8IOsSharedText(const QString& text) {
    // Inserting a text that is already in the set yields the stored one, so equal texts share one
    // string buffer. Entries are not removed, so the set keeps a text after the unit that brought
    // it is gone.
    static QSet<QString> texts;
    static std::mutex guard;
    // The lock covers the copy of the result as well, since the return value is built before the
    // guard is released.
    const std::lock_guard<std::mutex> lock(guard);
    return *texts.insert(text);
}

template <class T>
T* AddPoint(TIOs& list, const QString& defaultName, const QString& caption, std::int32_t registerNumber) {
    auto point =
        TIO::BuildPoint<T>(&list, D8IOsSharedText(defaultName), D8IOsSharedText(caption), registerNumber);
    // Taken before the move, because the local pointer must not be used for access afterwards; the
    // caller needs the point to set its limits.
    T* added = point.get();
    list.AddItem(std::move(point));
    return added;
}

} // namespace

// ---- the register map ----

TIODescListsRecord& D8RegisterMap() {
    // Created on the first call and kept at one address until the program ends, which the pointers
    // handed to points and catalogue holders rely on.
    static TIODescListsRecord map;
    return map;
}

void BuildD8RegisterMap() {
    TIODescListsRecord& map = D8RegisterMap();
    // The assignment below resets the whole record, so the version is carried over by hand. A map
    // at version 3 comes out as version 4, which lets a holder of older data see the difference.
    const std::int32_t version = map.Version;
    map = TIODescListsRecord();
    const TAppIOPointTexts& texts = AppStrings().IOPoints;
    map.Ranges = GetD8BlockRestrictions1Ranges();
    AddDigitalInBlocks(map, texts);
    AddRegBlockDescription(map.DigitalOutBlocks, 1, 8, texts.DO, RtCoil, 1, {}, 1, {}, {});
    AddAnalogueInBlocks(map, texts);
    AddAnalogueOutBlocks(map, texts);
    // Needs the blocks of the four kinds in place, so it comes after the last of them.
    BuildIODescLists(map);
    map.Version = version + 1;
}

void ReleaseD8RegisterMap() {
    // The version survives the release, so a later build continues the count and does not repeat a
    // number already used.
    const std::int32_t version = D8RegisterMap().Version;
    D8RegisterMap() = TIODescListsRecord();
    D8RegisterMap().Version = version;
}

// ---- TIOsD8 ----

void TIOsD8::CreateWithParent(TObject* parent) {
    TIOs::CreateWithParent(parent);
    SetXMLDBTag(QStringLiteral("IOs"));
    AddPoints();
    // Binding in one pass after AddPoints means that a point added there cannot be left without
    // its catalogue.
    for (TIO* point : Points())
        point->SetCatalogue(&D8RegisterMap());
}

void TIOsD8::AddPoints() {
    const TAppIOPointTexts& t = AppStrings().IOPoints;
    // Number and register run together: "Ain1" is 30001 and "Ain4" is 30004.
    for (int n = 1; n <= 4; ++n)
        AddPoint<TIOAin>(*this, Numbered(t.AI, n) + t.Range0To20mA, Numbered("Ain", n), 30000 + n)
            ->SetEngMax(CurrentEngMax);
    for (const TSupplyPoint& supply : SupplyPoints) {
        auto* point =
            AddPoint<TIOAinV>(*this, t.*supply.Name, QString::fromLatin1(supply.Caption), supply.Register);
        // The defaults come first, because the reset that follows works from them.
        point->SetSetPointDefaults(supply.Low, supply.High);
        point->ResetSetPoints();
        point->SetEngMax(VoltageEngMax);
    }
    // The names restart at 1 while the captions continue after the four current inputs: n = 3 is
    // input 3 of the 0 to 5 V range, caption "Ain7", register 30011.
    for (int n = 1; n <= 4; ++n) {
        const bool high = n <= 2;
        auto* point = AddPoint<TIOAinV>(*this, Numbered(t.AI, n) + (high ? t.Range0To20V : t.Range0To5V),
                                        Numbered("Ain", n + 4), 30008 + n);
        point->SetDefaultZeroSpan(VoltageInputZero, high ? HighVoltageInputSpan : LowVoltageInputSpan);
        point->ResetZeroSpan();
        point->SetEngMax(high ? HighVoltageInputEngMax : LowVoltageInputEngMax);
    }
    // The first two inputs get the limit of 50000 and the other two 1000; the registers are 30013
    // to 30016.
    for (int n = 1; n <= 4; ++n)
        AddPoint<TIOPin>(*this, Numbered(t.PinRate, n), Numbered("Pin", n), 30012 + n)
            ->SetEngMax(n <= 2 ? FastRateEngMax : SlowRateEngMax);
    for (int n = 1; n <= 2; ++n)
        AddPoint<TIOAot>(*this, Numbered(t.AO, n), Numbered("Aot", n), 40000 + n)->SetEngMax(CurrentEngMax);
    for (int n = 1; n <= 8; ++n)
        AddPoint<TIODin>(*this, Numbered(t.DI, n), Numbered("Din", n), 10000 + n);
    // The outputs start at register 1, so the number of the output is its register.
    for (int n = 1; n <= 8; ++n)
        AddPoint<TIODot>(*this, Numbered(t.DO, n), Numbered("Dot", n), n);
    for (int n = 1; n <= 4; ++n)
        AddPoint<TIOPot>(*this, Numbered(t.PO, n), Numbered("Pot", n), 45999 + 2 * n);
}

std::unique_ptr<TIOsInfo> TIOsD8::CreateCatalogueHolder() {
    std::unique_ptr<TIOsInfo> holder = TIOs::CreateCatalogueHolder();
    // Both pointers lead into the static map, so the holder sees the contents after a rebuild
    // without being set again, and an empty map after the release.
    holder->SetCatalogue(&D8RegisterMap());
    holder->SetRanges(&D8RegisterMap().Ranges);
    return holder;
}

void TIOsD8::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                            const TXMLConfigFormat& format) {
    ReadIOGroup(document, node, recursive, format);
}

TXmlNode TIOsD8::WriteCfgContent(TXMLBase* document, const TXmlNode& parentNode, bool recursive,
                                 const TXMLConfigFormat& format) {
    return document && parentNode ? WriteIOGroup(document, parentNode, recursive, format) : TXmlNode();
}

// The nodes of the different kinds carry this same list as their object; the item class name is
// what tells them apart.
TTreeNode* TIOsD8::AddKindNode(TProjectNavigator& tree, TTreeNode* parentNode, const QString& text,
                               const QString& itemClass) {
    return tree.AddChildItem(parentNode, text, this, itemClass);
}

// The order of the calls is the order of the nodes below "IO".
TTreeNode* TIOsD8::AddIOTreeNodes(TProjectNavigator& tree, TTreeNode* parentNode) {
    TTreeNode* node =
        AddKindNode(tree, parentNode, AppStrings().IOGroups.IO, QStringLiteral("TTreeViewUnitIOs"));
    AddDigitalInputsTreeNode(tree, node);
    AddDigitalOutputsTreeNode(tree, node);
    AddPulsedOutputsTreeNode(tree, node);
    AddAnalogueInputsTreeNode(tree, node);
    AddAnalogueOutputsTreeNode(tree, node);
    return node;
}

TTreeNode* TIOsD8::AddPulsedOutputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode) {
    return AddKindNode(tree, parentNode, AppStrings().IOGroups.PulsedOutputs,
                       QStringLiteral("TTreeViewUnitPulsedOutputs"));
}

TTreeNode* TIOsD8::AddAnalogueInputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode) {
    return AddKindNode(tree, parentNode, AppStrings().IOGroups.AnalogueInputs,
                       QStringLiteral("TTreeViewUnitAnalogueInputs"));
}

TTreeNode* TIOsD8::AddAnalogueOutputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode) {
    return AddKindNode(tree, parentNode, AppStrings().IOGroups.AnalogueOutputs,
                       QStringLiteral("TTreeViewUnitAnalogueOutputs"));
}

TTreeNode* TIOsD8::AddDigitalInputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode) {
    return AddKindNode(tree, parentNode, AppStrings().IOGroups.DigitalInputs,
                       QStringLiteral("TTreeViewUnitDigitalInputs"));
}

TTreeNode* TIOsD8::AddDigitalOutputsTreeNode(TProjectNavigator& tree, TTreeNode* parentNode) {
    return AddKindNode(tree, parentNode, AppStrings().IOGroups.DigitalOutputs,
                       QStringLiteral("TTreeViewUnitDigitalOutputs"));
}

QObject* TIOsD8::CreateKindFrame(const QString& frameClass, QObject* groupBox, const TClassRef& pointClass) {
    // The frame class is looked up by name, so this code needs no link to the view layer. An
    // unregistered class, a class without a maker and an empty maker all end in nullptr.
    const TClassRef* viewClass = FindRegisteredClass(frameClass);
    const auto* maker = viewClass ? viewClass->InheritedFactory<TFrameViewObjectsMaker>() : nullptr;
    if (!maker || !*maker)
        return nullptr;
    TObjectArray points;
    // Descendants of the class count too, so a point type derived from pointClass appears in the
    // same frame, in list order.
    for (TIO* point : Points())
        if (point->ClassType().InheritsFrom(pointClass))
            points.append(point);
    return (*maker)(TFrameViewObjectsRequest{{*viewClass, groupBox, points, this, nullptr}});
}

// As in the other Create...Frame methods the first argument is unused; the frame is made for the
// group box.
QObject* TIOsD8::CreatePulsedOutputsFrame(QObject*, QObject* groupBox) {
    return CreateKindFrame(QStringLiteral("TFrame_ViewPulsedOutputs"), groupBox, TIOPot::ClassRef());
}

QObject* TIOsD8::CreateAnalogueInputsFrame(QObject*, QObject* groupBox) {
    return CreateKindFrame(QStringLiteral("TFrame_ViewAnalogueInputs"), groupBox, TIOAin::ClassRef());
}

QObject* TIOsD8::CreateAnalogueOutputsFrame(QObject*, QObject* groupBox) {
    return CreateKindFrame(QStringLiteral("TFrame_ViewAnalogueOutputs"), groupBox, TIOAot::ClassRef());
}

QObject* TIOsD8::CreateDigitalInputsFrame(QObject*, QObject* groupBox) {
    return CreateKindFrame(QStringLiteral("TFrame_ViewDigitalInputs"), groupBox, TIODin::ClassRef());
}

QObject* TIOsD8::CreateDigitalOutputsFrame(QObject*, QObject* groupBox) {
    return CreateKindFrame(QStringLiteral("TFrame_ViewDigitalOutputs"), groupBox, TIODot::ClassRef());
}

TIOsD8* AsIOsD8(TObject* object) {
    return dynamic_cast<TIOsD8*>(object);
}
