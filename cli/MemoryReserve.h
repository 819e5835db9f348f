// Memory kept aside for when memory runs short, in a few slices. An allocation that fails gives a
// slice back and is tried again, so what runs at that moment goes on (a JSON value being destroyed
// allocates, and an exception out of a destructor aborts); the last slice is given back with the
// failure itself, so the unwinding to main's one line has room too. Before each step the frame
// loop takes the spent slices again; when it cannot, memory is short for good: the rest of the
// reserve is given back and the run ends there, the way a failed allocation ends it.
#pragma once

namespace mirabelto {

// Takes whatever slices of the reserve were spent and has failed allocations spend them. Throws
// std::bad_alloc when they cannot be had. Main thread.
void KeepMemoryReserve();

}  // namespace mirabelto
