#include "text_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "failure.h"

namespace tally {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

bool HasNul(const std::string& name) { return name.find('\0') != std::string::npos; }

std::filesystem::path PathOf(const std::string& name) { return std::filesystem::path(name); }

// True when an existing file may not be replaced: it is a directory, read-only, or held by
// another program. Replacing it through a rename would otherwise bypass its own protection.
bool ExistingFileRefusesWrites(const std::string& name) {
    FileHandle probe(std::fopen(name.c_str(), "r+b"));
    if (probe) return false;
    return errno != ENOENT;
}

// The directory part of a file name, with its trailing separator; empty for a bare name.
std::string DirectoryOf(const std::string& name) {
#ifdef _WIN32
    const std::size_t slash = name.find_last_of("/\\:");
#else
    const std::size_t slash = name.rfind('/');
#endif
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Creates a new, empty temporary file in the directory of name, so that renaming it over name
// replaces the file in one step; its name is returned through temporaryName. The temporary name
// is short whatever name is, so that any name the file system takes can be written.
FileHandle CreateTemporaryBeside(const std::string& name, std::string& temporaryName) {
    static unsigned counter = 0;
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string directory = DirectoryOf(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = directory + ".tallyhall-" +
                        std::to_string((ticks + counter++) % 1000000007ULL) + ".tmp";
        FileHandle file(std::fopen(temporaryName.c_str(), "wbx"));
        if (file) return file;
        if (errno != EEXIST) break;
    }
    temporaryName.clear();
    return nullptr;
}

}  // namespace

namespace {

FileHandle OpenForReading(const std::string& name, std::size_t& sizeHint) {
    // A name with a NUL byte would open a shorter name than the one given. Some systems open a
    // directory for reading and report a bogus size for it.
    std::error_code notChecked;
    const bool directory = std::filesystem::is_directory(PathOf(name), notChecked);
    FileHandle file(HasNul(name) || directory ? nullptr : std::fopen(name.c_str(), "rb"));
    if (!file) throw Failure("Cannot open file " + name);
    sizeHint = 0;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(file.get());
        if (size > 0) sizeHint = static_cast<std::size_t>(size);
        std::rewind(file.get());
    }
    return file;
}

// Reads the whole file in blocks: room(block) gives where the next block goes and how much it may
// hold, commit(got) takes what was read. A read that falls short ends the file. The size found
// on opening is only a hint: the file may change while it is read.
template <typename Room, typename Commit>
void ReadBlocks(const std::string& name, std::FILE* file, Room&& room, Commit&& commit) {
    for (;;) {
        const auto [where, want] = room();
        const std::size_t got = std::fread(where, 1, want, file);
        commit(got);
        if (got < want) break;
    }
    if (std::ferror(file)) throw Failure("Cannot open file " + name);
}

constexpr std::size_t kBlock = std::size_t{1} << 20;

}  // namespace

std::string ReadFileBytes(const std::string& name) {
    std::size_t sizeHint = 0;
    FileHandle file = OpenForReading(name, sizeHint);
    std::string bytes;
    bytes.reserve(sizeHint + 1);
    std::size_t before = 0;
    ReadBlocks(
        name, file.get(),
        [&] {
            before = bytes.size();
            const std::size_t room = bytes.capacity() - before;
            bytes.resize(before + (room > 0 ? room : kBlock));
            return std::pair<char*, std::size_t>(bytes.data() + before, bytes.size() - before);
        },
        [&](std::size_t got) { bytes.resize(before + got); });
    return bytes;
}

LineList ReadLineFile(const std::string& name) {
    std::size_t sizeHint = 0;
    FileHandle file = OpenForReading(name, sizeHint);
    // The reader's buffer holds the hinted size and one byte more, so the read that finds the end
    // fits without regrowing; blocks are kept small so each is split while still in the cache.
    LineListReader reader(sizeHint);
    ReadBlocks(
        name, file.get(),
        [&] {
            const std::size_t room = reader.Available() > 0 ? reader.Available() : kBlock;
            const std::size_t want = room < kBlock ? room : kBlock;
            return std::pair<char*, std::size_t>(reader.Room(want), want);
        },
        [&](std::size_t got) { reader.Commit(got); });
    return reader.Finish();
}

void WriteFileBytes(const std::string& name, std::string_view bytes) {
    const Failure cannotCreate("Cannot create file " + name);
    if (name.empty() || HasNul(name) || ExistingFileRefusesWrites(name)) throw cannotCreate;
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
