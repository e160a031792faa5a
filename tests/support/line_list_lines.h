#pragma once

#include <string>
#include <vector>

#include "common/text/line_list.h"

namespace tally::testing {

// The lines of a list as plain strings, for comparing a whole list in one assertion.
inline std::vector<std::string> LinesOf(const LineList& list) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.Count(); ++i) lines.emplace_back(list.Line(i));
    return lines;
}

}  // namespace tally::testing
