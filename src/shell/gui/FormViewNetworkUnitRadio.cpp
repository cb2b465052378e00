/*
 * Edits the IP address and mask of a unit's radio interface and refuses pairs that break the rules
 * of the unit's radio network. Construction builds the controls; CreateForObject then loads the
 * device's current pair, finds the network and runs the first full check. From there a change in
 * either entry frame runs CheckEntries, which shows the reason for a refusal and enables OK when
 * there is none. The device is written when OK is clicked, after one more check. The unit, network
 * and network ID found on opening are the state that the checks share.
 */
#include "FormViewNetworkUnitRadio.h"

#include "foundation/ExceptionGuard.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/FieldDynamic.h"
#include "platform/UiServices.h"
#include "project/IPAddressInformationObject.h"
#include "project/NetworkDeviceObject.h"
#include "project/NetworkObject.h"
#include "project/ProjectObject.h"
#include "project/UnitObject.h"
#include "project/UnitsObject.h"
#include "views/DialogControls.h"
#include "views/FrameIPAddresAndSubnet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewNetworkObject, TForm_View)
T_DEFINE_FORM_VIEW_CLASS(TForm_ViewNetworkUnitRadio, TForm_ViewNetworkObject)

namespace {

constexpr int kFewestMaskBits = 16;
constexpr int kMostMaskBits = 31;

// A null object and a path without a field both give an empty string, so callers can compare the
// result without testing for either.
QString FieldText(TObjectBase* object, const QString& path) {
    TFieldDynamic* field = object ? object->FindField(path) : nullptr;
    return field ? field->GetValueUsrStr() : QString();
}

// TryParseIPAddress reports success as 0. Text that does not parse gives address 0, which callers
// cannot tell from 0.0.0.0.
std::uint32_t FieldAddress(TObjectBase* object, const QString& path) {
    std::uint32_t address = 0;
    return TryParseIPAddress(FieldText(object, path), address) == 0 ? address : 0;
}

// Sets both roles because a label draws its text with WindowText and a line edit with Text; the
// helper serves one of each.
void SetTextColour(QWidget& control, const QColor& colour) {
    QPalette palette = control.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    control.setPalette(palette);
}

} // namespace

// ---- TForm_ViewNetworkObject ----

void TForm_ViewNetworkObject::ObjectAssigned() {
    TForm_View::ObjectAssigned();
    FDevice = AsNetworkDevice(Obj());
}

void TForm_ViewNetworkObject::MakeButtons(int top) {
    BitBtn_OK = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_OK"), {176, top, 75, 25});
    BitBtn_OK->setText(QStringLiteral("OK"));
    BitBtn_OK->setAutoDefault(false);
    BitBtn_Cancel = MakeControl<QPushButton>(this, QStringLiteral("BitBtn_Cancel"), {262, top, 75, 25});
    BitBtn_Cancel->setText(QStringLiteral("Cancel"));
    BitBtn_Cancel->setAutoDefault(false);
    // Cancel closes by its modal result. OK gets none here, so the deriving dialog has to connect
    // it, check its entries and close.
    SetButtonModalResult(BitBtn_Cancel, mrCancel);
    SetCancelButton(BitBtn_Cancel);
}

// ---- TForm_ViewNetworkUnitRadio ----

TForm_ViewNetworkUnitRadio::TForm_ViewNetworkUnitRadio() {
    BuildControls();
}

void TForm_ViewNetworkUnitRadio::BuildControls() {
    setObjectName(QStringLiteral("Form_ViewNetworkUnitRadio"));
    setWindowTitle(QStringLiteral("Radio IP Configuration"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    Label1 = MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Network"), 16, 16);
    Edit_NetworkName = MakeControl<QLineEdit>(this, QStringLiteral("Edit_NetworkName"), {112, 12, 225, 21});
    Edit_NetworkName->setReadOnly(true);
    QPalette readOnly = Edit_NetworkName->palette();
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Button));
    Edit_NetworkName->setPalette(readOnly);
    Frame_IPConfig = TFrame_Base::MakeFrame<TFrame_IPAddressAndSubnet>(this, this);
    Frame_IPConfig->setObjectName(QStringLiteral("Frame_IPConfig"));
    Frame_IPConfig->move(ScaleValue(8), ScaleValue(44));
    Frame_IPConfig->Frame_IPAddress->SetAddressKind(akAddressNoHostCheck);
    Frame_IPConfig->Frame_IPNetworkMask->FillBitsCombo(kFewestMaskBits, kMostMaskBits);
    Label_Message = MakeControl<QLabel>(this, QStringLiteral("Label_Message"), {16, 124, 321, 41});
    Label_Message->setWordWrap(true);
    SetTextColour(*Label_Message, Qt::red);
    MakeButtons(176);
    SetClientSize(ScaleValue(348), ScaleValue(212));
    // Connected after Label_Message and the buttons exist, because CheckEntries writes to both the
    // label and BitBtn_OK.
    const auto recheck = [this](QObject*) { GuardedCall([this] { CheckEntries(); }); };
    Frame_IPConfig->Frame_IPAddress->SetOnChange(recheck);
    Frame_IPConfig->Frame_IPNetworkMask->SetOnChange(recheck);
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn_OKClick(); }); });
    Loaded();
}

void TForm_ViewNetworkUnitRadio::CreateForObject(QObject* parent, TObject* object) {
    TForm_ViewNetworkObject::CreateForObject(parent, object);
    // The unit is set before FindNetwork, which reaches the project through it.
    FUnit = Device() ? AsUnitBase(Device()->GetUnit()) : nullptr;
    if (Device()) {
        Frame_IPConfig->Frame_IPAddress->SetAddress(Device()->GetIPAddress());
        Frame_IPConfig->Frame_IPNetworkMask->SetAddress(Device()->GetIPNetworkMask());
    }
    // The network must be known before the final CheckEntries, since CheckMessage leaves out the
    // network rules while FNetwork is null. That last check decides whether OK starts enabled.
    FindNetwork();
    Frame_IPConfig->ValidateBoth();
    CheckEntries();
}

// Looks the network up by the ID text read two levels above the device. The first network with
// that ID wins; one of type 0 is passed over, and an empty ID skips the loop. Without a unit,
// project or match, FNetwork stays null and the name box says so in red.
void TForm_ViewNetworkUnitRadio::FindNetwork() {
    FNetworkID = Device() ? FieldText(Device(), QStringLiteral("../../RadioNetworkID")) : QString();
    TProject* project = FUnit ? AsProject(FUnit->GetProject()) : nullptr;
    TObjectListBase* networks = project ? project->GetNetworkList() : nullptr;
    for (int i = 0; networks && !FNetworkID.isEmpty() && i < networks->Count(); ++i) {
        TObjectBase* network = AsObjectBase(networks->GetItem(i));
        if (network && FieldText(network, QStringLiteral("NetworkType")) != u"0" &&
            FieldText(network, QStringLiteral("NetworkID")) == FNetworkID) {
            FNetwork = network;
            break;
        }
    }
    if (FNetwork) {
        Edit_NetworkName->setText(FieldText(FNetwork, QStringLiteral("NetworkName")));
    } else {
        Edit_NetworkName->setText(QStringLiteral("No network selected"));
        SetTextColour(*Edit_NetworkName, Qt::red);
    }
}

bool TForm_ViewNetworkUnitRadio::CheckEntries() {
    const QString message = CheckMessage();
    Label_Message->setText(message);
    BitBtn_OK->setEnabled(message.isEmpty());
    return message.isEmpty();
}

QString TForm_ViewNetworkUnitRadio::CheckMessage() {
    TFrame_IPAddress* addressFrame = Frame_IPConfig->Frame_IPAddress;
    TFrame_IPAddress* maskFrame = Frame_IPConfig->Frame_IPNetworkMask;
    // Both frames are validated before the test, so that a bad address does not keep the mask from
    // being checked in the same pass. Trimming the joined texts removes the line break left over
    // when just one frame has an error.
    const bool addressValid = addressFrame->Validate();
    const bool maskValid = maskFrame->Validate();
    if (!addressValid || !maskValid)
        return (addressFrame->ErrorText() + "\r\n" + maskFrame->ErrorText()).trimmed();
    const std::uint32_t address = addressFrame->GetAddress();
    const std::uint32_t mask = maskFrame->GetAddress();
    const int chosenBits = maskFrame->GetSelectedBits();
    const int maskBits = chosenBits >= 0 ? chosenBits : PrefixLengthFromMask(mask);
    if (maskBits < 1)
        return QStringLiteral("Please set Network Mask");
    const int neededBits = NetworkBitCount(IPAddressAnd(address, mask));
    if (maskBits < neededBits)
        return GetMaskBitsAdvice(neededBits);
    // Without a known network there is nothing more to compare, so a pair that got this far is
    // accepted.
    return FNetwork ? NetworkMessage(address, maskBits) : QString();
}

QString TForm_ViewNetworkUnitRadio::NetworkMessage(std::uint32_t address, int maskBits) {
    const std::uint32_t networkAddress = FieldAddress(FNetwork, QStringLiteral("NetworkAddress"));
    const std::uint32_t networkMask = FieldAddress(FNetwork, QStringLiteral("NetworkAddressMask"));
    if (maskBits < PrefixLengthFromMask(networkMask))
        return QStringLiteral("Subnet Mask is not valid for selected network");
    // Membership is tested with the network's mask, not the entered one, so a longer entered
    // prefix does not shrink the permitted range.
    if (!IsHostInNetwork(address, networkAddress, networkMask))
        return QStringLiteral("Please select an IP Address in this network.");
    QString unitName;
    switch (AddressUser(address, unitName)) {
    case 1:
        return "IP address is in use by '" + unitName + "'";
    case 2:
        return QStringLiteral("IP address is already in use");
    default:
        return {};
    }
}

// Compares the address with the IPRadio0 interface of the other units whose RadioNetworkID equals
// FNetworkID, and stops at the first hit. The dialog's own unit is left out by its UnitID;
// otherwise its stored address would be reported as taken. Without a units list the result is 0.
int TForm_ViewNetworkUnitRadio::AddressUser(std::uint32_t address, QString& unitName) {
    const TUnits* units = FUnit ? FUnit->OwnerUnits() : nullptr;
    const QString unitID = FieldText(Device(), QStringLiteral("../../UnitID"));
    for (int i = 0; units && i < units->Count(); ++i) {
        TUnitBase* other = units->GetUnit(i);
        if (!other || FieldText(other, QStringLiteral("UnitID")) == unitID ||
            FieldText(other, QStringLiteral("RadioNetworkID")) != FNetworkID)
            continue;
        const TNetworkDevice* radio =
            other->Interfaces() ? other->Interfaces()->FindDeviceByID(QStringLiteral("IPRadio0")) : nullptr;
        if (radio && radio->GetIPAddress() == address) {
            const TUnitBase* user = AsUnitBase(radio->GetUnit());
            unitName = user ? user->GetUnitName() : QString();
            return user ? 1 : 2;
        }
    }
    return 0;
}

void TForm_ViewNetworkUnitRadio::BitBtn_OKClick() {
    // Checks again instead of relying on the button's state, since CheckMessage reads the other
    // units' addresses afresh on each call.
    if (!CheckEntries())
        return;
    // Address and mask go to the device in one call. Without a device nothing is stored, and the
    // dialog still closes with mrOk.
    if (TNetworkDevice* device = Device())
        device->SetIPAddressAndMask(this, Frame_IPConfig->Frame_IPAddress->GetAddress(),
                                    Frame_IPConfig->Frame_IPNetworkMask->GetAddress());
    SetModalResult(mrOk);
}
