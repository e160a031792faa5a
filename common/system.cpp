/*
 * Hands open files and file views from one object to another, so that a single object owns each at
 * a time: the source is reset to hold none before its destructor calls Close.
 */
#include "common/system.h"

#include <cstdlib>

namespace tally::system {

// What an open file is does not depend on the system; how it is opened, read and closed does
// (system_posix.cpp, system_windows.cpp).

File::File(File&& other) noexcept : handle_(other.handle_), size_(other.size_) {
    other.handle_ = kNone;
}

File& File::operator=(File&& other) noexcept {
    // Without this test, moving a file onto itself would close it and then drop its handle.
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        size_ = other.size_;
        other.handle_ = kNone;
    }
    return *this;
}

File::~File() { Close(); }

FileView::FileView(FileView&& other) noexcept
    : address_(other.address_), size_(other.size_), slot_(other.slot_) {
    other.address_ = nullptr;
    other.size_ = 0;
    other.slot_ = -1;
}

FileView& FileView::operator=(FileView&& other) noexcept {
    if (this != &other) {
        Close();
        address_ = other.address_;
        size_ = other.size_;
        slot_ = other.slot_;
        other.address_ = nullptr;
        other.size_ = 0;
        other.slot_ = -1;
    }
    return *this;
}

FileView::~FileView() { Close(); }

std::optional<std::string> EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable gives nothing, while one set to the empty text gives an empty string.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace tally::system
