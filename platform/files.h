// The file system binding: the environment, the clock, free memory, plain
// files and directories, text files with CR LF line ends, the per-report edit
// lock and the appended log. Paths are joined with "/" and shown as they are.
//
// Text is UTF-8 everywhere. Files are written with CR LF line ends; reading
// accepts CR LF and LF.
//
// Everyone of a team may write the shared folder, so no one may redirect the
// program through it: the files opened here are opened only when their name
// holds a regular file itself, never through a symbolic link at that name and
// never a folder, device, named pipe or socket put in its place (the cause
// says what was found). Folders on the way (the home, a project folder) may
// be links. Files and folders made here take their group permissions from the
// folder they are made in, as in a shared repository.
//
// Paths under a server home registered with RegisterServerHome
// (server_files.h) name the server's rows instead, with the same promises.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs {

namespace server {
class Lock;
}

// The environment, with overrides a test may set (an empty override hides a
// variable that is set; nullopt removes the override). A variable set to the
// empty text counts as unset.
std::optional<std::string> Env(const std::string& name);
void SetEnvForTest(const std::string& name, std::optional<std::string> value);

// The local clock; a test may fix it.
struct Clock {
  int year, month, day;  // month 1-12
  int hour, minute, second;
};
Clock Now();
void SetClockForTest(std::optional<Clock> fixed);

// Memory the system can still give the program (MemAvailable), in bytes; a
// test may set it.
std::int64_t AvailableMemory();
void SetAvailableMemoryForTest(std::optional<std::int64_t> bytes);

std::string Join(std::string_view dir, std::string_view name);  // dir + "/" + name
// What a path names. Unreachable when the system cannot tell (a folder on the
// way that may not be searched, a loop of links, a name too long), with the
// cause; Missing only when nothing has the name.
enum class PathKind { Missing, File, Folder, Other, Unreachable };
PathKind KindOf(const std::string& path, std::string* cause = nullptr);
// The reason a failed open gives for a file that is not there.
std::string MissingFileReason();
bool FileExists(const std::string& path);  // a file, not a directory
bool DirExists(const std::string& path);
// Makes a folder, with the mode of NewFileMode's rule (from 0777, the group's
// execute bit too) and set-group-id when its parent has it, so the group
// carries on. true when it exists.
bool MakeDir(const std::string& path, std::string* error = nullptr);
bool DeleteFile(const std::string& path, std::string* error = nullptr);
// Puts a file in another's place in one step, replacing it.
bool RenameFile(const std::string& from, const std::string& to, std::string* error = nullptr);
// Creates an empty file only when nothing has that name yet, in one step, so
// two processes never both claim one name; ownerOnly makes it the user's own
// (mode 0600), otherwise it gets NewFileMode. false with the cause in error
// when the name is taken (a link too) or the file cannot be made.
bool CreateNewFile(const std::string& path, std::string* error = nullptr, bool ownerOnly = false);
// Makes a file readable and writable by its owner only.
bool MakeOwnerOnly(const std::string& path, std::string* error = nullptr);

// The mode of a new file in dir, whatever the umask: what the umask leaves of
// 0666, plus the group read and write bits dir has; never writable by others,
// and nothing for others when they may not enter dir, or with hiddenFromOthers.
unsigned NewFileMode(const std::string& dir, bool hiddenFromOthers = false);
// Takes every permission from others, without following a link at path.
// false with the cause in error.
bool HideFromOthers(const std::string& path, std::string* error = nullptr);
// Gives a folder to the named group, for every member to read and write, with
// set-group-id so that what is made in it stays the group's, and nothing for
// others (mode 02770). false with the cause in error (a group of that name
// unknown, or the folder not the user's).
bool ShareWithGroup(const std::string& dir, const std::string& group, std::string* error = nullptr);

// Whether the locks taken on files under path reach the other workstations
// that use the folder: false on file systems that keep byte-range locks on
// the one client (FUSE, as sshfs or rclone, 9p, VirtualBox shared folders),
// with a name for the file system in fileSystem. true for local disks, NFS,
// SMB and whatever cannot be told. A test may name an untrusted file system
// (nullopt removes the override).
bool LocksReachOtherClients(const std::string& path, std::string* fileSystem = nullptr);
// Whether the file at path is kept in a database of the home and, while a
// table write of this thread to its project's database is under way, written
// inside that write's transaction (a server home's texts and log); false for
// a file on disk, which no transaction reaches.
bool WrittenWithTableWrites(const std::string& path);
void SetFileSystemForTest(std::optional<std::string> untrustedName);
// The names of the entries of a folder, "." and ".." left out; empty when it
// cannot be read.
std::vector<std::string> ListFiles(const std::string& dir);

// A mark that a file is in use by this process while it runs: the file held
// open with a shared lock on a byte far beyond its content (2 GiB, clear of a
// database's own lock bytes). It goes with the descriptor, so also when the
// process is killed.
class InUseMark {
 public:
  static std::unique_ptr<InUseMark> Take(const std::string& path, std::string* error = nullptr);
  // Makes a new file of the user's own (mode 0600) only when nothing has that
  // name yet, marked from the instant it exists, so no other process can
  // take it for a file left unmarked. nullptr with the cause when the name is
  // taken or the file cannot be made.
  static std::unique_ptr<InUseMark> Create(const std::string& path, std::string* error = nullptr);
  ~InUseMark();
  InUseMark(const InUseMark&) = delete;
  InUseMark& operator=(const InUseMark&) = delete;

 private:
  explicit InUseMark(int fd) : fd_(fd) {}
  int fd_;
};
// Removes a file that no living process marks as in use; false when one does,
// or when it cannot be opened or removed.
bool RemoveIfUnused(const std::string& path);

// Files to remove when a signal ends the process (the terminal binding's
// handler calls RemoveSignalFilesNow, which only unlinks): each slot holds one
// path, an empty path clears it.
void RemoveOnSignal(int slot, const std::string& path);
void RemoveSignalFilesNow();  // async-signal-safe
std::string CurrentDir();

// The description of the last error number, as the user reads it.
std::string LastErrorText();

// Whether a file is read through a symbolic link at its name: only one the
// user named outside the shared folder (Edit > Paste File) is.
enum class Links { Refused, Followed };
// Reads a text file as lines without their line ends (CR LF or LF). false when
// it cannot be opened or read, or is no regular file, with the cause in error.
bool ReadLines(const std::string& path, std::vector<std::string>& lines,
               std::string* error = nullptr, Links links = Links::Refused);
// The same for a file other workstations append to: a last line without its
// line end is a write still under way and is left out.
bool ReadEndedLines(const std::string& path, std::vector<std::string>& lines,
                    std::string* error = nullptr);
// The same for the end of such a file only: the lines that lie wholly within
// its last maxBytes bytes, so a long log is read at the same small cost.
bool ReadLastEndedLines(const std::string& path, std::size_t maxBytes,
                        std::vector<std::string>& lines, std::string* error = nullptr);

// Reads a whole file's bytes as they are (a text or template of a server home
// as stored; its log as the file would hold it, each line ending in CR LF).
// false when it cannot be opened or read, or is no regular file, with the
// cause in error.
bool ReadWholeFile(const std::string& path, std::string& content, std::string* error = nullptr);
// Hands a file other workstations append to over in blocks of whole lines,
// each block ending in a line end (a last line without one is a write still
// under way and is left out), through one small buffer: a long log is
// searched without holding it all. false as ReadWholeFile.
bool ForEachBlockOfLines(const std::string& path, const std::function<void(std::string_view)>& take,
                         std::string* error = nullptr);

// Reads a file that holds a secret (a password): refused, with the cause, when
// its group or others may read it, as libpq refuses such a password file.
bool ReadSecretFile(const std::string& path, std::string& content, std::string* error = nullptr);

// Writes a whole text file so that a crash at any moment leaves either the old
// or the new content: a temporary file beside it (path + ".tmp"), made new,
// synced, renamed over the old one, the directory synced. Writers of one file
// from several workstations take turns on the file's lock byte, as EditLock.
// A file that did not exist gets NewFileMode, a replaced one keeps its mode.
// false with the cause in error. Not for a file under an EditLock (use
// Replace) nor for database files.
bool WriteFileAtomic(const std::string& path, std::string_view content,
                     std::string* error = nullptr);

// Writes a whole file plainly, unsynced, for a tool that makes files nobody
// reads before it is done: made with the mode of a new file of its folder, or
// emptied first; never through a link. false with the cause in error.
bool WriteWholeFile(const std::string& path, std::string_view content,
                    std::string* error = nullptr);

// Makes durable every file written plainly (WriteWholeFile) on the file
// system that holds path, in one call: for many files, where a sync of each
// would cost far more. false with the cause in error.
bool SyncFileSystem(const std::string& path, std::string* error = nullptr);

// Copies a file byte for byte, replacing the target as WriteFileAtomic does.
// Never for a database file that may be open (store::CopyDatabase).
bool CopyBytes(const std::string& source, const std::string& target, std::string* error = nullptr);

// Removes from dir the temporaries of report texts and templates (names ending
// ".PR.tmp" or ".TEM.tmp") that no living save writes: each writer holds the
// lock byte of its temporary from its creation to its rename, and one changed
// in the last seconds is left alone. A link of such a name is removed itself.
void RemoveStaleTemporaries(const std::string& dir);

// The edit lock of a file: the file held open for reading and writing with an
// open-file-description lock on a byte far beyond its text, so readers are
// never blocked. A second Take on the same file, from any process, fails while
// this one is held. Closing (destruction) releases it; so does the end of the
// process.
class EditLock {
 public:
  // Takes the lock, creating an empty file (NewFileMode) when there is none,
  // and removes the temporary file a killed save left. A file made here only
  // to hold the lock goes again when the lock is released before any Replace,
  // so an edit that saved nothing leaves no file behind. nullptr with the cause
  // in error when the file is locked elsewhere (heldElsewhere then true) or
  // cannot be opened (heldElsewhere false and the system's reason).
  static std::unique_ptr<EditLock> Take(const std::string& path, std::string* error = nullptr,
                                        bool* heldElsewhere = nullptr);
  ~EditLock();
  EditLock(const EditLock&) = delete;
  EditLock& operator=(const EditLock&) = delete;

  const std::string& Path() const { return path_; }
  // There was no file at the path: Take made the empty one it holds.
  bool MadeFile() const { return made_; }
  // Rewrites the locked file whole (as WriteFileAtomic, keeping its mode) and
  // keeps holding the lock on the new file, so no other workstation can slip
  // in between. A regular file left at the temporary's name is removed first;
  // anything else there refuses the rewrite. On false the old content is
  // still in place and still locked, unless only the folder sync failed (the
  // cause in error): then the new one is.
  bool Replace(std::string_view content, std::string* error = nullptr);
  // Still holding the lock on the file that the path names.
  bool Valid() const;

 private:
  EditLock(std::string path, int fd, bool made);
  std::string path_;
  int fd_;
  bool made_;
  std::unique_ptr<server::Lock> server_;  // the lock of a server home's texts
};

// Appends one line (its CR LF added here) to a log shared by workstations: the
// lock byte taken (waiting a few seconds at most), one write at the end, synced.
// A last line without its end, left by a writer that was killed, is cut off
// first, so the new line starts a line of its own. A new log gets NewFileMode.
bool AppendLine(const std::string& path, std::string_view line, std::string* error = nullptr);
// Appends many lines the same way in one write, so they stay together and
// other workstations wait once; nothing is written when one holds a line break.
bool AppendLines(const std::string& path, const std::vector<std::string>& lines,
                 std::string* error = nullptr);
// The same for lines that may be in the log already (a save done again): under
// the lock, appends those the log does not hold as whole lines after byte
// `from` (the log's size before any of them could be appended), each line
// counted as often as it is there, so two equal lines of two saves are both
// kept. true when afterwards every line is in the log.
bool AppendLinesOnce(const std::string& path, const std::vector<std::string>& lines,
                     std::string* error = nullptr, std::int64_t from = 0);
// The size of a file in bytes; 0 when there is none or it cannot be told.
std::int64_t SizeOf(const std::string& path);

}  // namespace fs
