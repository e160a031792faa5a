#include "common/system.h"

#include <cstdlib>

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

std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace tally::system
