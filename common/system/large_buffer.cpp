/*
 * Takes large blocks from the system's mapping and the rest from malloc, recording in the deleter
 * which one must take the block back.
 */
#include "common/system/large_buffer.h"

#include <cstdlib>
#include <new>

#include "common/system/system.h"

namespace tally {

namespace {
// Below this, ordinary memory is as quick to fault in.
constexpr std::size_t kWorthMapping = std::size_t{8} << 20;
}  // namespace

void LargeBufferDeleter::operator()(void* block) const {
    if (mappedSize != 0) return system::ReleaseLargeBlock({block, mappedSize});
    std::free(block);
}

LargeBuffer AllocateLargeBuffer(std::size_t size) {
    // A request for 0 bytes becomes 1, since malloc(0) may return null, which would be thrown as
    // bad_alloc below.
    if (size == 0) size = 1;
    if (size >= kWorthMapping) {
        if (const std::optional<system::LargeBlock> block = system::MapLargeBlock(size)) {
            // The deleter keeps the block's own size, not the requested one, because
            // ReleaseLargeBlock needs it.
            return LargeBuffer(static_cast<char*>(block->address), LargeBufferDeleter{block->size});
        }
    }
    void* block = std::malloc(size);
    if (block == nullptr) throw std::bad_alloc();
    return LargeBuffer(static_cast<char*>(block), LargeBufferDeleter{});
}

}  // namespace tally
