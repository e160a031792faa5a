#pragma once

// Sixteen bytes at a time where the processor allows: the save file's searches for line breaks
// and section lines run over hundreds of megabytes of short lines.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TALLY_HAVE_SSE2 1
#endif

namespace tally {

// The index of the lowest set bit of a mask that is not zero.
inline int LowestSetBit(unsigned mask) {
#if defined(_MSC_VER) && !defined(__clang__)
    unsigned long index = 0;
    _BitScanForward(&index, mask);
    return static_cast<int>(index);
#else
    return __builtin_ctz(mask);
#endif
}

}  // namespace tally
