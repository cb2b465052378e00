// The watcher of the PC's address and route changes that runs a handler for each notice.
#pragma once

#include "platform/ClassRef.h"
#include "platform/PcNetBackend.h"

#include <functional>
#include <memory>

class QSocketNotifier;

// Reads the backend's change notices in the GUI thread as they arrive and runs OnAddressChange or
// OnRouteChange once per notice, in order. Handlers are looked up when they run; their exceptions are
// swallowed. Without a notice source it stays silent.
class TIPEventsThread : public TObject {
    T_DECLARE_CLASS(TIPEventsThread)
public:
    using TNotifyEvent = std::function<void(TObject* sender)>;

    explicit TIPEventsThread(IPcNetBackend& backend);
    ~TIPEventsThread() override;
    TIPEventsThread(const TIPEventsThread&) = delete;
    TIPEventsThread& operator=(const TIPEventsThread&) = delete;

    void SetOnAddressChange(TNotifyEvent handler) { FOnAddressChange = std::move(handler); }
    void SetOnRouteChange(TNotifyEvent handler) { FOnRouteChange = std::move(handler); }
    // Opens the notice source and starts listening.
    void Start();
    // Clears both handlers, so that none runs again, and closes the source. Always true.
    bool Stop();
    // Listening to a source.
    bool Running() const { return FSource != nullptr; }

private:
    void ReadNotices();
    void Run(TPcNetChange change);

    IPcNetBackend& FBackend;
    TNotifyEvent FOnAddressChange;
    TNotifyEvent FOnRouteChange;
    std::unique_ptr<IPcNetChangeSource> FSource;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::unique_ptr<QSocketNotifier> FRetiredNotifier;
};
