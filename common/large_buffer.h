#pragma once

#include <cstddef>
#include <memory>

namespace tally {

// Memory for a whole save file and its line index. A fresh 100 MB buffer costs tens of thousands
// of page faults in small pages, which take longer than reading the file; where the system offers
// large pages for such blocks, the buffer asks for them.
struct LargeBufferDeleter {
    std::size_t mappedSize = 0;  // 0: the block came from malloc
    void operator()(void* block) const;
};

using LargeBuffer = std::unique_ptr<char[], LargeBufferDeleter>;

// Uninitialised memory for size bytes (at least one byte).
LargeBuffer AllocateLargeBuffer(std::size_t size);

// An allocator for vectors that may grow to many megabytes, backed by AllocateLargeBuffer.
template <typename T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        LargeBuffer block = AllocateLargeBuffer(count * sizeof(T) + kHeader);
        // The header keeps how the block was obtained, so deallocate can give it back alike.
        *reinterpret_cast<std::size_t*>(block.get()) = block.get_deleter().mappedSize;
        return reinterpret_cast<T*>(block.release() + kHeader);
    }
    void deallocate(T* pointer, std::size_t) noexcept {
        char* block = reinterpret_cast<char*>(pointer) - kHeader;
        LargeBufferDeleter{*reinterpret_cast<std::size_t*>(block)}(block);
    }
    template <typename U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }

  private:
    static constexpr std::size_t kHeader = 64;  // keeps the elements cache-line aligned
};

}  // namespace tally
