#include "text_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "failure.h"

namespace tally {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::filesystem::path PathOf(const std::string& name) { return std::filesystem::path(name); }

// True when an existing file may not be replaced: it is a directory, read-only, or held by
// another program. Replacing it through a rename would otherwise bypass its own protection.
bool ExistingFileRefusesWrites(const std::string& name) {
    FileHandle probe(std::fopen(name.c_str(), "r+b"));
    if (probe) return false;
    return errno != ENOENT;
}

// Creates a new, empty temporary file beside name; its name is returned through temporaryName.
FileHandle CreateTemporaryBeside(const std::string& name, std::string& temporaryName) {
    static unsigned counter = 0;
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = name + ".tmp" + std::to_string((ticks + counter++) % 1000000007ULL);
        FileHandle file(std::fopen(temporaryName.c_str(), "wbx"));
        if (file) return file;
        if (errno != EEXIST) break;
    }
    temporaryName.clear();
    return nullptr;
}

}  // namespace

std::string ReadFileBytes(const std::string& name) {
    FileHandle file(std::fopen(name.c_str(), "rb"));
    if (!file) throw Failure("Cannot open file " + name);
    std::string bytes;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(file.get());
        if (size >= 0) bytes.reserve(static_cast<std::size_t>(size) + 1);
        std::rewind(file.get());
    }
    // Read straight into the string, asking for one byte more than the size found above so that
    // one read reaches the end; that size is only a hint, the file may change while it is read.
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    for (;;) {
        const std::size_t before = bytes.size();
        const std::size_t room = bytes.capacity() - before;
        const std::size_t want = room > 0 ? room : kBlock;
        bytes.resize(before + want);
        const std::size_t got = std::fread(bytes.data() + before, 1, want, file.get());
        bytes.resize(before + got);
        if (got < want) break;
    }
    if (std::ferror(file.get())) throw Failure("Cannot open file " + name);
    return bytes;
}

LineList ReadLineFile(const std::string& name) { return LineList::FromBytes(ReadFileBytes(name)); }

void WriteFileBytes(const std::string& name, std::string_view bytes) {
    const Failure cannotCreate("Cannot create file " + name);
    if (name.empty() || ExistingFileRefusesWrites(name)) throw cannotCreate;
    std::string temporaryName;
    FileHandle file = CreateTemporaryBeside(name, temporaryName);
    if (!file) throw cannotCreate;
    auto discard = [&] {
        file.reset();
        std::error_code ignored;
        std::filesystem::remove(PathOf(temporaryName), ignored);
    };
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    const bool flushed = written && std::fflush(file.get()) == 0;
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !flushed || !closed) {
        discard();
        throw Failure("Stream write error");
    }
    std::error_code error;
    const auto status = std::filesystem::status(PathOf(name), error);
    if (!error && std::filesystem::exists(status)) {
        std::filesystem::permissions(PathOf(temporaryName), status.permissions(), error);
    }
    std::filesystem::rename(PathOf(temporaryName), PathOf(name), error);
    if (error) {
        discard();
        throw cannotCreate;
    }
}

void WriteLineFile(const std::string& name, const LineList& lines) {
    WriteFileBytes(name, lines.Bytes());
}

}  // namespace tally
