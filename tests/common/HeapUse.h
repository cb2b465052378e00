// The heap the process uses, as the address sanitizer's allocator counts it: the bytes allocated since the
// last reset, now and at their peak, in every thread, all the bytes allocated meanwhile, freed or not, and
// the largest single allocation. Without the sanitizer nothing is counted and Counted()
// says so.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define TESSORA_HEAP_USE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSORA_HEAP_USE 1
#endif
#endif

#ifdef TESSORA_HEAP_USE
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_get_ownership(const volatile void* p);
}
#endif

class THeapUse {
public:
    static bool Counted() {
#ifdef TESSORA_HEAP_USE
        return true;
#else
        return false;
#endif
    }
    // From now on: the bytes in use now are the base of Current and Peak.
    static void Reset() {
#ifdef TESSORA_HEAP_USE
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&Allocated, &Freed) != 0;
        Q_UNUSED(installed);
#endif
        State().Current = 0;
        State().Peak = 0;
        State().Total = 0;
        State().Largest = 0;
        State().Excluded = std::thread::id();
    }
    // Until the next reset, Total and Largest leave out this thread's allocations (Current and Peak, which
    // still count its frees, then say nothing).
    static void CountOtherThreadsOnly() {
        State().Excluded = std::this_thread::get_id();
    }
    static qint64 Current() {
        return State().Current;
    }
    static qint64 Peak() {
        return State().Peak;
    }
    static qint64 Total() {
        return State().Total;
    }
    static qint64 Largest() {
        return State().Largest;
    }

private:
    struct TState {
        std::atomic<qint64> Current{0};
        std::atomic<qint64> Peak{0};
        std::atomic<qint64> Total{0};
        std::atomic<qint64> Largest{0};
        std::atomic<std::thread::id> Excluded{};
    };
    static TState& State() {
        static TState state;
        return state;
    }
    static void Allocated(const volatile void*, std::size_t size) {
        TState& state = State();
        if (state.Excluded.load() == std::this_thread::get_id())
            return;
        state.Total += qint64(size);
        qint64 largest = state.Largest;
        while (qint64(size) > largest && !state.Largest.compare_exchange_weak(largest, qint64(size))) {
        }
        const qint64 now = state.Current += qint64(size);
        qint64 peak = state.Peak;
        while (now > peak && !state.Peak.compare_exchange_weak(peak, now)) {
        }
    }
#ifdef TESSORA_HEAP_USE
    static void Freed(const volatile void* p) {
        if (p && __sanitizer_get_ownership(p))
            State().Current -= qint64(__sanitizer_get_allocated_size(p));
    }
#endif
};

#undef TESSORA_HEAP_USE
