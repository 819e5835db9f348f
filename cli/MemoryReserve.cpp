#include "cli/MemoryReserve.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace mirabelto {
namespace {

constexpr std::size_t SliceBytes = 1 << 20;
std::atomic<void*> g_slices[4];

void freeSlices() {
    for (std::atomic<void*>& s : g_slices) std::free(s.exchange(nullptr));
}

// Any thread, from inside operator new: gives back one slice. Returning has the allocation tried
// again; with no slice left after this one it fails.
void spendSlice() {
    bool freed = false;
    int left = 0;
    for (std::atomic<void*>& s : g_slices) {
        if (!freed) {
            if (void* p = s.exchange(nullptr)) {
                std::free(p);
                freed = true;
            }
        } else if (s.load()) {
            ++left;
        }
    }
    if (!freed || left == 0) throw std::bad_alloc();
}

}  // namespace

void KeepMemoryReserve() {
    for (std::atomic<void*>& s : g_slices) {
        if (s.load(std::memory_order_relaxed)) continue;
        void* taken = std::malloc(SliceBytes);
        if (!taken) {
            freeSlices();
            throw std::bad_alloc();
        }
        // Another thread's failure may have spent one meanwhile; this slot is filled either way.
        if (void* previous = s.exchange(taken)) std::free(previous);
    }
    std::set_new_handler(&spendSlice);
}

}  // namespace mirabelto
