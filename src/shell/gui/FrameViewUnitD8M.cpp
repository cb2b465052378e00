/*
 * Builds and runs the frame of a unit that can have a radio, on top of the base unit frame.
 * Construction inserts the radio group and opens a gap for it; once the unit is known,
 * identification editors, an Ethernet line and a network selection editor are added. Choosing
 * another radio network runs in two steps: the validate handler checks for a free address and asks
 * the user, then the change handler works out the dependent values and writes them to the unit in
 * one call. Refreshes and change records flow from the unit, its devices and the selection field
 * back into the controls.
 */
#include "FrameViewUnitD8M.h"

#include "definitions/ClassListRegisterer.h"
#include "definitions/QueryConfigObjList.h"
#include "definitions/QueryNetworkFunctions.h"
#include "definitions/QueryParameters.h"
#include "definitions/XMLReferenceFieldView.h"
#include "definitions/XMLReferenceFrameView.h"
#include "definitions/XMLReferenceObjectManagerObject.h"
#include "foundation/ExceptionGuard.h"
#include "foundation/Exceptions.h"
#include "foundation/IPAddressUtils.h"
#include "foundation/IniUnit.h"
#include "foundation/StringTableLookup.h"
#include "foundation/ViewRegisterObject.h"
#include "mappings/Mapping2Object.h"
#include "mappings/Mappings2Object.h"
#include "objectmodel/DataBaseCommon.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/TextFields.h"
#include "platform/UiServices.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/NetworkObject.h"
#include "project/QueryIPAddressFunctions.h"
#include "project/UnitClassD8.h"
#include "project/UnitMonitorWindow.h"
#include "project/UnitsObject.h"
#include "views/DialogControls.h"
#include "views/FrameViewFieldDynamic.h"
#include "views/FrameViewFieldString.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewUnitD8M, TFrame_ViewUnitBase)

namespace {

// Positions and sizes here are in design units and go through the scaling helpers before they
// reach a widget. A control that the base frame puts at 140 ends at 140 + 128 + 8 = 276, clear of
// the group, which covers 132 to 260.
constexpr int kD8MFrameHeight = 682;
constexpr int kRadioGroupTop = 132;
constexpr int kRadioGroupHeight = 128;
constexpr int kRadioGroupGap = 8;
constexpr int kEthernetRowHeight = 24;
constexpr int kIdentRowStep = 28;
constexpr int kIPAddressLimit = 50;
// Both ends belong to the range, so 5, 6 and 7 count as mesh networks without a look at the
// country table.
constexpr int kMeshNetworkFirstType = 5;
constexpr int kMeshNetworkLastType = 7;
constexpr int kCrossingMappingLines = 12;
constexpr std::uint8_t kRadioDeviceKind = 1;

const QString kRadioNetworkSelectionID = QStringLiteral("RadioNetworkSelection");
const QString kRadioNetworkField = QStringLiteral("RadioNetworkID");
const QString kRadioAddressField = QStringLiteral("EthDevs/IPRadio0/IPAddress");
const QString kRadioMaskField = QStringLiteral("EthDevs/IPRadio0/IPNetworkMask");
const QString kMeshProduct = QStringLiteral("D8M");

const QString kNetworkChangeQuestion = QStringLiteral(
    "Are you sure you want to change the Radio Network Selection?\r\nThis will make a significant change to "
    "your configuration and networking architecture.\r\nThe Radio IP Address will be adjusted to fit in the "
    "new address range.\r\nRadio configuration items may be lost.");
const QString kRadioEditWarning = QStringLiteral(
    "Radio IP Addresses are automatically assigned.\r\n\r\nNormally there should be no need to change this "
    "setting!\r\n\r\nUse the \"System Radio Networks\" page to set the network address.\r\n\r\nIt is "
    "important that this address is configured for the same network address range as all other modules "
    "mapped to/from this module.\r\n\r\nContinue?");

QString TemporaryQueryPath(const QString& id) {
    return "/TessoraDef/Views[@ID=\"Global\"]/ProjectViews/ObjQueries[@ID=\"temporary\"]/ObjQuery[@ID=\"" +
           id + "\"]";
}

// The definitions' temporary query over the unit, run with the network ID as "NetworkID" when given.
std::unique_ptr<TConfigObjListQuery> RunUnitQuery(QObject* owner, TUnitBase* unit, const QString& id,
                                                  const QString* networkID) {
    // Without view definitions there is nothing to build the query from, so the caller gets an
    // exception and need not test the result for null.
    TXMLReferenceBase* views = GetViewDefinitions();
    if (!views)
        throw Exception("Query '" + id + "' not found");
    std::unique_ptr<TConfigObjListQuery> query = TQueryViewBase::BuildFromPath<TConfigObjListQuery>(
        unit, views, views->Node(), TemporaryQueryPath(id));
    // The parameter list lives on this stack frame and is handed over only when a network ID was
    // given; otherwise the query receives a null pointer instead of an empty list.
    TQueryParams params;
    if (networkID)
        params.Add(QStringLiteral("NetworkID"), *networkID);
    query->Execute(dynamic_cast<TObject*>(owner), unit, networkID ? &params : nullptr);
    return query;
}

// Gives empty text when the row has no field at that column, so callers can pass the result on
// without a null check.
QString ColumnText(TQueryViewBase& query, int row, int column) {
    TFieldDynamic* field = query.ItemFieldByIndex(row, column);
    return field ? field->GetValueStr() : QString();
}

// Cells are trimmed here so that the comparison with a network type and the radio type written to
// the unit do not carry padding. The row must be a valid index; callers pass a loop index or a row
// already tested for being negative.
QString CountryColumn(int row, int column) {
    return CountryTable()[row].value(column).trimmed();
}

// Compares as text: type 12 matches a cell "12", but not "012".
bool IsCountryNetworkType(int networkType) {
    for (int row = 0; row < CountryTable().size(); ++row)
        if (CountryColumn(row, 1) == QString::number(networkType))
            return true;
    return false;
}

// "'<name>' (<kind> #<position>) of '<unit>' to '<unit>'" for each mesh mapping of the from unit to the
// radio interface of the to unit.
QStringList RadioMappingLines(const TUnitBase& from, const TUnitBase& to) {
    QStringList lines;
    // A unit without mappings, or a destination without a radio interface, yields an empty list
    // and not an error.
    TMappings2* mappings = from.Mappings();
    const TNetworkDevice* radio =
        to.Interfaces() ? to.Interfaces()->FindDeviceByKind(kRadioDeviceKind, 0) : nullptr;
    if (!mappings || !radio)
        return lines;
    TMappingList* const lists[] = {mappings->BlockWriteMeshList(), mappings->BlockReadMeshList(),
                                   mappings->GatherScatterMeshList()};
    for (TMappingList* list : lists)
        for (int i = 0; list && i < list->Count(); ++i) {
            // A mapping counts only when it leaves its unit, ends at the given unit and names the
            // radio's caption as its destination device. One that reaches the same unit over
            // another interface, such as Ethernet, is left out.
            const TMapping2* mapping = list->Mapping(i);
            if (mapping && !mapping->IsLocalDestination() && mapping->GetDestinationUnit() == &to &&
                mapping->GetDestinationIPDeviceID() == radio->GetCaption())
                lines.append("'" + mapping->GetName() + "' (" + MappingKindText(mapping->GetKind()) + " #" +
                             QString::number(i + 1) + ") of '" + from.GetUnitName() + "' to '" +
                             to.GetUnitName() + "'");
        }
    return lines;
}

// The radio mappings between the unit and the units outside the network it moves to: those to the unit
// first, then its own.
QStringList CrossingRadioMappings(TUnitBase& unit, const QString& networkID) {
    QStringList toUnit;
    QStringList fromUnit;
    // Units already on the target network are skipped, since their mappings will stay inside one
    // network after the move. The unit itself still carries its old network here, hence the
    // separate test for it.
    TUnits* units = unit.OwnerUnits();
    for (int i = 0; units && i < units->Count(); ++i) {
        TUnitBase* other = units->GetUnit(i);
        if (!other || other == &unit || other->RadioNetworkID() == networkID)
            continue;
        toUnit.append(RadioMappingLines(*other, unit));
        fromUnit.append(RadioMappingLines(unit, *other));
    }
    return toUnit + fromUnit;
}

QFont LinkFont(QFont font, bool hovered) {
    font.setUnderline(hovered);
    return font;
}

} // namespace

// The order of the names is the order of the rows in the details box and of the tab stops.
QStringList UnitIdentificationFieldNames() {
    return {QStringLiteral("Username"),      QStringLiteral("Password"),    QStringLiteral("Owner"),
            QStringLiteral("Contact"),       QStringLiteral("Description"), QStringLiteral("Location"),
            QStringLiteral("Config Version")};
}

// Appends the product and radio type that follow from a network type, and returns true only when
// the locale has a row in the country table. Type 1 clears both values; a type that is neither 5
// to 7 nor in the table adds nothing. For type 6 with a known locale the product becomes D8M, the
// radio type comes from column 2 of the locale's row, and the result is true.
bool AddRadioNetworkTypeValues(TFieldValueList& values, int networkType, const QString& locale) {
    const QString product = QStringLiteral("ID_ProductName");
    const QString radio = QStringLiteral("IDRadioType");
    if (networkType == 1) {
        values.AddValue(product, Variant(QString()));
        values.AddValue(radio, Variant(QString()));
        return false;
    }
    const bool mesh = networkType >= kMeshNetworkFirstType && networkType <= kMeshNetworkLastType;
    if (!mesh && !IsCountryNetworkType(networkType))
        return false;
    values.AddValue(product, Variant(kMeshProduct));
    // Row -1 stands for both an empty locale and an unknown one. Either leaves the radio type
    // empty, but only the unknown one also adds an empty ID_Locale below.
    const int row = locale.isEmpty() ? -1 : FindTableRowByCode(CountryTable(), locale);
    values.AddValue(radio, Variant(row < 0 ? QString() : CountryColumn(row, 2)));
    if (row < 0 && !locale.isEmpty())
        values.AddValue(QStringLiteral("ID_Locale"), Variant(QString()));
    return row >= 0;
}

// ---- construction ----

TFrame_ViewUnitD8M::TFrame_ViewUnitD8M() {
    // The base constructor has already made its controls, so they can be hidden, moved and
    // connected here. The unit is not used yet; whatever depends on it waits for BuildUnitParts
    // and BuildFromDefinition.
    resize(width(), ScaleValue(kD8MFrameHeight));
    BitBtn_Terminal->hide();
    Label_EthernetAddress =
        MakeLabel(UnitDetails_GroupBox, QStringLiteral("Label_EthernetAddress"), QString(), 16, 84);
    // The label has no click or hover signal of its own, so eventFilter supplies the link
    // behaviour.
    Label_EthernetAddress->installEventFilter(this);
    BuildRadioGroup();
    // ConnectClick takes a member pointer of the base class. The cast is valid because the action
    // is called on this object, which really is of the derived class.
    ConnectClick(BitBtn_IODiagnostics, static_cast<void (TFrame_ViewUnitBase::*)()>(
                                           &TFrame_ViewUnitD8M::BitBtn_IODiagnosticsClick));
    ConnectClick(MonitorSerialComms_BitBtn, static_cast<void (TFrame_ViewUnitBase::*)()>(
                                                &TFrame_ViewUnitD8M::MonitorSerialComms_BitBtnClick));
    // A click on the frame's background gives it the focus, which keyPressEvent needs to see the
    // shortcut keys.
    setFocusPolicy(Qt::ClickFocus);
}

TFrame_ViewUnitD8M::~TFrame_ViewUnitD8M() {
    // The editors go before the base class is torn down, as the selection editor's handlers
    // capture this frame. The guarded pointers read null for an editor that was destroyed earlier,
    // and deleting null does nothing.
    for (const QPointer<TFrame_ViewFieldDynamic>& editor : FIdentEditors)
        delete editor.data();
    delete FNetworkSelection.data();
}

// The controls are moved before the group is created. In the other order the group, itself a child
// at the limit of 132, would be pushed down with them.
void TFrame_ViewUnitD8M::BuildRadioGroup() {
    const int distance = ScaleValue(kRadioGroupHeight + kRadioGroupGap);
    for (QObject* child : children())
        if (auto* control = qobject_cast<QWidget*>(child);
            control && control->y() >= ScaleValue(kRadioGroupTop))
            control->move(control->x(), control->y() + distance);
    GroupBox_RadioNetwork = MakeControl<QGroupBox>(this, QStringLiteral("GroupBox_RadioNetwork"),
                                                   {8, kRadioGroupTop, 545, kRadioGroupHeight});
    GroupBox_RadioNetwork->setTitle(QStringLiteral("Radio Network Configuration"));
    QGroupBox* box = GroupBox_RadioNetwork;
    Panel_RadioNetworkSelection =
        MakeControl<QFrame>(box, QStringLiteral("Panel_RadioNetworkSelection"), {16, 20, 513, 27});
    Panel_RadioNetworkSelection->setFrameShape(QFrame::NoFrame);
    Label_RadioIPAddress =
        MakeLabel(box, QStringLiteral("Label_RadioIPAddress"), QStringLiteral("IP Address"), 16, 58);
    Edit_IPAddress = MakeControl<QLineEdit>(box, QStringLiteral("Edit_IPAddress"), {100, 54, 121, 21});
    Label_RadioNetworkMask =
        MakeLabel(box, QStringLiteral("Label_RadioNetworkMask"), QStringLiteral("Network Mask"), 230, 58);
    Edit_NetworkMask = MakeControl<QLineEdit>(box, QStringLiteral("Edit_NetworkMask"), {326, 54, 117, 21});
    for (QLineEdit* edit : {Edit_IPAddress, Edit_NetworkMask}) {
        // The edits only display the address and mask; changes go through the Edit button and its
        // dialog.
        edit->setReadOnly(true);
        edit->setMaxLength(kIPAddressLimit);
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    }
    Edit_IPAddress->setCursor(Qt::PointingHandCursor);
    Edit_IPAddress->installEventFilter(this);
    BitBtn_RadioIPEdit =
        MakeButton(box, QStringLiteral("BitBtn_RadioIPEdit"), QStringLiteral("Edit"), {456, 52, 73, 25});
    Label_RadioIPNote = MakeLabel(box, QStringLiteral("Label_RadioIPNote"), QString(), 16, 82);
    CheckBox_RadioGatewayEnabled = MakeCheckBox(box, QStringLiteral("CheckBox_RadioGatewayEnabled"),
                                                QStringLiteral("IP Gateway Mode"), {16, 102, 137, 17});
    ConnectClick(BitBtn_RadioIPEdit,
                 static_cast<void (TFrame_ViewUnitBase::*)()>(&TFrame_ViewUnitD8M::BitBtn_RadioIPEditClick));
    // The clicked signal comes from user action and not from setChecked, so RefreshAll can set the
    // box without writing the mode back to the unit.
    connect(CheckBox_RadioGatewayEnabled, &QCheckBox::clicked, this,
            [this] { GuardedCall([this] { CheckBox_RadioGatewayEnabledClick(); }); });
}

void TFrame_ViewUnitD8M::ObjectAssigned() {
    // The base call comes first because the lookup of the Ethernet device below relies on Unit().
    // A unit without interfaces or without an "eth0" device leaves the reference empty, and the
    // Ethernet line then stays blank.
    TFrame_ViewUnitBase::ObjectAssigned();
    FUnitD8Base = AsUnitD8Base(Obj());
    FUnitD8M = AsUnitD8M(Obj());
    TNetworkDevice* ethernet = Unit() && Unit()->Interfaces()
                                   ? Unit()->Interfaces()->FindDeviceByID(QStringLiteral("eth0"))
                                   : nullptr;
    FEthernetDevice = TObjectRef(ethernet);
}

TNetworkDevice* TFrame_ViewUnitD8M::EthernetDevice() const {
    return AsNetworkDevice(FEthernetDevice.Get());
}

// Having a radio device is not enough, it must also be selected; this decides whether the group is
// shown and whether a selection editor is built.
bool TFrame_ViewUnitD8M::HasSelectedRadio() const {
    TNetworkDevice* radio = RadioDevice();
    return radio && radio->IsSelected();
}

void TFrame_ViewUnitD8M::BuildUnitParts() {
    BuildIdentificationEditors();
}

void TFrame_ViewUnitD8M::BuildIdentificationEditors() {
    if (!Unit() || !Unit()->FieldList())
        return;
    // The distance between the type row and the name row, already in pixels, serves as the row
    // step. With the type at 20 and the name at 48 the step is 28, so the first editor sits at 76
    // and the second at 104.
    const int nameTop = Panel_UnitNameLabel->y();
    const int step = nameTop - Panel_UnitTypeLabel->y();
    QWidget* previous = Edit_UnitName;
    for (const QString& name : UnitIdentificationFieldNames()) {
        TFieldDynamic* field = Unit()->FieldList()->FieldByName(name);
        auto* editor = field ? AsFieldFrame(field->CreateFrameView(UnitDetails_GroupBox)) : nullptr;
        // A field the unit lacks is passed over without leaving a gap, because the row is computed
        // from the editors made so far and not from the position in the name list.
        if (!editor)
            continue;
        const int top = nameTop + int(FIdentEditors.size() + 1) * step;
        editor->move(Panel_UnitTypeLabel->x(), top);
        // Only this field hides its characters, and only if its editor is of the string kind,
        // which owns the edit control.
        if (auto* text = dynamic_cast<TFrame_ViewFieldString*>(editor); text && name == u"Password")
            text->Edit_FieldValue->setEchoMode(QLineEdit::Password);
        editor->LoadFromObject();
        editor->show();
        // Each editor is chained after the one before it, starting from the name edit, so Tab
        // follows the rows downwards.
        setTabOrder(previous, editor);
        previous = editor;
        FIdentEditors.append(editor);
    }
    const int extra = int(FIdentEditors.size()) * step;
    // The Ethernet line was placed for a box without editors and has to move below the last one.
    // With seven editors the box grows by 24 + 7 * 28 = 220 design units; the 24 makes room for
    // the line itself, even when no editor was made.
    Label_EthernetAddress->move(Label_EthernetAddress->x(), Label_EthernetAddress->y() + extra);
    GrowDetailsBox(kEthernetRowHeight + int(FIdentEditors.size()) * kIdentRowStep);
}

void TFrame_ViewUnitD8M::BuildFromDefinition() {
    TFrame_ViewUnitBase::BuildFromDefinition();
    // A failure to build the selection editor is reported and ends here, so the rest of the frame
    // can still be used.
    try {
        BuildNetworkSelectionEditor();
    } catch (const Exception& error) {
        TUiServices::Instance().ShowError(error.Message());
    }
}

void TFrame_ViewUnitD8M::BuildNetworkSelectionEditor() {
    // The test of FNetworkSelection keeps a repeated build from putting a second editor into the
    // same panel.
    if (!HasSelectedRadio() || FNetworkSelection || !UnitFrameView())
        return;
    auto* definition = UnitFrameView()->FindOrCreateByPath<TXMLReferenceFieldView>(
        "FieldView[@ID=\"" + kRadioNetworkSelectionID + "\"]", true);
    // The definitions decide which editor class is used; without a class the panel stays empty.
    const TClassRef* editorClass = definition ? definition->FieldViewClass() : nullptr;
    if (!editorClass)
        return;
    TFieldDynamic* field = Unit()->FindField(definition->StructRefID());
    TFrame_ViewFieldDynamic* editor = TFrame_ViewFieldDynamic::BuildOfClassForField(
        *editorClass, this, Unit(), field, definition, Panel_RadioNetworkSelection);
    FNetworkSelection = editor;
    // The field is kept beside the editor so that RegisterViewedObject can watch it and ViewNotify
    // can recognise its records.
    FNetworkSelectionField = TObjectRef(field);
    // The validate handler may refuse the new network before it is taken, and the change handler
    // then brings address, mask and type in line. The second is connected only if UnitD8M() is
    // there.
    editor->SetOnValidate([this](QObject* sender, bool& allow) { ConfirmRadioNetworkChange(sender, allow); });
    if (UnitD8M())
        editor->SetOnChange([this](QObject* sender) { ApplyRadioNetwork(sender); });
    editor->move(0, 0);
    editor->LoadFromObject();
    editor->show();
}

void TFrame_ViewUnitD8M::UnregisterViewedObjects() {
    // The editors' queries watch the project's lists, which may go before the frame does.
    for (TFrame_ViewFieldDynamic* editor : Editors()) {
        editor->UnregisterViewedObjects();
        editor->FreeQueryViews();
    }
    TFrame_ViewUnitBase::UnregisterViewedObjects();
}

// Collects the editors that still exist, the identification rows first and the network selection
// last; destroyed ones are dropped, so callers need no null test.
QList<TFrame_ViewFieldDynamic*> TFrame_ViewUnitD8M::Editors() const {
    QList<TFrame_ViewFieldDynamic*> editors;
    for (const QPointer<TFrame_ViewFieldDynamic>& editor : FIdentEditors)
        if (editor)
            editors.append(editor);
    if (FNetworkSelection)
        editors.append(FNetworkSelection);
    return editors;
}

void TFrame_ViewUnitD8M::RegisterViewedObject() {
    TFrame_ViewUnitBase::RegisterViewedObject();
    // What is watched here must match what ViewNotify compares against: a device or field left out
    // would change without its control being refreshed.
    if (TNetworkDevice* ethernet = EthernetDevice())
        RegistrationManager().Watch(ethernet);
    if (TObject* field = FNetworkSelectionField.Get())
        RegistrationManager().Watch(field);
}

void TFrame_ViewUnitD8M::LoadFromObject() {
    // The layout is settled before the base class loads the values into the controls.
    ShowRadioGroup(HasSelectedRadio());
    TFrame_ViewUnitBase::LoadFromObject();
}

void TFrame_ViewUnitD8M::ShowRadioGroup(bool shown) {
    // Visibility is set on each call, but the controls below move only when the state really
    // changes. Without the early return, two calls with the same value would shift them twice.
    GroupBox_RadioNetwork->setVisible(shown);
    if (shown == FRadioGroupShown)
        return;
    FRadioGroupShown = shown;
    // Hiding takes the controls from the group's lower edge on, and showing takes those from its
    // top edge on, by the same distance. Unscaled, with the group at 132, a control at 276 goes up
    // to 140 and later back to 276. The group itself is left in place, as its position marks the
    // limit for both directions.
    const int below = GroupBox_RadioNetwork->y() + GroupBox_RadioNetwork->height();
    const int distance = ScaleValue(kRadioGroupHeight + kRadioGroupGap) * (shown ? 1 : -1);
    // Shown, the controls that closed up sit where the group begins.
    const int from = shown ? GroupBox_RadioNetwork->y() : below;
    for (QObject* child : children())
        if (auto* control = qobject_cast<QWidget*>(child);
            control && control != GroupBox_RadioNetwork && control->y() >= from)
            control->move(control->x(), control->y() + distance);
}

// ---- refresh ----

void TFrame_ViewUnitD8M::RefreshAll() {
    if (!Unit())
        return;
    TFrame_ViewUnitBase::RefreshAll();
    RefreshRadioAddress();
    for (const QPointer<TFrame_ViewFieldDynamic>& editor : FIdentEditors)
        if (editor)
            editor->RefreshAllUpdating();
    RefreshEthernetLabel();
    CheckBox_RadioGatewayEnabled->setVisible(UnitD8M() != nullptr);
    if (UnitD8M())
        CheckBox_RadioGatewayEnabled->setChecked(UnitD8M()->GetGatewayMode());
    if (FNetworkSelection)
        FNetworkSelection->RefreshAllUpdating();
}

void TFrame_ViewUnitD8M::RefreshRadioAddress() {
    TNetworkDevice* radio = RadioDevice();
    // Without a radio both edits become empty, which also turns off the link behaviour in
    // eventFilter, since that reads the address from the edit.
    Edit_IPAddress->setText(radio ? IPAddressToStr(radio->GetIPAddress()) : QString());
    Edit_NetworkMask->setText(radio ? IPAddressToStr(radio->GetIPNetworkMask()) : QString());
    Label_RadioIPNote->clear();
}

// The address counts as a link only when IP is enabled and the address is set by hand. Under DHCP
// the result is empty, so neither the cursor nor a click offers an address.
QString TFrame_ViewUnitD8M::EthernetLinkAddress() const {
    TNetworkDevice* ethernet = EthernetDevice();
    return ethernet && ethernet->GetIPEnabled() && !ethernet->GetDHCPServiceUse()
               ? ethernet->GetIPAddressStr()
               : QString();
}

void TFrame_ViewUnitD8M::RefreshEthernetLabel() {
    // Three outcomes: a note when IP is disabled, the address when it is fixed, and no text under
    // DHCP or without an Ethernet device. The cursor is chosen from EthernetLinkAddress so that it
    // agrees with what a click does.
    QString text;
    if (TNetworkDevice* ethernet = EthernetDevice()) {
        if (!ethernet->GetIPEnabled())
            text = QStringLiteral("Ethernet is disabled");
        else if (!ethernet->GetDHCPServiceUse())
            text = "Ethernet IP Address:   " + ethernet->GetIPAddressStr();
    }
    SetLabelText(Label_EthernetAddress, text);
    Label_EthernetAddress->setCursor(EthernetLinkAddress().isEmpty() ? Qt::ArrowCursor
                                                                     : Qt::PointingHandCursor);
}

bool TFrame_ViewUnitD8M::CommitFieldEdit() {
    // The first refusal stops the chain and returns false, so later editors are not committed and
    // the note is not applied.
    if (!TFrame_ViewUnitBase::CommitFieldEdit())
        return false;
    for (const QPointer<TFrame_ViewFieldDynamic>& editor : FIdentEditors)
        if (editor && !editor->CommitFieldEdit())
            return false;
    // The note is normally applied on leaving the memo. While the memo still has the focus that
    // has not happened yet, so the text is applied here.
    if (Memo_Notes->hasFocus())
        ApplyNote();
    return true;
}

void TFrame_ViewUnitD8M::ViewNotify(const TViewNotification& record) {
    TFrame_ViewUnitBase::ViewNotify(record);
    // A record without an object is dropped first, because an empty device or field reference
    // would otherwise compare equal to it.
    if (!Unit() || !record.Obj)
        return;
    // The updating flag is set around the label refresh, so change handlers stay quiet meanwhile.
    if (record.Obj == FEthernetDevice.Get())
        RunUpdating([this] { RefreshEthernetLabel(); });
    else if (record.Obj == FNetworkSelectionField.Get() && FNetworkSelection)
        FNetworkSelection->RefreshAllUpdating();
}

// ---- radio network ----

void TFrame_ViewUnitD8M::ConfirmRadioNetworkChange(QObject*, bool& allow) {
    // Refusal is the starting value: an early return or an exception from a query leaves the old
    // network in place, and only a Yes at the end changes it.
    allow = false;
    if (!Unit() || !FNetworkSelection)
        return;
    // The editor holds the newly chosen ID while the unit still has the old one, which is why the
    // ID is passed to the queries as a parameter.
    const QString networkID = FNetworkSelection->GetValue().ToString();
    const std::unique_ptr<TConfigObjListQuery> used =
        RunUnitQuery(this, Unit(), QStringLiteral("RadioListOnNetworkExcludeUnit"), &networkID);
    const std::unique_ptr<TConfigObjListQuery> network =
        RunUnitQuery(this, Unit(), QStringLiteral("RadioNetworkByID"), &networkID);
    // The row count is tested before row 0 is read. An unknown network therefore ends in the same
    // message as a full one.
    bool free = network->Count() > 0;
    if (free) {
        try {
            // Only whether the search succeeds matters here and the address found is discarded;
            // ApplyRadioNetwork searches again once the change is made. Exceptions other than
            // ENoFreeIPAddress pass through to the caller.
            FindFreeIPAddress(used.get(), ParseIPAddress(ColumnText(*network, 0, 2)),
                              ParseIPAddress(ColumnText(*network, 0, 3)));
        } catch (const ENoFreeIPAddress&) {
            free = false;
        }
    }
    if (!free) {
        TUiServices::Instance().ShowError(QStringLiteral("No free Radio Network Address for this network!"));
        return;
    }
    // A mapping keeps its units: the user learns which ones will go between the networks.
    const QStringList crossing = CrossingRadioMappings(*Unit(), networkID);
    QString question = kNetworkChangeQuestion;
    if (!crossing.isEmpty()) {
        // The list is cut so that the message box keeps a usable height. With 15 mappings the user
        // sees 12 and then "and 3 more"; with exactly 12 the extra line is missing.
        question += QStringLiteral("\r\n\r\nThese radio mappings keep their units and go between the two "
                                   "networks:\r\n") +
                    crossing.mid(0, kCrossingMappingLines).join(QStringLiteral("\r\n"));
        if (crossing.size() > kCrossingMappingLines)
            question += QStringLiteral("\r\nand %1 more").arg(crossing.size() - kCrossingMappingLines);
    }
    // Cancel is the default answer, and closing the box with anything but Yes refuses the change.
    allow = TUiServices::Instance().MessageBox(TMsgDlgType::Warning, question, mbYes | mbCancel, mrCancel) ==
            mrYes;
}

void TFrame_ViewUnitD8M::ApplyRadioNetwork(QObject*) {
    TUnitBase* unit = Unit();
    if (!unit)
        return;
    // Runs after the change, so the query needs no network ID and works from the unit itself. A
    // unit without a network raises an exception before any value has been written.
    const std::unique_ptr<TConfigObjListQuery> network =
        RunUnitQuery(this, unit, QStringLiteral("RadioNetworkMyUnit"), nullptr);
    if (network->Count() == 0)
        throw Exception(QStringLiteral("No Radio Network set for unit "));
    if (!AsFieldIDReference(unit->FindField(kRadioNetworkField)))
        return;
    // Columns 2 to 5 of the network row are the address, mask, type and locale;
    // ConfirmRadioNetworkChange reads 2 and 3 in the same way, so a change to the query's column
    // order affects both. A type that is not a number becomes 0.
    const QString address = ColumnText(*network, 0, 2);
    const QString mask = ColumnText(*network, 0, 3);
    const int networkType = ColumnText(*network, 0, 4).toInt();
    const QString locale = ColumnText(*network, 0, 5);
    TObjectBase* networkObject = AsObjectBase(network->Item(0));
    const std::unique_ptr<TConfigObjListQuery> used =
        RunUnitQuery(this, unit, QStringLiteral("RadioListExcludeUnit"), nullptr);
    // Everything is gathered first and set in a single call at the end. If the address search
    // throws, the unit's address, mask, locale and type values have not been touched by this
    // method.
    TFieldValueList values;
    values.AddValue(kRadioAddressField,
                    Variant(FindFreeIPAddress(used.get(), ParseIPAddress(address), ParseIPAddress(mask))));
    values.AddValue(kRadioMaskField, Variant(mask));
    values.AddValue(QStringLiteral("ID_Locale"), Variant(locale));
    // The call stands first in the condition because it also adds the product and radio type;
    // those are needed even when there is no network object. The override resets follow only for a
    // locale found in the country table.
    if (AddRadioNetworkTypeValues(values, networkType, locale) && networkObject)
        if (std::unique_ptr<TFieldValueList> follow = unit->CollectOverrideResets(networkObject))
            values.TakeOver(follow);
    unit->SetFieldValuesByPath(this, values);
}

void TFrame_ViewUnitD8M::BitBtn_RadioIPEditClick() {
    if (TUiServices::Instance().MessageBox(TMsgDlgType::Warning, kRadioEditWarning, mbOK | mbCancel,
                                           mrCancel) != mrOk)
        return;
    // The radio is looked up after the question has been answered, not held across the open
    // message box.
    if (TNetworkDevice* radio = RadioDevice())
        ShowRadioIPDialog(radio, this);
}

void TFrame_ViewUnitD8M::BitBtn_IODiagnosticsClick() {
    if (UnitD8Base())
        UnitD8Base()->ShowIODiagnostics(this);
}

void TFrame_ViewUnitD8M::MonitorSerialComms_BitBtnClick() {
    if (UnitD8M())
        ShowUnitMonitorComms(*UnitD8M(), this, UnitFrameView() ? UnitFrameView()->MonitorComms() : nullptr);
}

void TFrame_ViewUnitD8M::CheckBox_RadioGatewayEnabledClick() {
    // The updating test keeps a refresh from being taken for a user's choice and written back to
    // the unit.
    if (UnitD8M() && !IsUpdating())
        UnitD8M()->SetGatewayModeFromView(this, CheckBox_RadioGatewayEnabled->isChecked());
}

// ---- links and keys ----

void TFrame_ViewUnitD8M::ShowAsLink(QWidget* control, bool hovered) {
    control->setFont(LinkFont(control->font(), hovered));
    // A label draws its text with WindowText and a line edit with Text, so both roles are set and
    // one method serves both controls. Leaving restores the colours of the default palette, not
    // those the control had before.
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText,
                     hovered ? QColor(Qt::blue) : QPalette().color(QPalette::WindowText));
    palette.setColor(QPalette::Text, hovered ? QColor(Qt::blue) : QPalette().color(QPalette::Text));
    control->setPalette(palette);
}

bool TFrame_ViewUnitD8M::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit_IPAddress || watched == Label_EthernetAddress) {
        const bool ethernet = watched == Label_EthernetAddress;
        // The address is fetched anew for each event, so a change made while the pointer rests on
        // the control is respected at the click.
        const QString address = ethernet ? EthernetLinkAddress() : Edit_IPAddress->text();
        auto* control = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Enter:
            ShowAsLink(control, !address.isEmpty());
            break;
        case QEvent::Leave:
            ShowAsLink(control, false);
            break;
        case QEvent::MouseButtonRelease:
            // The link is built from the parsed number and not from the displayed text, so text
            // that is no IP address opens nothing.
            if (quint32 value = 0; !address.isEmpty() && TryParseIPAddress(address, value))
                QDesktopServices::openUrl(QUrl("http://" + IPAddressToStr(value)));
            break;
        default:
            break;
        }
    }
    // The events are only observed: they go on to the base filter, whose result decides whether
    // the control still receives them.
    return TFrame_ViewUnitBase::eventFilter(watched, event);
}

void TFrame_ViewUnitD8M::MainFormKeyDown(QObject*, int& key, Qt::KeyboardModifiers shift) {
    // Shift and Ctrl must both be down; further modifiers such as Alt do not prevent a match.
    // Setting the key to 0 tells the caller that it was used.
    if ((shift & (Qt::ShiftModifier | Qt::ControlModifier)) != (Qt::ShiftModifier | Qt::ControlModifier))
        return;
    if (key == Qt::Key_F8) {
        // isHidden reports the button's own state, so the toggle works even while a parent is not
        // on screen.
        BitBtn_Terminal->setVisible(BitBtn_Terminal->isHidden());
        key = 0;
    } else if (key == Qt::Key_F9) {
        TTessoraDevINI* dev = TessoraDevINI();
        // A button that is showing can be hidden by anyone, but a hidden one appears only in
        // developer mode. The key counts as used in either case.
        if (BitBtn_TerminalNonModal->isVisibleTo(this) || (dev && dev->GetDevMode()))
            BitBtn_TerminalNonModal->setVisible(BitBtn_TerminalNonModal->isHidden());
        key = 0;
    }
}

void TFrame_ViewUnitD8M::keyPressEvent(QKeyEvent* event) {
    // The handler changes the key through a reference, which the event does not allow, so it works
    // on a copy. A key that is not used goes on to the base class.
    int key = event->key();
    MainFormKeyDown(this, key, event->modifiers());
    if (key == 0)
        event->accept();
    else
        TFrame_ViewUnitBase::keyPressEvent(event);
}
