#include "common/system.h"

namespace tally::system {

// What an open file is does not depend on the system; how it is opened, read and closed does
// (system_posix.cpp, system_windows.cpp).

File::File(File&& other) noexcept : handle_(other.handle_), size_(other.size_) {
    other.handle_ = kNone;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        size_ = other.size_;
        other.handle_ = kNone;
    }
    return *this;
}

File::~File() { Close(); }

}  // namespace tally::system
