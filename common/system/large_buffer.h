#pragma once

#include <cstddef>
#include <memory>

namespace tally {

// Memory for a whole save file, or a block of one. A fresh 100 MB buffer costs tens of thousands
// of page faults in small pages, which take longer than reading the file; where the system offers
// large pages for such blocks, the buffer asks for them.
struct LargeBufferDeleter {
    std::size_t mappedSize = 0;  // 0: the block came from malloc
    void operator()(void* block) const;
};

using LargeBuffer = std::unique_ptr<char[], LargeBufferDeleter>;

// Uninitialised memory for size bytes (at least one byte).
LargeBuffer AllocateLargeBuffer(std::size_t size);

}  // namespace tally
