/*
 * Lets the user edit a network address and its mask as one pair, shows the address range and
 * refuses or warns about a bad or overlapping pair. A change in either inner frame runs
 * FramesChanged, which validates the pair, writes it to the fields in immediate edit if it is
 * valid, and then notifies the owner. RefreshAll carries values from the fields to the editors and
 * WriteValue carries them back. For a new object SetContainer fills the editors, either with a
 * free network searched in the list or with the definition's defaults. ObjectAssigned has to run
 * before BuildFromDefinition, because the mask field is looked up from the network field.
 */
#include "FrameViewFieldIPNetworkAndSubnet.h"

#include "FieldFrameControls.h"
#include "FrameIPNetworkAddressAndSubnet.h"
#include "FrameViewGeneric.h"
#include "ScreenScale.h"
#include "definitions/QueryConfigObjList.h"
#include "foundation/IPAddressUtils.h"
#include "objectmodel/AddressFields.h"
#include "platform/Exception.h"
#include "project/QueryIPAddressFunctions.h"

#include <QLabel>
#include <QLineEdit>

#include <climits>

T_DEFINE_REFERENCE_CLASS(TXMLReferenceViewIPAddress, TXMLReferenceFieldView)
T_DEFINE_REFERENCE_CLASS(TXMLReferenceIPNetworkAndSubnet, TXMLReferenceViewIPAddress)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewFieldIPNetworkAndSubnet, TFrame_ViewFieldDynamic)

namespace {

// Base of the search for a free network when the definition has no init; NewNetworkBits then
// answers 16 bits unless init2 says otherwise.
constexpr std::uint32_t kDefaultBase = 0xC0A80000u; // 192.168.0.0
// Design height of the address and mask pair; the information label starts right below it and the
// message label 18 further down.
constexpr int kNetworkPairHeight = 70;
constexpr int kMessageHeight = 30;

} // namespace

void TXMLReferenceViewIPAddress::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceFieldView::Create(document, node, xpath);
    ReadIntegerAttribute(FNode, QStringLiteral("SubNetMaskMin"), FSubNetMaskMin);
}

int NewNetworkBits(bool hasInit, std::uint32_t base, bool hasInit2, int init2) {
    if (hasInit2)
        return init2;
    if (!hasInit)
        return 16;
    // The count is rounded up to a whole byte: a base with a count of 12 gives 16, one with 20
    // gives 24, while 27 stays 27.
    const int bits = NetworkBitCount(base);
    if (bits <= 8)
        return 8;
    if (bits <= 16)
        return 16;
    // Above 24 the count itself, so that the base is a network of that size.
    return bits <= 24 ? 24 : bits;
}

TFrame_ViewFieldIPNetworkAndSubnet::TFrame_ViewFieldIPNetworkAndSubnet()
    : Label_Message(new QLabel(this)), Label_Information(new QLabel(this)),
      Frame_IPNetworkAddressAndSubnet(MakeFrame<TFrame_IPNetworkAddressAndSubnet>(this, this)) {
    Panel_FieldName->setVisible(false);
    Frame_IPNetworkAddressAndSubnet->setObjectName(QStringLiteral("Frame_IPNetworkAddressAndSubnet"));
    Frame_IPNetworkAddressAndSubnet->setGeometry(0, 0, Frame_IPNetworkAddressAndSubnet->width(),
                                                 kNetworkPairHeight);
    Label_Information->setObjectName(QStringLiteral("Label_Information"));
    Label_Information->setGeometry(8, kNetworkPairHeight, 300, 16);
    SetTextColour(Label_Information, Qt::blue);
    Label_Message->setObjectName(QStringLiteral("Label_Message"));
    Label_Message->setGeometry(8, kNetworkPairHeight + 18, 300, kMessageHeight);
    Label_Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label_Message->setWordWrap(true);
    SetTextColour(Label_Message, ErrorTextColour());
    TFrame_IPAddress* mask = Frame_IPNetworkAddressAndSubnet->Frame_IPNetworkMask;
    // The combo is filled with 16 to 31, while ValidateValue accepts prefix lengths from 1 to 31
    // as long as they reach SubNetMaskMin.
    mask->FillBitsCombo(16, 31);
    // The handlers are attached last, so that nothing done to the inner frames in this constructor
    // can reach FramesChanged while the frame has no definition or fields yet.
    const auto changed = [this](QObject*) { FramesChanged(); };
    Frame_IPNetworkAddressAndSubnet->Frame_IPAddress->SetOnChange(changed);
    mask->SetOnChange(changed);
}

void TFrame_ViewFieldIPNetworkAndSubnet::AfterConstruction() {
    SetEditorControl(Frame_IPNetworkAddressAndSubnet->Frame_IPAddress->Edit_Byte0);
    TFrame_ViewFieldDynamic::AfterConstruction();
    // The order matters from here on: FitMessages wraps the text to the frame width that
    // AdjustLayout sets, and ValidateValue must see the field values that the refresh has put into
    // the editors.
    AdjustLayout();
    FitMessages();
    RefreshAllUpdating();
    ValidateValue();
}

// The width comes from the network frame's right edge plus a scaled margin of 100, and the height
// is kept, since FitMessages is the one that sets it from the message.
void TFrame_ViewFieldIPNetworkAndSubnet::AdjustLayout() {
    TFrame_IPAddress* network = Frame_IPNetworkAddressAndSubnet->Frame_IPAddress;
    network->LayoutPanel();
    Frame_IPNetworkAddressAndSubnet->Frame_IPNetworkMask->LayoutPanel();
    const int networkRight = Frame_IPNetworkAddressAndSubnet->x() + network->x() + network->width();
    resize(networkRight + ScaleValue(100), height());
}

void TFrame_ViewFieldIPNetworkAndSubnet::ResolveDefinition() {
    TFrame_ViewFieldDynamic::ResolveDefinition();
    // Null when the definition is of another class; ValidateValue then skips the SubNetMaskMin
    // check.
    FNetworkDefinition = dynamic_cast<TXMLReferenceIPNetworkAndSubnet*>(FieldViewDefinition());
}

void TFrame_ViewFieldIPNetworkAndSubnet::ObjectAssigned() {
    TFrame_ViewFieldDynamic::ObjectAssigned();
    FNetworkField = AsFieldIPAddress(FieldDynamic());
}

void TFrame_ViewFieldIPNetworkAndSubnet::BuildFromDefinition() {
    TFrame_ViewFieldDynamic::BuildFromDefinition();
    // The path in StructRefID2 starts at the network field, so without that field or a definition
    // there is no mask field. RefreshAll and WriteValue then leave the mask out, though the user
    // can still edit it.
    FMaskField = FNetworkField && FieldViewDefinition()
                     ? AsFieldIPAddress(FNetworkField->FindField(FieldViewDefinition()->StructRefID2()))
                     : nullptr;
}

// Differs from QWidget's setEnabled by the capital letter alone; calling the Qt method directly
// would not run the inner pair's own SetEnabled.
void TFrame_ViewFieldIPNetworkAndSubnet::SetEnabled(bool enabled) {
    setEnabled(enabled);
    Frame_IPNetworkAddressAndSubnet->SetEnabled(enabled);
}

// ---- values ----

void TFrame_ViewFieldIPNetworkAndSubnet::RefreshAll() {
    TFrame_IPAddress* network = Frame_IPNetworkAddressAndSubnet->Frame_IPAddress;
    TFrame_IPAddress* mask = Frame_IPNetworkAddressAndSubnet->Frame_IPNetworkMask;
    network->SetAddressKind(akNetworkAddress);
    // A missing or null field sets no address here, so the kind is the one thing this method gives
    // the inner frame in that case.
    if (FNetworkField && !FNetworkField->IsNull())
        network->SetAddress(FNetworkField->GetAsAddress());
    mask->SetAddressKind(akNetworkMask);
    if (FMaskField && !FMaskField->IsNull())
        mask->SetAddress(FMaskField->GetAsAddress());
}

// Writes the pair without checking it, so a caller has to validate first, as FramesChanged does.
// Network and mask are committed separately, the network first. The result is true even when there
// is no field to write to.
bool TFrame_ViewFieldIPNetworkAndSubnet::WriteValue() {
    if (FNetworkField) {
        FNetworkField->SetAsAddress(Frame_IPNetworkAddressAndSubnet->Frame_IPAddress->GetAddress());
        FNetworkField->CommitChange(this);
    }
    if (FMaskField) {
        FMaskField->SetAsAddress(Frame_IPNetworkAddressAndSubnet->Frame_IPNetworkMask->GetAddress());
        FMaskField->CommitChange(this);
    }
    return true;
}

// Yields the network address alone; whoever needs the mask as well has to use GetFieldValues.
Variant TFrame_ViewFieldIPNetworkAndSubnet::GetValue() {
    return Variant(IPAddressToStr(Frame_IPNetworkAddressAndSubnet->Frame_IPAddress->GetAddress()));
}

TFieldValueArray TFrame_ViewFieldIPNetworkAndSubnet::GetFieldValues() {
    TFieldValueArray values = TFrame_ViewFieldDynamic::GetFieldValues();
    const QString maskText =
        IPAddressToStr(Frame_IPNetworkAddressAndSubnet->Frame_IPNetworkMask->GetAddress());
    // The base has supplied its own values; the mask is added under the StructRefID2 name, or
    // under an empty name when there is no definition.
    AddFieldValue(values, FieldViewDefinition() ? FieldViewDefinition()->StructRefID2() : QString(),
                  Variant(maskText), QString());
    return values;
}

void TFrame_ViewFieldIPNetworkAndSubnet::FramesChanged() {
    // Validation runs in every edit mode, so the messages follow the typing even where nothing is
    // written. The owner is notified of an invalid pair too.
    const bool valid = ValidateValue();
    if (valid && GetEditMode() == emImmediateEdit)
        WriteValue();
    FireChanged();
}

// ---- checks ----

void TFrame_ViewFieldIPNetworkAndSubnet::ShowMessage(const QString& text) {
    Label_Message->setText(text);
    FitMessages();
}

void TFrame_ViewFieldIPNetworkAndSubnet::FitMessages() {
    // The maximum keeps the label from becoming narrower than it already is, even if the frame is.
    const int width = std::max(Label_Message->width(), this->width() - Label_Message->x() - ScaleValue(4));
    Label_Information->resize(width, Label_Information->height());
    // The wrapped text decides the height, but at least the scaled kMessageHeight is reserved, so
    // an empty or short message does not make the frame jump. Unscaled, a short message at 88
    // gives a frame height of 88 + 30 + 4 = 122.
    const int needed = Label_Message->text().isEmpty() ? 0 : Label_Message->heightForWidth(width);
    Label_Message->resize(width, std::max(ScaleValue(kMessageHeight), needed));
    resize(this->width(), Label_Message->y() + Label_Message->height() + ScaleValue(4));
}

// Runs the checks from cheap to costly and stops at the first refusal: the inner frames, the
// mask's length, the definition's minimum, the mask against the network, and last the query for
// overlaps. Texts of an earlier run are cleared first, so a refused pair shows no address range.
bool TFrame_ViewFieldIPNetworkAndSubnet::ValidateValue() {
    ErrorText.clear();
    WarningText.clear();
    Label_Information->clear();
    TFrame_IPAddress* networkFrame = Frame_IPNetworkAddressAndSubnet->Frame_IPAddress;
    TFrame_IPAddress* maskFrame = Frame_IPNetworkAddressAndSubnet->Frame_IPNetworkMask;
    networkFrame->Validate();
    maskFrame->Validate();
    // Puts the same text on the label and into ErrorText and returns false, so that each failed
    // check is a single return.
    const auto refuse = [this](const QString& text) {
        ShowMessage(text);
        ErrorText = text;
        return false;
    };
    if (networkFrame->HasError())
        return refuse(QStringLiteral("Invalid Network Address"));
    if (maskFrame->HasError())
        return refuse(QStringLiteral("Invalid Network Mask"));
    const std::uint32_t network = networkFrame->GetAddress();
    const std::uint32_t mask = maskFrame->GetAddress();
    const int maskBits = PrefixLengthFromMask(mask);
    // Masks of 0 and 32 bits are refused here, which leaves 1 to 31 for the steps below.
    if (maskBits < 1 || maskBits > 31)
        return refuse(QStringLiteral("Invalid Network Mask"));
    if (FNetworkDefinition && maskBits < FNetworkDefinition->SubNetMaskMin())
        return refuse("The network mask must be larger!     (i.e. >= " +
                      IPAddressToStr(MaskFromPrefixLength(FNetworkDefinition->SubNetMaskMin())) + ")");
    const int networkBits = NetworkBitCount(network);
    // The mask must reach at least as far as the network's own bits: a network with a count of 22
    // is refused under a 16-bit mask. A count of 32 cannot be met by a mask of at most 31 bits, so
    // the address is blamed instead of advising a longer mask.
    if (maskBits < networkBits)
        return refuse(networkBits == 32 ? QStringLiteral("Invalid Network Address")
                                        : GetMaskBitsAdvice(networkBits));
    try {
        Label_Information->setText("Address Range: " + NetworkRangeText(network, mask));
    } catch (const Exception&) {
        // A failure to build the range text costs just the information label; the pair itself is
        // still judged below.
        Label_Information->clear();
    }
    // Removes the message of an earlier run before the overlap check, which may put up its own.
    ShowMessage(QString());
    return CheckOverlap(network, mask);
}

bool TFrame_ViewFieldIPNetworkAndSubnet::ChecksUniqueness() {
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    return params && (params->Unique() || params->UniqueWarn());
}

// Without a uniqueness parameter, a list or a definition there is nothing to compare with, and the
// pair passes.
bool TFrame_ViewFieldIPNetworkAndSubnet::CheckOverlap(std::uint32_t network, std::uint32_t mask) {
    TObjectListBase* list = AsObjectListBase(Container());
    if (!ChecksUniqueness() || !list || !FieldViewDefinition())
        return true;
    // The order of the columns matters: network, mask and name are columns 0, 1 and 2, and the
    // name is read by that index below.
    const auto query =
        CreateListQuery(this, list,
                        {FieldViewDefinition()->StructRefID(), FieldViewDefinition()->StructRefID2(),
                         QStringLiteral("NetworkName")});
    query->Execute(nullptr, nullptr, nullptr);
    // The edited network may itself be in the list and would overlap its own stored value, so rows
    // of this object are passed over. Each new search starts one row after the last hit, so the
    // loop comes to an end.
    const TObject* own = FNetworkField ? FNetworkField->GetParentConfigObject() : ConfigurationObject();
    int row = FindOverlappingNetwork(*query, network, mask, 0);
    while (row >= 0 && own && query->Item(row) == own)
        row = FindOverlappingNetwork(*query, network, mask, row + 1);
    if (row < 0)
        return true;
    TFieldDynamic* name = query->ItemFieldByIndex(row, 2);
    const QString text =
        "Network overlaps existing network '" + (name ? name->GetValueStr() : QString()) + "'";
    // Unique wins when UniqueWarn is set as well. ErrorText is filled for a refusal; a warning
    // goes into WarningText and still returns true, so the pair can be written.
    if (GetFieldParams()->Unique()) {
        ShowMessage(text);
        ErrorText = text;
        return false;
    }
    WarningText = "WARNING! - " + text;
    ShowMessage(WarningText);
    return true;
}

// ---- a new network ----

void TFrame_ViewFieldIPNetworkAndSubnet::SetContainer(TObject* list, std::uint8_t mode) {
    // The base call has to come first, because the search for a free network asks Container() for
    // the list.
    TFrame_ViewFieldDynamic::SetContainer(list, mode);
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    if (mode != bmNewObject)
        return;
    if (params && params->InitNew())
        InitNewNetwork();
    else
        ShowDefinitionDefaults();
}

void TFrame_ViewFieldIPNetworkAndSubnet::ShowDefinitionDefaults() {
    const auto show = [](TFrame_IPAddress* frame, const std::optional<QString>& preset) {
        std::uint32_t address = 0;
        // A result of 0 means the preset was parsed; a missing or unreadable preset leaves the
        // inner frame as it is.
        if (preset && TryParseIPAddress(*preset, address) == 0)
            frame->SetAddress(address);
    };
    show(Frame_IPNetworkAddressAndSubnet->Frame_IPAddress, DefinitionDefault());
    show(Frame_IPNetworkAddressAndSubnet->Frame_IPNetworkMask,
         FieldViewDefinition() ? DefinitionDefault(FieldViewDefinition()->StructRefID2()) : std::nullopt);
    ValidateValue();
}

// Needs field parameters that are not null, which SetContainer has checked before calling.
void TFrame_ViewFieldIPNetworkAndSubnet::InitNewNetwork() {
    const TXMLReferenceFieldViewParams* params = GetFieldParams();
    const bool hasInit = bool(params->InitNode());
    const bool hasInit2 = bool(params->Init2Node());
    const std::uint32_t base =
        hasInit ? ParseIPAddress(TXMLReferenceBase::NodeValueText(params->InitNode()).trimmed())
                : kDefaultBase;
    const int init2 = hasInit2 ? TXMLReferenceBase::NodeValueText(params->Init2Node()).trimmed().toInt() : 0;
    const int bits = NewNetworkBits(hasInit, base, hasInit2, init2);
    std::uint32_t network = 0;
    // When no network is free, both inner frames keep what they show and no validation runs.
    if (!FindFreeNetwork(base, bits, network))
        return;
    Frame_IPNetworkAddressAndSubnet->Frame_IPAddress->SetAddress(network);
    Frame_IPNetworkAddressAndSubnet->Frame_IPNetworkMask->SetAddress(MaskFromPrefixLength(bits));
    ValidateValue();
}

bool TFrame_ViewFieldIPNetworkAndSubnet::FindFreeNetwork(std::uint32_t base, int bits,
                                                         std::uint32_t& network) {
    // Stays null when uniqueness is not asked for or there is no list; the first candidate is then
    // taken without a comparison.
    std::unique_ptr<TConfigObjListQuery> query;
    TObjectListBase* list = AsObjectListBase(Container());
    if (ChecksUniqueness() && list && FieldViewDefinition()) {
        query = CreateListQuery(
            this, list, {FieldViewDefinition()->StructRefID(), FieldViewDefinition()->StructRefID2()});
        query->Execute(nullptr, nullptr, nullptr);
    }
    try {
        const std::uint32_t mask = MaskFromPrefixLength(bits);
        // Number of addresses in one network of that size: 24 bits give 256. The clamp keeps the
        // shift between 1 and 31, and 64 bits are needed because the arithmetic below can pass the
        // end of the 32-bit address space.
        const std::int64_t size = std::int64_t(1) << (32 - std::clamp(bits, 1, 31));
        std::int64_t index = 0;
        // The index is handed over as an int, so the search gives up beyond INT_MAX if no
        // exception has ended it earlier.
        while (index <= INT_MAX) {
            const std::uint32_t candidate = IPNetwork(bits, base, int(index));
            const int row = query ? FindOverlappingNetwork(*query, candidate, mask, 0) : -1;
            if (row < 0) {
                network = candidate;
                return true;
            }
            // Every candidate up to the end of the overlapped network overlaps it too.
            const std::uint32_t start = AsFieldIPAddress(query->ItemFieldByIndex(row, 0))->GetAsAddress();
            const std::uint32_t rowMask = AsFieldIPAddress(query->ItemFieldByIndex(row, 1))->GetAsAddress();
            const std::int64_t end = std::int64_t(start | ~rowMask);
            const std::int64_t past = (end + 1 - std::int64_t(base) + size - 1) / size;
            // Taking at least index + 1 guarantees progress in each round, whatever the listed row
            // contains.
            index = std::max(index + 1, past);
        }
    } catch (const Exception&) {
        // No further network of that size, or none from that base.
    }
    return false;
}
