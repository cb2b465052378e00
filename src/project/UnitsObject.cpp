/*
 * Keeps the project's list of units and moves it between memory and the project document. Units
 * enter either from the document's elements or through EnterUnit, which stores, lists and
 * announces a unit or undoes all of it. Most of this needs an attached document: without one,
 * loading, saving and adding do nothing. The ID counter is shared by loading, creating and saving,
 * and the batch depth decides whether an added unit is written at once or when the outermost batch
 * ends. Around the list stand temporary lists built from it: sorted units, network devices,
 * destination rows for combo boxes, and lookups that refer to a unit.
 */
#include "UnitsObject.h"

#include "IPAddressInformationObject.h"
#include "NetworkDeviceObject.h"
#include "ProjectNavigator.h"
#include "ProjectObject.h"
#include "UnitObject.h"
#include "UnitViewInterfaces.h"
#include "XMLProject.h"
#include "definitions/ClassListRegisterer.h"
#include "foundation/AppStrings.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/IniUnit.h"
#include "foundation/ViewRegisterObject.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/ErrorListObject.h"
#include "objectmodel/FieldListDynamic.h"
#include "platform/SysUtils.h"
#include "platform/UiServices.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <utility>

T_DEFINE_OBJECT_CLASS(TUnits, TObjectListBase)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceUnitObject, TXMLReferenceBaseObject)
T_DEFINE_CLASS(TUnitList, TList)
T_DEFINE_CLASS(TUnitViewList, TListBase)
T_DEFINE_CLASS(TUnitFieldLookupRegistrationList, TListBase)

namespace {

// The last address that FreeUnitAddresses offers; its search starts at 1, so 0 is not offered.
constexpr std::int32_t HighestUnitAddress = 65535;
// The interface bits can be combined: 3 asks AddUnitRows for both the radio and the Ethernet row,
// 2 for the radio row alone.
constexpr int EthernetInterfaceBit = 1;
constexpr int RadioInterfaceBit = 2;

// The map is a function-local static, so it exists from the first call on and a registration made
// during static initialisation finds it ready.
QHash<int, const TClassRef*>& KindClasses() {
    static QHash<int, const TClassRef*> classes;
    return classes;
}

// The field's name doubles as its XML tag. The default has to be set before ResetToDefault, which
// then makes it the current value.
std::unique_ptr<TFieldIPAddress> DefaultNetworkField(TFieldListDynamic* list, const QString& name,
                                                     const char* address) {
    auto field = TFieldDynamic::BuildNamed<TFieldIPAddress>(list, name);
    field->SetXMLDBTag(name);
    field->SetInCfg(false);
    field->SetDefault(ParseIPAddress(QString::fromLatin1(address)));
    field->ResetToDefault();
    return field;
}

IDestinationRow* AsDestinationRow(TObject* object) {
    return dynamic_cast<IDestinationRow*>(object);
}

bool IsInterfaceRow(const IDestinationRow& row) {
    return row.DestinationKind() == IDestinationRow::dkRadio ||
           row.DestinationKind() == IDestinationRow::dkEthernet;
}

// An object that is not a unit yields an empty name, so sorting and joining names need no check of
// their own.
QString UnitNameOf(TObject* object) {
    const TUnitBase* unit = AsUnitBase(object);
    return unit ? unit->GetUnitName() : QString();
}

// The run of digits from the position on, without its leading zeros.
QStringView DigitRun(QStringView text, qsizetype& position) {
    // The position is moved past the whole run, including the zeros that are dropped, so the
    // caller goes on behind the number.
    const qsizetype start = position;
    while (position < text.size() && text[position].isDigit())
        ++position;
    QStringView run = text.mid(start, position - start);
    // The last digit is kept even when it is a zero: "007" becomes "7" and "000" becomes "0",
    // never an empty run.
    while (run.size() > 1 && run.front() == u'0')
        run = run.mid(1);
    return run;
}

// Without regard to case, runs of digits compared as numbers: "Pump (2)" before "Pump (10)".
int CompareUnitNames(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const QStringView first = DigitRun(a, i);
            const QStringView second = DigitRun(b, j);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare digit by digit. "2" against "10" is decided here, 1 digit against 2, and no
            // conversion can overflow however long the run is.
            if (first.size() != second.size())
                return first.size() < second.size() ? -1 : 1;
            if (const int order = first.compare(second); order != 0)
                return order;
            // Both positions already stand behind their runs, so the increments at the end of the
            // loop must be skipped.
            continue;
        }
        const char16_t x = a[i].toCaseFolded().unicode();
        const char16_t y = b[j].toCaseFolded().unicode();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One name has ended: the one with nothing left comes first, as "Pump" before "Pump 2". What
    // is left is counted from each name's own position, so "Pump 07" and "Pump 7" come out equal
    // although their lengths differ.
    const qsizetype restA = a.size() - i;
    const qsizetype restB = b.size() - j;
    return restA == restB ? 0 : restA < restB ? -1 : 1;
}

// A row of the view framework's class of that name for the object; nil when the class builds none.
TObject* MakeDestinationRow(const QString& className, TObjectBase* object) {
    const TClassRef* rowClass = FindRegisteredClass(className);
    const auto* maker = rowClass ? rowClass->InheritedFactory<TListItemMaker>() : nullptr;
    if (!maker || !*maker)
        return nullptr;
    // The new object stays owned here until it has proved to be both a TObject and a destination
    // row; one that fails either cast is destroyed on return. After the release the caller owns
    // the row.
    std::unique_ptr<QObject> made((*maker)(TListItemRequest{*rowClass, nullptr, object}));
    auto* row = dynamic_cast<TObject*>(made.get());
    if (!row || !AsDestinationRow(row))
        return nullptr;
    (void)made.release();
    return row;
}

// A row that cannot be made is left out without an error. A row that is added belongs to the list,
// which deletes it in FreeViews.
void AppendRow(TUnitViewList& list, const QString& className, TObjectBase* object) {
    if (TObject* row = MakeDestinationRow(className, object))
        list.Add(row);
}

QString JoinNotes(const QString& first, const QString& second) {
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral("\r\n") + second;
}

} // namespace

// ---- device types ----

int UnitKindFromTypeName(const QString& typeText) {
    // Upper case first, so "d8m" gives 3 just as "D8M" does. A result of 0 means the type is
    // unknown, and UnitClassFromTypeName turns it into an exception.
    const QString type = UpperCase(typeText);
    if (type == u"D8" || type == u"D8M")
        return 3;
    if (type == u"Z8UZ")
        return 4;
    if (type == u"D8B")
        return 2;
    return 0;
}

// Throws for a kind that has no registered class, so the reference it returns is always a real
// class. RegisterUnitKindClass must have run for the kind before.
const TClassRef& UnitClassFromKind(int kind) {
    const TClassRef* unitClass = KindClasses().value(kind);
    if (!unitClass)
        throw EUnrecognisedUnitType(QStringLiteral("Unrecognised Module Type"));
    return *unitClass;
}

const TClassRef& UnitClassFromTypeName(const QString& typeText) {
    const int kind = UnitKindFromTypeName(typeText);
    // Only an unknown type text is named in the message; a known type whose class is not
    // registered fails in UnitClassFromKind with the plain text.
    if (kind == 0)
        throw EUnrecognisedUnitType("Unrecognised Module Type '" + typeText + "'");
    return UnitClassFromKind(kind);
}

// A second registration of a kind replaces the first, and nil removes the entry.
void RegisterUnitKindClass(int kind, const TClassRef* unitClass) {
    if (unitClass)
        KindClasses().insert(kind, unitClass);
    else
        KindClasses().remove(kind);
}

// Without loaded settings the type ID itself serves as the display name; WrongDeviceTypeMessage
// relies on this.
QString ModuleTypeDisplayName(const QString& typeID) {
    const TTessoraINI* ini = TessoraINI();
    return ini ? ini->ModuleTypes().Translate(typeID) : typeID;
}

QString ExpansionTypeDisplayName(const QString& typeID) {
    const TTessoraINI* ini = TessoraINI();
    return ini ? ini->ExpansionTypes().Translate(typeID) : typeID;
}

QString WrongDeviceTypeMessage(const QString& typeID) {
    const QString displayName = ModuleTypeDisplayName(typeID);
    QString text = QStringLiteral("This configuration file is for another device type.");
    // A display name equal to the ID means there was no translation, so nothing is put in
    // brackets.
    if (displayName != typeID)
        text += " (" + displayName + ")";
    return text;
}

TXMLReferenceUnitObject* AsXMLReferenceUnitObject(TObject* object) {
    return dynamic_cast<TXMLReferenceUnitObject*>(object);
}

// ---- TUnitList ----

void TUnitList::InitComboBox(IComboItems& combo) const {
    // Objects that are not units are passed over, so a combo box index need not equal the list
    // index; go by the item's object instead.
    combo.ClearItems();
    for (int i = 0; i < Count(); ++i)
        if (TUnitBase* unit = UnitIndex(i))
            combo.AddItem(unit->GetUnitName(), unit);
}

// The stable sort keeps units that share an address in their previous order.
void TUnitList::SortByUnitAddress() {
    std::stable_sort(RawItems().begin(), RawItems().end(),
                     [](TObject* a, TObject* b) { return TUnitBase::CompareUnitAddress(a, b) < 0; });
}

// Compares the plain texts, case included and digit by digit, so "Pump 10" comes before "Pump 2".
// This differs from CompareUnitNames, which SortRadioFirst uses.
void TUnitList::SortByUnitName() {
    std::stable_sort(RawItems().begin(), RawItems().end(), [](TObject* a, TObject* b) {
        return QString::compare(UnitNameOf(a), UnitNameOf(b)) < 0;
    });
}

TUnitBase* TUnitList::UnitIndex(int index) const {
    return AsUnitBase(Items(index));
}

QString TUnitList::UnitNameString(int index) const {
    return UnitNameOf(Items(index));
}

QString TUnitList::UnitNamesString() const {
    QStringList names;
    for (int i = 0; i < Count(); ++i)
        names.append("'" + UnitNameString(i) + "'");
    return names.join(QStringLiteral(", "));
}

// ---- TUnitViewList ----

TUnitViewList::TUnitViewList(TUnitBase* unit) : FUnit(unit) {}

// The list owns its rows, so a combo box filled by ComboBoxInit must not use its item objects once
// the list is gone.
TUnitViewList::~TUnitViewList() {
    FreeViews();
}

void TUnitViewList::ComboBoxInit() {
    if (!FComboBox)
        return;
    FComboBox->ClearItems();
    for (TObject* item : *this) {
        const IDestinationRow* row = AsDestinationRow(item);
        // Rows of other units are all offered; a row of the list's own unit is offered only if its
        // device ID equals the filter text. The combo box gets the list's own row objects, not
        // copies.
        if (row && (row->DestinationUnit() != FUnit || row->DestinationDeviceID() == FFilterText))
            FComboBox->AddItem(row->DestinationText(), item);
    }
}

void TUnitViewList::FreeViews() {
    // The pointers are copied and the list emptied before anything is deleted, so the list never
    // holds a pointer to a deleted row. Only destination rows are deleted.
    const std::vector<TObject*> items(begin(), end());
    Clear();
    for (TObject* item : items)
        if (AsDestinationRow(item))
            delete item;
}

void TUnitViewList::SortRadioFirst() {
    TUnitViewCompareObj compare(FUnit);
    SortByCompareInterface(0, true, compare);
}

// ---- TUnitViewCompareObj ----

int TUnitViewCompareObj::Compare(void* a, void* b) {
    // The resulting order is: this unit's local host row, radio interfaces of other units, their
    // Ethernet interfaces, rows without an interface, and last the own unit's interfaces. An
    // object that is not a destination row counts as equal to anything.
    const IDestinationRow* first = AsDestinationRow(static_cast<TObject*>(a));
    const IDestinationRow* second = AsDestinationRow(static_cast<TObject*>(b));
    if (!first || !second)
        return 0;
    const bool firstLocal = first->DestinationKind() == IDestinationRow::dkLocalHost;
    const bool secondLocal = second->DestinationKind() == IDestinationRow::dkLocalHost;
    // The local row gets the smaller result: if only the first is local this gives 0 - 1 = -1, and
    // two local rows give 0.
    if (firstLocal || secondLocal)
        return int(secondLocal) - int(firstLocal);
    const bool firstInterface = IsInterfaceRow(*first);
    const bool secondInterface = IsInterfaceRow(*second);
    const bool firstOwn = first->DestinationUnit() == FUnit;
    const bool secondOwn = second->DestinationUnit() == FUnit;
    // Typed-address rows and unit rows are not ranked among themselves.
    if (!firstInterface && !secondInterface)
        return 0;
    // Exactly one of the two is an interface from here to the next test. It goes ahead of the
    // plain row if another unit has it and behind if it is the own unit's.
    if (!secondInterface)
        return firstOwn ? 1 : -1;
    if (!firstInterface)
        return secondOwn ? -1 : 1;
    if (firstOwn != secondOwn)
        return firstOwn ? 1 : -1;
    if (first->DestinationKind() != second->DestinationKind())
        return first->DestinationKind() == IDestinationRow::dkRadio ? -1 : 1;
    return CompareUnitNames(UnitNameOf(first->DestinationUnit()), UnitNameOf(second->DestinationUnit()));
}

// ---- TUnitFieldLookupRegistrationList ----

void TUnitFieldLookupRegistrationList::Add(TUnitFieldLookupRegistration* registration) {
    // Each owning unit is noted once in FOwners, however many of its registrations are added. A
    // registration without an owner is listed but adds no unit there.
    TListBase::Add(registration);
    if (TUnit* owner = registration ? registration->GetOwningUnit() : nullptr;
        owner && FOwners.IndexOf(owner) < 0)
        FOwners.Add(owner);
}

TUnitFieldLookupRegistration* TUnitFieldLookupRegistrationList::GetItem(int index) const {
    return dynamic_cast<TUnitFieldLookupRegistration*>(Items(index));
}

void TUnitFieldLookupRegistrationList::RefreshAll(bool markModified) {
    // The entries are gathered as object references before the first refresh, so the loop does not
    // depend on what the list holds while refreshes run.
    std::vector<TObjectRef> registrations;
    for (TObject* item : *this)
        registrations.emplace_back(item);
    // The modified mark is passed on at the last entry alone: with three entries, 0 and 1 are
    // refreshed with false. For an empty list the subtraction wraps round, but the loop then has
    // no pass that would read it.
    const std::size_t last = registrations.size() - 1;
    for (std::size_t i = 0; i < registrations.size(); ++i) {
        if (auto* registration = dynamic_cast<TFieldLookupRegistration*>(registrations[i].Get()))
            registration->Refresh(markModified && i == last);
        // Each slot is emptied after its turn while the count stays, so GetItem gives nil
        // afterwards and the list cannot be refreshed a second time.
        SetItems(int(i), nullptr);
    }
}

// ---- combo box helpers ----

int FindDestinationIndex(const IComboItems& combo, const QString& unitID, bool unitRow,
                         const QString& deviceID) {
    for (int i = 0; i < combo.ItemCount(); ++i) {
        const IDestinationRow* row = AsDestinationRow(combo.ItemObject(i));
        if (!row || row->DestinationUnitID() != unitID)
            continue;
        // With unitRow set the device ID is ignored and the unit's own row is wanted; otherwise
        // the row must carry the given device ID, such as "eth0".
        if (unitRow ? row->DestinationKind() == IDestinationRow::dkUnit
                    : row->DestinationDeviceID() == deviceID)
            return i;
    }
    return -1;
}

int FindIPAddressEnterIndex(const IComboItems& combo) {
    for (int i = 0; i < combo.ItemCount(); ++i)
        if (const IDestinationRow* row = AsDestinationRow(combo.ItemObject(i));
            row && row->DestinationKind() == IDestinationRow::dkIPAddressEnter)
            return i;
    return -1;
}

TUnitBase* GetSelectedDestinationUnit(const IComboItems& combo) {
    const int index = combo.SelectedIndex();
    // The index is tested first because -1 stands for no selection. The result is also nil for a
    // row without a unit, such as a typed address.
    const IDestinationRow* row = index >= 0 ? AsDestinationRow(combo.ItemObject(index)) : nullptr;
    return row ? AsUnitBase(row->DestinationUnit()) : nullptr;
}

// ---- TUnits: creation and files ----

std::unique_ptr<TUnits> TUnits::Create(TProject* project, const QString& name) {
    // The list is built with the project as its parent but is not yet tied to a document;
    // AttachToDocument has to follow before units can be loaded or added.
    auto units = BuildWithParent<TUnits>(project);
    units->FProject = project;
    units->SetName(name);
    units->SetListFrameViewClass(FindRegisteredClass(QStringLiteral("TFrame_ViewUnitDestinationList")));
    units->CreateDefaultNetworkFields();
    return units;
}

void TUnits::CreateDefaultNetworkFields() {
    auto address = DefaultNetworkField(FieldList(), QStringLiteral("DefRadIPNetAddr"), "192.168.50.0");
    FieldList()->AddField(address, FDefRadIPNetAddr);
    auto mask = DefaultNetworkField(FieldList(), QStringLiteral("DefRadIPNetMask"), "255.255.255.0");
    FieldList()->AddField(mask, FDefRadIPNetMask);
}

TObjectBasic* TUnits::GetProject() const {
    return FProject;
}

// Nil as long as no project document is attached. The methods that load, save or add units test
// this and then return without doing anything.
TXMLProject* TUnits::ProjectDocument() const {
    return AsXMLProject(GetXMLDatabase());
}

void TUnits::AttachToDocument(TXMLProject* document) {
    if (document)
        AttachXML(document, document->UnitsNode());
}

void TUnits::LoadFromXML(bool withChildren) {
    TXMLProject* document = ProjectDocument();
    if (!document || !XMLNode())
        return;
    // The counter is read before the units, because a unit with a repeated ID draws its new one
    // from it while loading.
    FUnitCounter =
        FStoredCounter.Read(TXMLBase::ReadText(document->ProvideIDNumbNode(XMLNode())),
                            {0, std::numeric_limits<std::int32_t>::max(), 0}, QStringLiteral("Units IDNumb"));
    FieldList()->LoadFromProject(true);
    if (withChildren)
        LoadUnits(document);
    // Comes after the units are loaded, so that a lookup can find a unit that stands later in the
    // file than the one referring to it.
    RefreshAllLookups();
}

void TUnits::LoadUnits(TXMLProject* document) {
    const TUnitSettingsReadScope settings;
    // The IDs of the units loaded so far, so that only a repeated one is looked for.
    QSet<QString> ids;
    for (int i = 0; i < Count(); ++i)
        if (const TUnitBase* unit = GetUnit(i))
            ids.insert(unit->GetCaption());
    for (const TXmlNode& element :
         TXMLBase::GetChildElementsByName(XMLNode(), QStringLiteral("Unit"), false, 0)) {
        TXMLProjUnitBaseNodes nodes;
        // An element without the needed attribute nodes is skipped, whereas an unrecognised type
        // throws and ends the loading, with the earlier units already in the list.
        if (!TXMLProject::GetUnitAttributeNodes(element, nodes))
            continue;
        const QString typeText = TXMLBase::ReadText(nodes.Type);
        std::unique_ptr<TUnitBase> unit =
            TUnitBase::BuildOfClassForType(UnitClassFromTypeName(typeText), this, typeText);
        unit->AttachProjectNode(document, element);
        unit->LoadFromProject(true);
        // Checked before the unit is added, so that the search by ID finds the earlier holder and
        // not the unit itself. The ID is inserted after a possible change, so the set holds the
        // one the unit really has.
        if (ids.contains(unit->GetCaption()))
            GiveOwnIDIfTaken(*unit);
        ids.insert(unit->GetCaption());
        AddItem(std::move(unit));
    }
    // A second pass, run when all units of the file are in the list.
    for (int i = 0; i < Count(); ++i)
        if (TUnitBase* unit = GetUnit(i))
            unit->AddMappingRegisterUses();
}

// A unit whose ID another unit of the file carries gets a new one, written with its next save, and the
// units' error list says so: references by ID keep meaning the first.
void TUnits::GiveOwnIDIfTaken(TUnitBase& unit) {
    const QString id = unit.GetCaption();
    const TUnitBase* holder = FindUnitByID(id);
    if (!holder)
        return;
    // The new ID is set before the message is put together, which takes the old one from the saved
    // copy and the new one from the unit. All four texts go in with a single arg call, so a unit
    // name that contains "%2" is not itself filled in.
    unit.SetCaption(NewUnitID());
    if (TErrorListObject* errors = ErrorList()) {
        const QString text =
            QStringLiteral("The unit '%1' had the ID '%2' of the unit '%3'; it now has the ID '%4'.")
                .arg(unit.GetUnitName(), id, holder->GetUnitName(), unit.GetCaption());
        errors->AddMessage(TErrorMessageObject::CreateMessage(errors, emkWarning, text, id, nullptr), false);
        Notify(this, vnErrorListChanged, nullptr);
    }
}

// Writes the list's own data, and the units' data only with allUnits. EnterUnit passes false
// because it has just saved its unit itself. The document stays in memory unless writeFile is set.
void TUnits::SaveToXML(bool allUnits, bool writeFile) {
    TXMLProject* document = ProjectDocument();
    if (!document || !XMLNode())
        return;
    if (FStoredCounter.Writes(FUnitCounter))
        document->WriteText(document->ProvideIDNumbNode(XMLNode()), QString::number(FUnitCounter));
    document->SetModified();
    FieldList()->SaveToProject(false, false);
    if (allUnits)
        for (int i = 0; i < Count(); ++i)
            if (TUnitBase* unit = GetUnit(i))
                unit->SaveToProject(true, false);
    if (writeFile)
        document->Save();
}

// Updates the document only; writing the file is left to the caller.
void TUnits::SaveToProject(bool recursive, bool markModified) {
    SaveToXML(recursive, false);
    if (markModified)
        MarkModified();
}

// ---- TUnits: access ----

TUnitBase* TUnits::GetUnit(int index) const {
    return AsUnitBase(GetItem(index));
}

TUnitBase* TUnits::FindUnitByID(const QString& id) const {
    for (int i = 0; i < Count(); ++i)
        if (TUnitBase* unit = GetUnit(i); unit && unit->GetCaption() == id)
            return unit;
    return nullptr;
}

TUnitBase* TUnits::FindUnitByName(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (TUnitBase* unit = GetUnit(i); unit && unit->GetUnitName() == name)
            return unit;
    return nullptr;
}

// The excepted object lets a unit keep its own name when it is checked against the list.
bool TUnits::IsNameTaken(const QString& name, const TObject* except) const {
    for (int i = 0; i < Count(); ++i)
        if (TUnitBase* unit = GetUnit(i); unit && unit != except && unit->GetUnitName() == name)
            return true;
    return false;
}

// Counts up before use, so a counter of 7 gives "UID8", or "UID9" if a listed unit already has
// that. The counter is not turned back when the unit is later dropped; SaveToXML stores it.
QString TUnits::NewUnitID() {
    QString id;
    do
        id = QStringLiteral("UID") + QString::number(++FUnitCounter);
    while (FindUnitByID(id));
    return id;
}

// The number is always put after the base, not after the last candidate: with "Pump" and "Pump
// (1)" taken the result is "Pump (2)".
QString TUnits::MakeUniqueUnitName(const QString& base, const TObject* except) const {
    QString candidate = base;
    for (int n = 1; IsNameTaken(candidate, except); ++n)
        candidate = base + " (" + QString::number(n) + ")";
    return candidate;
}

// ---- TUnits: entering and leaving ----

std::unique_ptr<TUnitBase> TUnits::CreateUnit(const QString& typeText) {
    std::unique_ptr<TUnitBase> unit =
        TUnitBase::BuildOfClassForType(UnitClassFromTypeName(typeText), this, typeText);
    unit->SetCaption(NewUnitID());
    unit->StoreUnitName(MakeUniqueUnitName(ModuleTypeDisplayName(typeText), unit.get()));
    return unit;
}

TUnitBase* TUnits::AddNewUnit(const QString& typeText) {
    if (!ProjectDocument())
        return nullptr;
    std::unique_ptr<TUnitBase> unit = CreateUnit(typeText);
    unit->InitNew();
    return EnterUnit(std::move(unit));
}

TUnitBase* TUnits::NewUnitFromTypeSelection(QObject* owner) {
    const TClassRef* formClass = FindRegisteredClass(QStringLiteral("TForm_UnitTypeSelection"));
    const std::unique_ptr<QObject> form(CreateFormViewOfClass(owner, formClass));
    const auto* runner = form ? formClass->InheritedFactory<TFormModalRunner>() : nullptr;
    // A cancelled dialog, or one that cannot be made or run, ends here with nil and no unit.
    if (!runner || !*runner || (*runner)(form.get()) != mrOk)
        return nullptr;
    const auto* selection = dynamic_cast<const IUnitTypeSelection*>(form.get());
    // The code is copied out while the dialog still exists; the dialog is destroyed when the
    // method returns. An empty code adds nothing.
    const QString typeCode = selection ? selection->GetSelectedTypeCode() : QString();
    return typeCode.isEmpty() ? nullptr : AddNewUnit(typeCode);
}

TUnitBase* TUnits::AddUnit(std::unique_ptr<TObject> object) {
    // Checked before the ownership is taken over, so the object is still held by the parameter
    // when the exception leaves, and is destroyed with it.
    if (!AsUnit(object.get()))
        throw ENotAUnit::Create(object.get());
    if (!ProjectDocument())
        return nullptr;
    return EnterUnit(std::unique_ptr<TUnitBase>(AsUnitBase(object.release())));
}

TUnitBase* TUnits::EnterUnit(std::unique_ptr<TUnitBase> unit) {
    TXMLProject* document = ProjectDocument();
    // The plain pointer is kept because the owning one is empty once AddItem has taken the unit.
    TUnitBase* entered = unit.get();
    TXmlNode element;
    try {
        // The unit needs its element before it can save itself, and it is saved before it is
        // listed. Lookups are refreshed once it is in the list, and the views hear of it last,
        // when it is complete.
        element = document->AddUnitElement(XMLNode());
        unit->AttachProjectNode(document, element);
        unit->SaveToProject(true, false);
        AddItem(std::move(unit));
        entered->RefreshLookups();
        SaveToXML(false, false);
        // Inside a batch the write is only noted; the outermost TBatch picks the note up when it
        // ends.
        FBatchWritePending = FBatchWritePending || FBatchDepth > 0;
        NotifyUnitAdded(entered);
    } catch (...) {
        // An empty pointer means AddItem had already taken the unit, so it is fetched back from
        // the list. Either way this method owns it again and destroys it as the exception leaves,
        // and the element goes too.
        if (!unit)
            unit = RemoveUnit(entered);
        if (element)
            TXMLBase::RemoveNode(element);
        throw;
    }
    // Outside the try block on purpose: a failed write must not take back a unit that is already
    // entered.
    if (FBatchDepth == 0)
        WriteInBackground();
    return entered;
}

void TUnits::WriteInBackground() {
    try {
        MarkModified();
        // The callback shows errors of the background save; the catch below covers those thrown
        // while starting it.
        if (FProject)
            FProject->SaveIfPendingInBackground([](const std::exception& error) { ShowException(error); });
    } catch (const std::exception& error) {
        // The unit is in the project, which stays save-pending: the next save writes it.
        ShowException(error);
    }
}

TUnits::TBatch::TBatch(TUnits& units) : FUnits(units) {
    ++FUnits.FBatchDepth;
}

TUnits::TBatch::~TBatch() {
    // A committed batch stops at the first test, so the depth is not lowered twice. An inner batch
    // stops at the second and leaves the pending note for the outer one. Ending without Commit
    // only marks the project modified and does not save.
    if (FDone || --FUnits.FBatchDepth > 0 || !std::exchange(FUnits.FBatchWritePending, false))
        return;
    try {
        FUnits.MarkModified();
    } catch (...) {
        // The units stay in the document; the next save writes them.
    }
}

void TUnits::TBatch::Commit() {
    if (FDone)
        return;
    // Set before the save, so that if the save throws, the destructor does not count the depth
    // down again.
    FDone = true;
    if (--FUnits.FBatchDepth > 0 || !std::exchange(FUnits.FBatchWritePending, false))
        return;
    if (TXMLProject* document = FUnits.ProjectDocument())
        document->Save();
}

std::unique_ptr<TUnitBase> TUnits::ReplaceUnit(TUnitBase* oldUnit, std::unique_ptr<TUnitBase>& newUnit) {
    TXMLProject* document = ProjectDocument();
    const int index = IndexOf(oldUnit);
    // On this return the new unit is untouched and still belongs to the caller. After it, the list
    // owns the new unit and the caller gets the old one back.
    if (!document || index < 0 || !newUnit)
        return nullptr;
    TUnitBase* unit = newUnit.get();
    std::unique_ptr<TUnitBase> old(AsUnitBase(PutItem(index, std::move(newUnit)).release()));
    // Done after the swap, when the old unit no longer counts: a new "Pump" that replaces the old
    // "Pump" keeps its name.
    unit->StoreUnitName(MakeUniqueUnitName(unit->GetUnitName(), unit));
    TXmlNode oldElement = old->UnitElement();
    // The new element is inserted at the old one's index and the old one removed afterwards, so
    // the unit keeps its place in the document.
    unit->AttachProjectNode(
        document, document->InsertUnitElement(XMLNode(), TXMLBase::IndexOfNodeInParent(oldElement)));
    if (oldElement)
        TXMLBase::RemoveNode(oldElement);
    // Taking over the old ID keeps references by ID valid. This has to precede the lookup refresh
    // and the save.
    unit->SetCaption(old->GetCaption());
    unit->SetNote(JoinNotes(old->GetNote(), unit->GetNote()));
    unit->RefreshLookups();
    unit->SaveToProject(true, true);
    // The old unit is still alive for both notifications: the list's views learn which unit took
    // which index, and the old unit's own views learn what replaced it.
    NotifyRecord(MakeViewNotificationEx(vnListItemReplaced, this, -1, unit, index, old.get()), nullptr);
    old->NotifyRecord(MakeViewNotificationEx(vnUnitReplaced, old.get(), -1, nullptr, -1, unit), nullptr);
    return old;
}

std::unique_ptr<TUnitBase> TUnits::RemoveUnit(TUnitBase* unit) {
    bool listed = false;
    // Every listing of the pointer is detached and released, so that a unit listed twice still
    // ends up with one owner. The result is nil if it was not listed. Neither the document nor the
    // views are told.
    for (int index = IndexOf(unit); index >= 0; index = IndexOf(unit)) {
        (void)DetachAt(index).release();
        listed = true;
    }
    return std::unique_ptr<TUnitBase>(listed ? unit : nullptr);
}

void TUnits::NotifyUnitAdded(TUnitBase* unit) {
    // The same record goes to the list's views, then to its children, then up to the parent.
    const TViewNotification record = MakeViewNotificationEx(vnListItemAdded, this, -1, unit, -1, nullptr);
    NotifyRecord(record, nullptr);
    PassNotificationToChildren(record, nullptr);
    PassNotificationToParent(record, this);
}

void TUnits::NotifyUnitDeleted(TUnitBase* unit) {
    if (ProjectDocument())
        NotifyRecord(MakeViewNotificationEx(vnListItemDeleted, this, -1, unit, -1, nullptr), nullptr);
}

// ---- TUnits: notifications ----

void TUnits::HandleNotification(const TViewNotification& record, TObject*) {
    switch (record.Kind) {
    case vnUnitAddressChanged:
        // The parent gets the original record with the unit's change; the list's children and
        // views get the relayed form, which adds the index.
        PassNotificationToParent(record, this);
        RelayUnitChange(record);
        break;
    case vnListItemAdded:
        if (AsUnitBase(record.Obj))
            RelayUnitChange(record);
        break;
    default:
        break;
    }
}

void TUnits::RelayUnitChange(const TViewNotification& record) {
    // An object that is not in the list is ignored, so a relayed record always carries a valid
    // index.
    const int index = IndexOf(record.Obj);
    if (index < 0)
        return;
    const TViewNotification relay =
        MakeViewNotificationEx(vnUnitListUnitChanged, this, record.Value, record.Obj, index, record.Extra);
    PassNotificationToChildren(relay, nullptr);
    NotifyRecord(relay, nullptr);
}

// ---- TUnits: lists ----

std::unique_ptr<TUnitFieldLookupRegistrationList> TUnits::FindReferringUnits(TUnitBase* unit) {
    auto list = std::make_unique<TUnitFieldLookupRegistrationList>();
    const QString id = unit ? unit->GetCaption() : QString();
    TViewRegisterObject& views = ViewRegister();
    // Goes through the program's registered views for lookups whose "UnitID" is this unit's ID.
    // The unit's own lookups are left out, and a nil unit gives an empty list.
    for (int i = 0; unit && i < views.Count(); ++i) {
        auto* registration = dynamic_cast<TUnitFieldLookupRegistration*>(views.Items(i));
        if (!registration || !registration->RefersTo(QStringLiteral("UnitID"), id))
            continue;
        if (const TUnit* owner = registration->GetOwningUnit(); owner && owner != unit)
            list->Add(registration);
    }
    return list;
}

// Sorts a separate list, so the order of the units in the project does not change.
std::unique_ptr<TUnitList> TUnits::SortedByAddress() const {
    std::unique_ptr<TUnitList> list = AsUnitList(*this);
    list->SortByUnitAddress();
    return list;
}

std::unique_ptr<TNetworkDeviceList> TUnits::NetworkDeviceList() const {
    auto devices = std::make_unique<TNetworkDeviceList>();
    for (TNetworkDevice* device : NetworkDevices())
        devices->Add(device);
    return devices;
}

QList<TNetworkDevice*> TUnits::NetworkDevices() const {
    QList<TNetworkDevice*> devices;
    for (int i = 0; i < Count(); ++i)
        if (const TUnitBase* unit = GetUnit(i))
            for (int d = 0; d < unit->Interfaces()->GetDeviceCount(); ++d)
                if (TNetworkDevice* device = unit->Interfaces()->GetDevice(d))
                    devices.append(device);
    return devices;
}

std::unique_ptr<TNetworkDeviceList> TUnits::DevicesWithAddress(std::uint32_t address,
                                                               const TObject* excluded) const {
    auto devices = std::make_unique<TNetworkDeviceList>();
    for (int i = 0; i < Count(); ++i) {
        const TUnitBase* unit = GetUnit(i);
        // The excluded object may be a unit, its interfaces object or, in the inner loop, a single
        // device, so a caller can leave out whatever it is checking.
        if (!unit || unit == excluded || unit->Interfaces() == excluded)
            continue;
        for (int d = 0; d < unit->Interfaces()->GetDeviceCount(); ++d)
            if (TNetworkDevice* device = unit->Interfaces()->GetDevice(d);
                device && device != excluded && device->GetIPAddress() == address)
                devices->Add(device);
    }
    return devices;
}

QString TUnits::FreeUnitAddresses() const {
    const std::unique_ptr<TUnitList> units = SortedByAddress();
    QStringList lines;
    std::int32_t candidate = 1;
    // Walks the sorted addresses beside a rising candidate. With units at 1, 1 and 3: the first
    // moves the candidate to 2, the second is passed over, 3 is larger so 2 is listed, then 3 is
    // taken and the candidate becomes 4. Addresses below 1 are passed over in the same way.
    for (int i = 0; i < units->Count() && candidate <= HighestUnitAddress;) {
        const std::int32_t address = units->UnitIndex(i) ? units->UnitIndex(i)->UnitAddress() : 0;
        if (address > candidate) {
            lines.append(QString::number(candidate++));
        } else {
            if (address == candidate)
                ++candidate;
            ++i;
        }
    }
    // Everything above the highest address in use is free; with no units at all this lists the
    // whole range.
    for (; candidate <= HighestUnitAddress; ++candidate)
        lines.append(QString::number(candidate));
    return lines.join(QStringLiteral("\r\n"));
}

std::unique_ptr<TUnitViewList> TUnits::BuildDestinationList(TUnitBase* unit, bool localHost,
                                                            bool typedAddress, bool typedIPAddress,
                                                            bool unitRows, int interfaceBits) {
    auto list = std::make_unique<TUnitViewList>(unit);
    if (localHost)
        AppendRow(*list, QStringLiteral("TListViewLocalHost"), unit);
    if (typedAddress)
        AppendRow(*list, QStringLiteral("TListViewAddressEnter"), nullptr);
    if (typedIPAddress)
        AppendRow(*list, QStringLiteral("TListViewIPAddressEnter"), nullptr);
    // The fixed rows come first, then the units by name. The unit the list is made for is among
    // them; ComboBoxInit sorts out its rows.
    std::unique_ptr<TUnitList> units = AsUnitList(*this);
    units->SortByUnitName();
    for (int i = 0; i < units->Count(); ++i)
        if (TUnitBase* each = units->UnitIndex(i))
            AddUnitRows(*list, each, unitRows, interfaceBits);
    return list;
}

void TUnits::AddUnitRows(TUnitViewList& list, TUnitBase* unit, bool unitRows, int interfaceBits) const {
    if (unitRows)
        if (TObject* row = MakeDestinationRow(QStringLiteral("TListViewUnit"), unit)) {
            // The kind is set explicitly because FindDestinationIndex recognises a unit's row by
            // it.
            AsDestinationRow(row)->SetDestinationKind(IDestinationRow::dkUnit);
            list.Add(row);
        }
    // The order of this table puts a unit's radio row ahead of its Ethernet row. Only the first
    // device of each kind is considered, and only if it is selected.
    const std::pair<int, std::uint8_t> interfaces[] = {{RadioInterfaceBit, NetworkDeviceRadio},
                                                       {EthernetInterfaceBit, NetworkDeviceEthernet}};
    for (const auto& [bit, kind] : interfaces)
        if (interfaceBits & bit)
            if (TNetworkDevice* device = unit->Interfaces()->FindDeviceByKind(kind, 0);
                device && device->IsSelected())
                AppendRow(list, QStringLiteral("TListViewNetworkDevice"), device);
}

void TUnits::RefreshAllLookups() {
    for (int i = 0; i < Count(); ++i)
        if (TUnitBase* unit = GetUnit(i))
            unit->RefreshLookups();
}

// ---- TUnits: views ----

QObject* TUnits::CreateViewFrame(QObject* owner) {
    return CreateFrameViewOfClass(owner, FindRegisteredClass(QStringLiteral("TFrame_ViewUnits")));
}

TTreeNode* TUnits::AddUnitsNavigatorNodes(QObject* navigator, TProjectNavigator& tree, TTreeNode* node) {
    TTreeNode* unitsNode =
        tree.AddChildItem(node, AppStrings().Common.Units, this, QStringLiteral("TTreeViewUnitsNode"));
    // Without the parent node no unit nodes are added, and the caller gets nil.
    if (!unitsNode)
        return nullptr;
    for (int i = 0; i < Count(); ++i)
        if (TUnitBase* unit = GetUnit(i))
            unit->AddNavigatorNode(navigator, tree, nullptr, unitsNode);
    return unitsNode;
}

TUnits* AsUnits(TObject* object) {
    return dynamic_cast<TUnits*>(object);
}

// Copies the pointers, entries that are not units included, so positions match the source list
// until the copy is sorted.
std::unique_ptr<TUnitList> AsUnitList(const TObjectListBase& list) {
    auto units = std::make_unique<TUnitList>();
    for (int i = 0; i < list.Count(); ++i)
        units->Add(list.GetItem(i));
    return units;
}
