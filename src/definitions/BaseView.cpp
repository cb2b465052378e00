/*
 * Gives one configuration object a view without a control and passes its changes on to registered
 * viewers. Build first constructs the view and then calls Create, so the virtual steps reach the
 * overrides of the finished class, which a constructor could not do. NotifyChanged and
 * NotifyDeleted send through the register made in CreateRegister. GetColumnCaption stands apart
 * and only reads the application strings.
 */
#include "BaseView.h"

#include "foundation/AppStrings.h"
#include "foundation/ViewRegisterObject.h"

T_DEFINE_CLASS(TBaseView, TObject)

TBaseView::TBaseView() = default;

TBaseView::~TBaseView() {
    BeforeDestroy();
    FViewRegister.reset();
}

void TBaseView::Create(TObject* frameView, TObject* object) {
    // SetName and CreateRegister run while the frame view and object are still null; overrides
    // that need either belong in Initialize or AfterCreate.
    SetName();
    CreateRegister();
    FFrameView = frameView;
    FObject = object;
    Initialize();
    AfterCreate();
}

void TBaseView::Initialize() {}

void TBaseView::ClearObject() {
    FObject = nullptr;
}

void TBaseView::CreateRegister() {
    FViewRegister = std::make_unique<TViewRegisterObject>(this);
}

void TBaseView::SetName() {
    FName = QStringLiteral("BaseView");
}

void TBaseView::ClearFlag() {
    FFlag = false;
}

void TBaseView::AfterCreate() {}

void TBaseView::BeforeDestroy() {}

void TBaseView::Analyse() {}

void TBaseView::Notify(const TViewNotification&) {}

void TBaseView::NotifyOther() {}

void TBaseView::NotifyChanged() {
    // The register is null until CreateRegister has run; a notification before that is dropped.
    if (FViewRegister)
        FViewRegister->Notify(this, vnValueChanged, nullptr);
}

void TBaseView::NotifyDeleted() {
    if (FViewRegister)
        FViewRegister->Notify(this, vnObjectDiscarding, nullptr);
}

void TBaseView::AddViewer(TObject* viewer) {
    if (FViewRegister)
        FViewRegister->ViewRegister(viewer);
}

void TBaseView::RemoveViewer(TObject* viewer) {
    if (FViewRegister)
        FViewRegister->ViewUnRegister(viewer);
}

// The routine captures nothing, so it may outlive this view; the receiver's own Notify override
// handles the record.
TViewNotifyRoutine TBaseView::GetNotificationHandler() {
    return [](TObject* receiver, const TViewNotification& record) {
        if (auto* view = dynamic_cast<TBaseView*>(receiver))
            view->Notify(record);
    };
}

QString GetColumnCaption(int columnKind) {
    const TAppStrings& strings = AppStrings();
    // The mask drops bit 7 and above: 0x83 becomes 3 and gets the network name caption.
    switch (columnKind & 0x7F) {
    case 0:
        return strings.ModbusColumns.Number;
    case 3:
    case 21:
        return strings.NetworkColumns.Name;
    case 4:
    case 16:
        return strings.NetworkColumns.IPAddress;
    case 5:
    case 18:
        return strings.NetworkColumns.SubnetMask;
    case 6:
    case 17:
        return strings.NetworkColumns.NetworkAddress;
    case 7:
    case 15:
        return strings.NetworkColumns.DeviceType;
    case 8:
    case 22:
        return strings.NetworkColumns.Address;
    case 9:
        return strings.NetworkColumns.RadioIP;
    case 12:
        return strings.NetworkColumns.Eth0;
    case 20:
        return strings.ExpansionColumns.DefaultName;
    case 23:
        return strings.ExpansionColumns.VTQAddress;
    default:
        return {};
    }
}
