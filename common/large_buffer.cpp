/*
 * Hands out uninitialised memory, mapped directly for large requests on Linux and otherwise from
 * malloc. The deleter carries the mapped size, zero for malloc, and so picks the matching release.
 */
#include "large_buffer.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tally {

namespace {
#if defined(__linux__)
constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kWorthMapping = std::size_t{8} << 20;
#endif
}  // namespace

void LargeBufferDeleter::operator()(void* block) const {
#if defined(__linux__)
    if (mappedSize != 0) {
        munmap(block, mappedSize);
        return;
    }
#endif
    std::free(block);
}

LargeBuffer AllocateLargeBuffer(std::size_t size) {
    if (size == 0) size = 1;
#if defined(__linux__)
    if (size >= kWorthMapping) {
        // Rounded up to whole 2 MiB pages, so 9 MiB maps 10; munmap gets this same size.
        const std::size_t mapped = (size + kLargePage - 1) / kLargePage * kLargePage;
        void* block =
            mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block != MAP_FAILED) {
            // Only advice: its result is ignored, since the mapping works with small pages too.
            madvise(block, mapped, MADV_HUGEPAGE);
            return LargeBuffer(static_cast<char*>(block), LargeBufferDeleter{mapped});
        }
    }
#endif
    void* block = std::malloc(size);
    if (block == nullptr) throw std::bad_alloc();
    return LargeBuffer(static_cast<char*>(block), LargeBufferDeleter{});
}

}  // namespace tally
