// Holds the worker of a background save before it writes the file (TXMLBase::SetBeforeBackgroundWrite).
#pragma once

#include "foundation/XMLBase.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// Stops the worker of the first background save after its print, which released the tree, before its output
// form and its write, until the test opens the gate (or a minute has passed, so a save that waits for it ends
// the test with a failure).
class TBackgroundWriteGate {
public:
    TBackgroundWriteGate() {
        TXMLBase::SetBeforeBackgroundWrite([state = FState] { state->Pass(); });
    }
    ~TBackgroundWriteGate() {
        Open();
        TXMLBase::SetBeforeBackgroundWrite(nullptr);
    }
    TBackgroundWriteGate(const TBackgroundWriteGate&) = delete;
    TBackgroundWriteGate& operator=(const TBackgroundWriteGate&) = delete;

    // Waits until the worker stands at the gate; false when it did not come within a minute.
    bool WaitForWorker() {
        std::unique_lock lock(FState->Mutex);
        return FState->Changed.wait_for(lock, std::chrono::minutes(1), [this] { return FState->Reached; });
    }
    // Whether the worker still stands at the gate, held.
    bool Holds() {
        const std::lock_guard lock(FState->Mutex);
        return FState->Reached && !FState->Opened && !FState->TimedOut;
    }
    void Open() {
        {
            const std::lock_guard lock(FState->Mutex);
            FState->Opened = true;
        }
        FState->Changed.notify_all();
    }

private:
    // Shared with the workers, which may pass the gate after it is gone.
    struct TState {
        std::mutex Mutex;
        std::condition_variable Changed;
        bool Reached = false;
        bool Opened = false;
        bool TimedOut = false;

        void Pass() {
            std::unique_lock lock(Mutex);
            if (Reached)
                return;
            Reached = true;
            Changed.notify_all();
            TimedOut = !Changed.wait_for(lock, std::chrono::minutes(1), [this] { return Opened; });
        }
    };
    std::shared_ptr<TState> FState = std::make_shared<TState>();
};
