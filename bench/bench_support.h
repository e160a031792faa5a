#pragma once

// What both benchmark programs need: repeated figures, the save file of a benchmark folder and a
// folder emptied between runs.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/text/line_list.h"
#include "common/text/text_file.h"

namespace tally::bench {

// The figures of repeated measurements of one thing: the best, the median and the worst.
struct Figures {
    std::vector<double> values;
    void Add(double value) { values.push_back(value); }
    double Best() const { return *std::min_element(values.begin(), values.end()); }
    double Worst() const { return *std::max_element(values.begin(), values.end()); }
    double Median() const {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};

inline double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The character save file a benchmark folder's setup.txt names.
inline std::filesystem::path SaveFileOf(const std::filesystem::path& folder) {
    const LineList setup = ReadLineFile((folder / "setup.txt").string());
    const std::filesystem::path path(std::string(setup.Line(1)));
    return path.is_absolute() ? path : folder / path;
}

// Removing the files is untimed; it also gives back their blocks before the timed run starts.
inline void EmptyFolder(const std::filesystem::path& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::filesystem::remove(entry.path());
    }
}

}  // namespace tally::bench
