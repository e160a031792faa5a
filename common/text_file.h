#pragma once

#include <string>
#include <string_view>

#include "line_list.h"

namespace tally {

// Whole-file reading and writing. File names are 8-bit texts used as the operating system takes
// them: relative names are taken from the working directory, and no byte is converted.

// Reads the whole file. Fails with "Cannot open file <name>".
std::string ReadFileBytes(const std::string& name);
// Reads the whole file into a line list.
LineList ReadLineFile(const std::string& name);

// Replaces the file with bytes. The bytes go to a temporary file in the same directory, which is
// then renamed over the file, so a reader never sees half a file and a failed write leaves the
// former file whole. Fails with "Cannot create file <name>" when the file cannot be created or
// replaced, and with "Stream write error" when a write falls short; in both cases no temporary
// file is left behind.
void WriteFileBytes(const std::string& name, std::string_view bytes);
// Writes the list by the line list's writing rule.
void WriteLineFile(const std::string& name, const LineList& lines);

}  // namespace tally
