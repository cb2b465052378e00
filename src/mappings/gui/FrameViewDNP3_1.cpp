/*
 * Builds a frame of nine field editors, placed on the frame itself, on two tab pages and in a
 * group box, and binds them by ID to the field views of its definition. LoadFromObject loads and
 * registers the editors and then calls RefreshAll, which shows the values and applies the layout
 * for the connection type. That layout is applied again when the combo box reports a change or the
 * watched connection type field sends a notification, so it follows changes made here and
 * elsewhere.
 */
#include "FrameViewDNP3_1.h"

#include "PlacedFieldFrame.h"
#include "definitions/XMLReferenceFieldView.h"
#include "objectmodel/FieldDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "views/DialogControls.h"
#include "views/FrameViewFieldCheckBox.h"
#include "views/FrameViewFieldComboBox.h"
#include "views/FrameViewFieldIPAddress.h"
#include "views/FrameViewFieldSpinEdit.h"
#include "views/ScreenScale.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include <array>

T_DEFINE_REFERENCE_CLASS(TXMLReferenceFrameDNP3_1, TXMLReferenceFrameCustomView)
T_DEFINE_FRAME_VIEW_CLASS(TFrame_ViewDNP3_1, TFrame_ViewCustom)

namespace {

// Compared directly with the integer held by the ConType field, so renumbering them would change
// the meaning of existing values.
enum : int { dnp3ConUDP = 0, dnp3ConTCPListen = 1, dnp3ConTCPDual = 2 };

} // namespace

// ---- definition ----

const QStringList& TXMLReferenceFrameDNP3_1::FieldIDs() {
    // The position of an ID here is also its index in FFound, which FieldViewOf relies on.
    static const QStringList ids{
        QStringLiteral("Enabled"),         QStringLiteral("Address"),        QStringLiteral("ConType"),
        QStringLiteral("MasterIPAddress"), QStringLiteral("OutstationPort"), QStringLiteral("MasterAddress"),
        QStringLiteral("MasterPort"),      QStringLiteral("InitUDPPort"),    QStringLiteral("KeepAlive")};
    return ids;
}

void TXMLReferenceFrameDNP3_1::Create(TXmlDocument* document, const TXmlNode& node, const QString& xpath) {
    TXMLReferenceFrameCustomView::Create(document, node, xpath);
    const QList<TXMLReferenceFieldView*> views = FieldViews();
    for (const QString& id : FieldIDs()) {
        TXMLReferenceFieldView* found = nullptr;
        for (TXMLReferenceFieldView* view : views)
            if (view->ID() == id) {
                // The first view with the ID wins; a later duplicate is ignored.
                found = view;
                break;
            }
        // A missing view is appended as null to keep the positions in step. Without "Address",
        // index 1 holds null and "ConType" is still found at index 2.
        FFound.append(found);
        CheckFieldPresent(found, id);
    }
}

TXMLReferenceFieldView* TXMLReferenceFrameDNP3_1::FieldViewOf(const QString& id) const {
    // An unknown ID gives index -1, for which QList::value returns null instead of failing.
    return FFound.value(FieldIDs().indexOf(id));
}

// ---- frame ----

TFrame_ViewDNP3_1::TFrame_ViewDNP3_1() {
    resize(ScaleValue(460), ScaleValue(330));
    Frame_ViewFieldCheckBoxDNP3Enabled = PlaceFieldFrame<TFrame_ViewFieldCheckBox>(
        this, this, QStringLiteral("Frame_ViewFieldCheckBoxDNP3Enabled"), QStringLiteral("DNP3 Enabled"), 8,
        8);
    Frame_ViewFieldComboBoxConType = PlaceFieldFrame<TFrame_ViewFieldComboBox>(
        this, this, QStringLiteral("Frame_ViewFieldComboBoxConType"), QStringLiteral("Connection Type"), 8,
        38);
    PageControl_DNP3 = MakeControl<QTabWidget>(this, QStringLiteral("PageControl_DNP3"), {8, 72, 440, 250});
    // Created without a parent because addTab hands the page to the tab widget, which then owns
    // it.
    TabSheet_Outstation = new QWidget;
    TabSheet_Outstation->setObjectName(QStringLiteral("TabSheet_Outstation"));
    PageControl_DNP3->addTab(TabSheet_Outstation, QStringLiteral("DNP3 Outstation Configuration"));
    TabSheet_OutstationAdvanced = new QWidget;
    TabSheet_OutstationAdvanced->setObjectName(QStringLiteral("TabSheet_OutstationAdvanced"));
    PageControl_DNP3->addTab(TabSheet_OutstationAdvanced, QStringLiteral("Advanced"));

    Frame_ViewFieldSpinEditOSDNP3Addr = PlaceFieldFrame<TFrame_ViewFieldSpinEdit>(
        this, TabSheet_Outstation, QStringLiteral("Frame_ViewFieldSpinEditOSDNP3Addr"),
        QStringLiteral("Outstation DNP3 Address"), 8, 8);
    Frame_ViewFieldSpinEditKeepAlive = PlaceFieldFrame<TFrame_ViewFieldSpinEdit>(
        this, TabSheet_Outstation, QStringLiteral("Frame_ViewFieldSpinEditKeepAlive"),
        QStringLiteral("Keep Alive"), 8, 38);
    GroupBox_Master =
        MakeControl<QGroupBox>(TabSheet_Outstation, QStringLiteral("GroupBox_Master"), {8, 72, 420, 130});
    // Positions count from the containing widget: 8, 20 in a group box at 8, 72 is 16, 92 on the
    // page.
    Frame_ViewFieldSpinEditMDNP3Addr = PlaceFieldFrame<TFrame_ViewFieldSpinEdit>(
        this, GroupBox_Master, QStringLiteral("Frame_ViewFieldSpinEditMDNP3Addr"),
        QStringLiteral("Master DNP3 Address"), 8, 20);
    Frame_ViewFieldIPAddrDNP3Master = PlaceFieldFrame<TFrame_ViewFieldIPAddress>(
        this, GroupBox_Master, QStringLiteral("Frame_ViewFieldIPAddrDNP3Master"),
        QStringLiteral("Master IP Address"), 8, 54);

    Frame_ViewFieldSpinEditOSPort = PlaceFieldFrame<TFrame_ViewFieldSpinEdit>(
        this, TabSheet_OutstationAdvanced, QStringLiteral("Frame_ViewFieldSpinEditOSPort"),
        QStringLiteral("Outstation Port"), 8, 8);
    Frame_ViewFieldSpinEditMasterPort = PlaceFieldFrame<TFrame_ViewFieldSpinEdit>(
        this, TabSheet_OutstationAdvanced, QStringLiteral("Frame_ViewFieldSpinEditMasterPort"),
        QStringLiteral("Master Port"), 8, 38);
    Frame_ViewFieldSpinEditInitUDPPort = PlaceFieldFrame<TFrame_ViewFieldSpinEdit>(
        this, TabSheet_OutstationAdvanced, QStringLiteral("Frame_ViewFieldSpinEditInitUDPPort"),
        QStringLiteral("Inital UDP Port"), 8, 68);
}

void TFrame_ViewDNP3_1::AfterBuild() {
    TFrame_ViewCustom::AfterBuild();
    // Lists the editors in the order of FieldIDs. An editor left out here would still be bound,
    // but LoadFromObject and RefreshAll would pass it by.
    FFieldFrames = {Frame_ViewFieldCheckBoxDNP3Enabled, Frame_ViewFieldSpinEditOSDNP3Addr,
                    Frame_ViewFieldComboBoxConType,     Frame_ViewFieldIPAddrDNP3Master,
                    Frame_ViewFieldSpinEditOSPort,      Frame_ViewFieldSpinEditMDNP3Addr,
                    Frame_ViewFieldSpinEditMasterPort,  Frame_ViewFieldSpinEditInitUDPPort,
                    Frame_ViewFieldSpinEditKeepAlive};
}

void TFrame_ViewDNP3_1::BindDesignFrames() {
    auto* definition = dynamic_cast<TXMLReferenceFrameDNP3_1*>(EffectiveDefinition());
    if (!definition)
        return;
    // Each ID must be spelled as in FieldIDs; otherwise FieldViewOf returns null and the editor is
    // silently left unbound.
    const std::array<std::pair<const char*, TFrame_View*>, 9> frames{{
        {"Enabled", Frame_ViewFieldCheckBoxDNP3Enabled},
        {"Address", Frame_ViewFieldSpinEditOSDNP3Addr},
        {"ConType", Frame_ViewFieldComboBoxConType},
        {"MasterIPAddress", Frame_ViewFieldIPAddrDNP3Master},
        {"OutstationPort", Frame_ViewFieldSpinEditOSPort},
        {"MasterAddress", Frame_ViewFieldSpinEditMDNP3Addr},
        {"MasterPort", Frame_ViewFieldSpinEditMasterPort},
        {"InitUDPPort", Frame_ViewFieldSpinEditInitUDPPort},
        {"KeepAlive", Frame_ViewFieldSpinEditKeepAlive},
    }};
    for (const auto& [id, frame] : frames)
        if (TXMLReferenceFieldView* fieldView = definition->FieldViewOf(QString::fromLatin1(id)))
            BindFieldFrame(frame, fieldView, emImmediateEdit);
}

// Callers must allow for null.
TFieldDynamic* TFrame_ViewDNP3_1::ConnectionTypeField() const {
    return Frame_ViewFieldComboBoxConType->FieldDynamic();
}

void TFrame_ViewDNP3_1::RegisterViewedObject() {
    TFrame_ViewCustom::RegisterViewedObject();
    // Watched by this frame itself, so that ViewNotify here learns of a new connection type and
    // not only the combo box frame.
    if (TFieldDynamic* field = ConnectionTypeField())
        RegistrationManager().Watch(field);
}

void TFrame_ViewDNP3_1::ViewNotify(const TViewNotification& record) {
    TFrame_ViewCustom::ViewNotify(record);
    // Testing Obj first keeps a notification without an object from matching a connection type
    // field that is null as well.
    if (record.Obj && record.Obj == ConnectionTypeField())
        ApplyConnectionTypeLayout();
}

void TFrame_ViewDNP3_1::LoadFromObject() {
    Frame_ViewFieldComboBoxConType->SetOnChange([this](QObject* sender) { ConnectionTypeChanged(sender); });
    PageControl_DNP3->setCurrentIndex(0);
    TFrame_ViewCustom::LoadFromObject();
    TWinControlArray captioned;
    for (TFrame_ViewFieldDynamic* frame : FFieldFrames) {
        frame->LoadFromObject();
        frame->RegisterViewedObject();
        captioned.append(frame);
    }
    AlignFieldFrameLabels(captioned);
    // The check box takes the size of its text first, so that AdjustLayout works with the final
    // width.
    Frame_ViewFieldCheckBoxDNP3Enabled->CheckBox->adjustSize();
    Frame_ViewFieldCheckBoxDNP3Enabled->AdjustLayout();
    RefreshAll();
}

void TFrame_ViewDNP3_1::RefreshAll() {
    ExecuteDefinitionQuery();
    ExecuteTableQuery();
    for (TFrame_ViewFieldDynamic* frame : FFieldFrames)
        frame->RefreshAllUpdating();
    SetRefreshed();
    RunOnRefreshPost();
    // Runs after the editors are refreshed and the post-refresh step is done, so the connection
    // type has the last word on what is visible.
    ApplyConnectionTypeLayout();
}

void TFrame_ViewDNP3_1::ConnectionTypeChanged(QObject* sender) {
    if (sender == Frame_ViewFieldComboBoxConType)
        ApplyConnectionTypeLayout();
}

// Type 0 shows both the master port and the initial UDP port, type 1 hides both, and type 2 shows
// only the master port. The box for leaving the master IP address unused is offered for type 1
// alone. If the field is null or no integer field, the layout stays as it is.
void TFrame_ViewDNP3_1::ApplyConnectionTypeLayout() {
    TFieldInteger* field = AsFieldInteger(ConnectionTypeField());
    if (!field)
        return;
    const std::int32_t type = field->GetAsInteger();
    if (type != dnp3ConUDP && type != dnp3ConTCPListen && type != dnp3ConTCPDual) {
        PageControl_DNP3->hide();
        return;
    }
    PageControl_DNP3->show();
    Frame_ViewFieldSpinEditMasterPort->setVisible(type != dnp3ConTCPListen);
    Frame_ViewFieldSpinEditInitUDPPort->setVisible(type == dnp3ConUDP);
    QCheckBox* use = Frame_ViewFieldIPAddrDNP3Master->CheckBox_NotNull;
    const bool offerUse = type == dnp3ConTCPListen;
    // isHidden tells whether the box itself was hidden, even while its tab page is not on screen,
    // where isVisible would be false regardless. The two sides are equal just when the state has
    // to change, so setVisible is not called needlessly.
    if (use->isHidden() == offerUse)
        use->setVisible(offerUse);
    // With the box hidden the user could not switch the address on, so it is set as used here,
    // provided the frame has an IP field.
    if (!offerUse && Frame_ViewFieldIPAddrDNP3Master->IPField())
        Frame_ViewFieldIPAddrDNP3Master->SetUseChecked(true);
}
