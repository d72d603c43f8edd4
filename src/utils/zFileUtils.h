#pragma once
// Where the program and the user's folders are, whole-file text reading and
// writing, free numbered file names, the fixed date text of project files and
// logs, and a few list and number helpers.
//
// Paths are std::filesystem::path, holding the system's bytes (UTF-8) as they
// come from QStandardPaths, the command line, the environment and the settings
// store, down to the system calls. Engine text is UTF-8 too, so a name and a
// path are the same bytes; a std::string passed where a path is asked for is
// taken as those bytes. A name of the model or of a definition file becomes
// part of a path through ToSystemPath, and a path becomes engine text through
// FromSystemPath (zEncoding.h), so the crossings stay visible. The standard type rather than a
// class of our own: it marks every path in a signature, joins with "/" and
// goes to streams and the system as it is; the price is that a std::string
// converts to it silently, which is why the rule above is kept by hand.
//
// The separator is "/"; folders are returned with a trailing "/" unless noted.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/zByteSink.h"
#include "utils/zStringUtils.h"

// ---- Folders ---------------------------------------------------------------

// Folder identifiers the program asks for (the values of the Windows shell).
inline constexpr int kFolderPersonal = 5;       // the user's documents
inline constexpr int kFolderLocalAppData = 28;  // per-user application data

std::filesystem::path GetApplicationFolder();
// A data folder beside the program ("definitions", "packages", "sample models"
// ...), resolved through the application context's data root.
std::filesystem::path GetDataFolder(std::string_view name);
// The XDG folder for the identifier, without a trailing "/"; empty for an
// identifier with no counterpart here.
std::filesystem::path GetSpecialFolder(int folderId);
std::filesystem::path GetLocalAppDataFolder();
// Without a trailing "/".
std::filesystem::path GetMyDocumentsFolder();
// The program's private temporary folder: below the system's, owned by the
// user and closed to everyone else (0700), so names in it cannot be planted or
// guessed by other users. Empty when none can be made.
std::filesystem::path GetTempFolder();
// The per-user data folder when it exists, else the temporary folder.
std::filesystem::path GetApplicationDataFolder();
// <local app data>/Crovane/<product folder>/ with "temp" and "samples" in it;
// sets AppProductFolder and AppDataFolder of the application context. A folder
// that cannot be made is not reported here: GetApplicationDataFolder then
// answers the temporary folder.
void CreateApplicationDataFolders();

// ---- File names and files ---------------------------------------------------

// The path with a "/" at its end (an empty path stays empty).
std::filesystem::path WithTrailingSlash(const std::filesystem::path& folder);

// An existing folder (a link to one counts); an empty path is none.
bool FolderExists(const std::filesystem::path& folder);
// A bare file name goes into the documents folder; a name with a folder part
// stays as it is.
std::filesystem::path AddDefaultFolder(const std::filesystem::path& fileName);
std::string ExtractFileNameWithoutExt(std::string_view path);
// Up to and including the last "/"; empty when there is none.
std::string ExtractFolderPart(std::string_view path);
// folder + "/" + baseName + n + extension for the smallest n from 1 for which
// nothing exists; only a name, nothing is created. Base name and extension are
// engine text.
std::filesystem::path GetFreeNumberedFileName(const std::filesystem::path& folder, std::string_view baseName,
                                              std::string_view extension);
// As GetFreeNumberedFileName, but the file is created empty (mode 0600) in the
// same step, so no other process can take the name between look-up and use.
// This is how temporary working files are made.
std::filesystem::path CreateFreeNumberedFile(const std::filesystem::path& folder, std::string_view baseName,
                                             std::string_view extension);
// A working file made, opened for reading and writing and locked in one
// step: the descriptor is returned and never handed on by name, so a temp
// cleaner that removes the name and another instance that makes a file of
// the freed name cannot share it. The lock (flock) lasts as long as the
// descriptor and tells RemoveAbandonedWorkingFiles that its owner lives.
int OpenFreeNumberedFile(const std::filesystem::path& folder, std::string_view baseName, std::string_view extension,
                         std::filesystem::path& fileName);
// Closes a descriptor of OpenFreeNumberedFile and removes its file, when the
// name still leads to that file: another instance may have made its own under
// the name after a cleaner removed this one.
void CloseWorkingFile(int& fd, const std::filesystem::path& fileName);
// All bytes of an open file; raises EVELError when it cannot be read.
std::string ReadOpenFile(int fd);
// Removes the folder's baseName<n>extension files that no process holds
// locked and that were not written for a minute: working files a killed
// instance left. A live instance's file is never touched.
void RemoveAbandonedWorkingFiles(const std::filesystem::path& folder, std::string_view baseName,
                                 std::string_view extension);
// Appends folder / name for every entry of the folder (sub-folders included)
// whose name matches the mask (engine text; "*" and "?", ignoring case), sorted
// by name; "?" stands for one character.
void FindFiles(const std::filesystem::path& folder, std::string_view mask, std::vector<std::filesystem::path>& list);
// The largest file read whole unless the caller knows its kind better: a
// project of this size already needs several times as much memory.
inline constexpr std::uint64_t kMaxReadFileBytes = std::uint64_t{1} << 30;
// Report templates and other settings files hold a few kilobytes.
inline constexpr std::uint64_t kMaxSettingsFileBytes = std::uint64_t{16} << 20;
// Raises EVELError naming the file and the reason unless it is a regular file
// (a link to one counts) of at most maxBytes. A FIFO, a device or a folder is
// refused at once, without waiting for a writer or reading without end.
void CheckReadableFile(const std::filesystem::path& fileName, std::uint64_t maxBytes = kMaxReadFileBytes);
// The first count bytes of the file, fewer when it is shorter: the header of
// a file that may be large. Raises EVELError when it cannot be opened or is
// no regular file.
std::string ReadFileHead(const std::filesystem::path& fileName, std::size_t count);
// The file's bytes as they are; raises EVELError when it cannot be read, is no
// regular file or holds more than maxBytes.
std::string ReadFileBytes(const std::filesystem::path& fileName, std::uint64_t maxBytes = kMaxReadFileBytes);
// A text file from outside (a script, a definition file) as engine text: UTF-8
// by its BOM or by being valid UTF-8, UTF-16 by its BOM, else Windows-1252.
// Raises EVELError when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& fileName);
// The file's lines, each followed by CR LF; empty when the file does not exist.
// The bytes are not converted.
std::string LoadTextFile(const std::filesystem::path& fileName);
// The bytes as the whole file: a temporary file beside it, then a rename, so
// a reader never sees half a file and a failed write leaves the old one as it
// was. Raises EVELError naming the file and the reason when the file cannot
// be written whole (a full disk included).
void WriteFileAtomically(const std::filesystem::path& fileName, std::string_view data);
// What tells one state of a file from another: which file the name leads to
// (a save by rename makes a new one) and its size and modification time to
// the nanosecond. Equal stamps: nobody wrote the file in between.
struct TVELFileStamp {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedNs = 0;
  bool operator==(const TVELFileStamp&) const = default;
};
// The stamp of the file the name leads to; nullopt when there is none.
std::optional<TVELFileStamp> FileStampOf(const std::filesystem::path& fileName);
// The same for an open file, whatever name leads to it now.
std::optional<TVELFileStamp> FileStampOfOpen(int fd);
// The same for output streamed in pieces: the bytes go to a temporary file
// beside the target, and Commit puts it in the target's place only once every
// byte was written and the data reached the disk (fdatasync), each step
// checked. A sink freed without Commit removes its temporary file and leaves
// the target as it was. A link as the target is followed, and the new file
// keeps the old one's permissions.
//
// The temporary file has no name while it is written where the file system
// allows it (O_TMPFILE), so a process killed meanwhile leaves nothing; it is
// linked under a hidden name just before the rename. Elsewhere it is named
// from the start, locked while in use, and the next sink of the same target
// removes those that a killed process left behind.
class TVELAtomicFileSink : public TVELByteSink {
public:
  explicit TVELAtomicFileSink(const std::filesystem::path& fileName);
  ~TVELAtomicFileSink() override;
  TVELAtomicFileSink(const TVELAtomicFileSink&) = delete;
  TVELAtomicFileSink& operator=(const TVELAtomicFileSink&) = delete;
  // Commit refuses, leaving the target as it is, unless the target then
  // still has this stamp (nullopt: still does not exist).
  void ExpectTargetStamp(const std::optional<TVELFileStamp>& stamp) { expected_ = stamp; }
  void Write(std::string_view bytes) override;
  void Commit();

  // The hidden name of a temporary file beside the target, without its six
  // random characters: "." + the name + "." , the name cut so that the whole
  // fits the 255 bytes a file name may have.
  static std::string TemporaryPrefix(const std::filesystem::path& target);
  // Test seams: whether unnamed temporary files are tried at all, and a call
  // made just before the rename.
  static inline bool UseUnnamedTemporary = true;
  static inline void (*BeforeRename)(const std::filesystem::path& target) = nullptr;

private:
  void Flush();
  void Discard();
  void LinkTemporary();
  [[noreturn]] void Fail(int err);

  std::filesystem::path fileName_;   // as given, for messages
  std::filesystem::path target_;     // where the file goes (a link followed)
  std::filesystem::path temporary_;  // beside the target until Commit; empty while unnamed
  int fd_ = -1;
  std::string buffer_;
  std::optional<std::optional<TVELFileStamp>> expected_;
};
// A project file's bytes as engine text (FileBytesToProjectText); raises
// EVELError when it cannot be read.
std::string ReadProjectFile(const std::filesystem::path& fileName);
// Hands project text on to the target in the project file's form
// (ProjectTextToFileBytes). A character cut by the end of a piece is held
// back for the next; Finish writes what is left.
class TVELProjectFileSink : public TVELByteSink {
public:
  explicit TVELProjectFileSink(TVELByteSink& target) : target_(target) {}
  void Write(std::string_view bytes) override;
  void Finish();

private:
  TVELByteSink& target_;
  std::string held_;
};
// Writes text + CR LF, replacing the file atomically.
void SaveTextToFile(std::string_view text, const std::filesystem::path& fileName);
// The source's lines, each followed by CR LF, written atomically.
void CopyTextFile(const std::filesystem::path& source, const std::filesystem::path& destination);
void CreateEmptyFile(const std::filesystem::path& fileName);
// Raises "File \"%s\" already exists." when the name is taken in any letter
// case (the file tools of other systems see one file there).
void RefuseExistingFile(const std::filesystem::path& fileName);
// A new file with the bytes, whole or not at all, never over another
// (RefuseExistingFile) and readable as the umask allows.
void CreateNewFileAtomically(const std::filesystem::path& fileName, std::string_view data);

// ---- Lists, numbers and the system --------------------------------------------

// Appends the source's items; without allowDuplicates an item already in the
// target (the same pointer) is skipped.
template <class T>
void AppendListItems(std::vector<T*>& target, const std::vector<T*>& source, bool allowDuplicates) {
  for (T* item : source)
    if (allowDuplicates || std::find(target.begin(), target.end(), item) == target.end())
      target.push_back(item);
}

// The target refers to the source's objects; nothing is copied.
template <class T>
void CopyListItems(const std::vector<T*>& source, std::vector<T*>& target) {
  target.assign(source.begin(), source.end());
}

// For lists that own raw pointers: frees from the last to the first.
template <class T>
void FreeListItems(std::vector<T*>& list) {
  while (!list.empty()) {
    delete list.back();
    list.pop_back();
  }
}

template <class T>
void FreeListItems(std::vector<std::unique_ptr<T>>& list) {
  while (!list.empty()) list.pop_back();
}

inline int32_t IntMax(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t IntMin(int32_t a, int32_t b) { return a < b ? a : b; }

// The operating system's name and release, for logs and the about box.
std::string GetWindowsVersionText();
// The window-ghosting switch of Windows; Linux has nothing of the kind, so
// this does nothing. Kept so the program start reads the same on every system.
void DisableWindowGhosting();
