/*
 * Turns the backend's address and route notices into handler calls, through a socket notifier on
 * the source's handle. Start opens the source, each activation reads the waiting changes, and Stop
 * also clears the handlers, so they have to be set again after it.
 */
#include "IPChangeNotifyThreadU.h"

#include <QSocketNotifier>

T_DEFINE_CLASS(TIPEventsThread, TObject)

TIPEventsThread::TIPEventsThread(IPcNetBackend& backend) : FBackend(backend) {}

TIPEventsThread::~TIPEventsThread() {
    Stop();
}

void TIPEventsThread::Start() {
    if (FSource)
        return;
    FSource = FBackend.OpenChangeSource();
    if (!FSource)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(FSource->Handle(), QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { ReadNotices(); });
}

bool TIPEventsThread::Stop() {
    FOnAddressChange = nullptr;
    FOnRouteChange = nullptr;
    if (FNotifier) {
        // It may be delivering its own signal right now: freed later, by the destructor or the next Stop.
        FNotifier->setEnabled(false);
        FRetiredNotifier = std::move(FNotifier);
    }
    FSource.reset();
    return true;
}

void TIPEventsThread::ReadNotices() {
    if (!FSource)
        return;
    const TObjectRef self(this);
    for (const TPcNetChange change : FSource->ReadChanges()) {
        // A handler may have destroyed this object; the remaining changes are then dropped before
        // a member is touched.
        if (!self.IsAlive())
            return;
        Run(change);
    }
}

void TIPEventsThread::Run(TPcNetChange change) {
    // A copy, so a handler that calls Stop or replaces itself does not destroy the function it is
    // running in.
    const TNotifyEvent handler = change == TPcNetChange::Address ? FOnAddressChange : FOnRouteChange;
    if (!handler)
        return;
    try {
        handler(this);
    } catch (...) {
        // A handler's failure never stops the notices.
    }
}
