#include "engine/core/MemoryRoom.h"

#include <cstdlib>
#include <new>

namespace mirabelto {

void RequireRoom(std::size_t bytes_) {
    // Volatile, so that the compiler does not fold the pair away as an allocation nobody uses.
    void* volatile probe = std::malloc(bytes_);
    if (!probe) throw std::bad_alloc();
    std::free(probe);
}

}  // namespace mirabelto
