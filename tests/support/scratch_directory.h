#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace tally::testing {

// A fresh, empty working directory for one test: made and entered on construction, left and
// removed on destruction. Portable, so the core tests run unchanged on every system.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        namespace fs = std::filesystem;
        previous_ = fs::current_path();
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const fs::path candidate =
                fs::temp_directory_path() / ("tally-test-" + std::to_string(random()));
            std::error_code error;
            if (fs::create_directory(candidate, error)) path_ = candidate;
        }
        if (path_.empty()) {
            ADD_FAILURE() << "no scratch directory could be made";
            return;
        }
        fs::current_path(path_);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

}  // namespace tally::testing
