#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/base/failure.h"
#include "common/system/system.h"
#include "common/text/line_list.h"

namespace tally {

// Whole-file reading and writing. File names are 8-bit texts: relative names are taken from the
// working directory, and the system's own file layer decides how a name reaches the disk
// (common/system/system.h). Only regular files are read: a directory, a FIFO or a device fails at
// once.

// Opens a file to read it, as the two functions below do. Fails with "Cannot open file <name>".
system::File OpenFileForReading(const std::string& name);
// Reads the whole file. Fails with "Cannot open file <name>".
std::string ReadFileBytes(const std::string& name);
// Reads the whole file into a line list.
LineList ReadLineFile(const std::string& name);

// Files that another program may rewrite in place while they are read, as a game server does
// with its saves. A read keeps what it got only when it saw one whole version of the file: the
// file's stamp is the same after the read as before it, and, when the file changed only a
// moment before, still the same after a pause in which a writer that stopped halfway would have
// gone on. Where the system gives no stamps every read counts as whole (Windows keeps writers
// out while a file is open for reading).

// Whether the open file, whose stamp was before when its read began, still holds what was read.
bool StillAsRead(const system::File& file, const std::optional<system::FileStamp>& before);
// How often such a file is read before the reading gives up, the pause before it is read again,
// in which a writer may finish, and the failure it gives up with: "<name> changed while it was
// read".
inline constexpr int kReadAttempts = 5;
void PauseBeforeReadingAgain();
Failure ChangedWhileRead(const std::string& name);
// Reads the whole file into a line list, as ReadLineFile does, again while it changes.
LineList ReadSettledLineFile(const std::string& name);

// A file that is read again and again, such as the character template read for every page: its
// lines are read again only when the file may have changed since they were read, which costs one
// status call a read instead of opening and reading the file. Reads exactly what ReadLineFile
// would: a file that is replaced, rewritten, removed or given other rights gets another stamp,
// and a file changed too recently for its stamp to tell (or on a system that gives none) is read
// every time.
class LineFileCache {
  public:
    LineList Read(const std::string& name);

  private:
    std::string name_;
    std::optional<system::FileStamp> stamp_;
    LineList lines_;
};

// How long a written file must last. Pages are made again at the next run: a reader must only
// never see half of one, and a page the run leaves as it was keeps its time. What the operator
// edited must also survive a power cut once saved.
enum class Durability { kWhole, kDurable };

// Replaces the file with bytes. The bytes go to a temporary file in the same directory, which is
// then renamed over the file, so a reader never sees half a file and a failed write leaves the
// former file whole; a durable write reaches the disk before the rename, and the rename (or the
// new file's entry) before the call returns. Where the system allows, the temporary file is written
// without a name, so that no reader lists it and a program stopped half-way leaves nothing behind;
// a new file is named its own name at once, and a replacing one gets a temporary name only for the
// moment of the rename, in which no one may read it. Wherever a temporary name stands, its writer
// holds the folder's lock (system::LockFolderOf), so that RemoveLeftoverTemporaryFiles leaves it
// alone. A page (kWhole) that already holds exactly the bytes is left untouched. A replaced file
// keeps its permissions, or is not replaced. Where no file can be created in the directory but the
// existing file may be written (a web root prepared so), the file is emptied and written in place
// instead. Fails with "Cannot create file <name>" when the file cannot be created or replaced, and
// with "Stream write error" when a write, or bringing a durable file to the disk, falls short, each
// with the system's reason (after "<name>: " for a write); no temporary file is left behind.
// Rewriting in place never follows a link.
void WriteFileBytes(const std::string& name, std::string_view bytes,
                    Durability durability = Durability::kWhole);
// Writes the list by the line list's writing rule.
void WriteLineFile(const std::string& name, const LineList& lines,
                   Durability durability = Durability::kWhole);

// Removes the temporary files that writing left in the directory name lies in (the working
// directory when it has none) when a program was stopped half-way: regular files named as
// WriteFileBytes names them, whatever their age, and only while no writer of this program holds
// the folder's lock, so that another run's file in the making survives. Nothing else, and never
// through a link. Best effort: fails on nothing.
void RemoveLeftoverTemporaryFiles(const std::string& name);

// A seam for tests: told of every step that makes a written file durable or puts it in place, and
// of a temporary name given to a written file for the moment of its rename. The name of a file
// synced before it has one is empty.
enum class DiskEvent { kFileSynced, kNamed, kReplaced, kDirectorySynced };
using DiskEventWatcher = void (*)(DiskEvent event, const std::string& name);
void WatchDiskEvents(DiskEventWatcher watcher);

}  // namespace tally
