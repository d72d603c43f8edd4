#include "utils/zFileUtils.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cmath>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <utility>

#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

namespace {

fs::path NumberedName(const fs::path& folder, std::string_view baseName, long long n, std::string_view extension) {
  return WithTrailingSlash(folder) / ToSystemPath(std::string(baseName) + std::to_string(n) + std::string(extension));
}

bool EntryExists(const fs::path& name) {
  std::error_code ec;
  // A dangling link still takes the name.
  return fs::symlink_status(name, ec).type() != fs::file_type::not_found && !ec;
}


std::string ErrnoText(int err) { return std::strerror(err); }

// A folder we may trust: a real folder (no link), ours, closed to others.
bool IsPrivateFolder(const fs::path& folder) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

// "*" and "?" in the manner of the file-name masks the program was written
// against, where "*.*" means every name.
bool MatchFileMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  // "?" stands for one character, not one byte, and letters compare folded.
  const auto charAt = NextChar;
  std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    char32_t nc = 0, mc = 0;
    const std::size_t nLen = charAt(name, n, nc);
    const std::size_t mLen = m < mask.size() ? charAt(mask, m, mc) : 0;
    if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (m < mask.size() && (mask[m] == '?' || FoldedChar(mc) == FoldedChar(nc))) {
      m += mLen;
      n += nLen;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      starN += charAt(name, starN, nc);
      n = starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool FolderExists(const std::filesystem::path& folder) {
  std::error_code ec;
  return !folder.empty() && fs::is_directory(folder, ec);
}

// ---- Folders ---------------------------------------------------------------

fs::path GetApplicationFolder() { return AppContext().ProgramFolder(); }

fs::path GetDataFolder(std::string_view name) {
  return WithTrailingSlash(AppContext().DataRoot() / ToSystemPath(name));
}

fs::path GetSpecialFolder(int folderId) {
  QStandardPaths::StandardLocation location;
  switch (folderId) {
    case kFolderPersonal: location = QStandardPaths::DocumentsLocation; break;
    case kFolderLocalAppData: location = QStandardPaths::GenericDataLocation; break;
    default: return {};
  }
  return FromQPath(QStandardPaths::writableLocation(location));
}

fs::path GetLocalAppDataFolder() {
  // Without a home folder the per-user folders would land in the working
  // folder; the temporary folder is the safer stand-in.
  fs::path folder;
  try {
    folder = GetSpecialFolder(kFolderLocalAppData);
  } catch (const std::exception&) {
  }
  return folder.empty() ? GetTempFolder() : WithTrailingSlash(folder);
}

fs::path GetMyDocumentsFolder() { return GetSpecialFolder(kFolderPersonal); }

fs::path GetTempFolder() {
  const fs::path base = FromQPath(QDir::tempPath());
  if (base.empty()) return {};
  const fs::path shared = base.native() + "/varlo-" + std::to_string(getuid());
  if ((mkdir(shared.c_str(), 0700) == 0 || errno == EEXIST) && IsPrivateFolder(shared))
    return WithTrailingSlash(shared);
  // Someone else holds that name: fall back to a folder of this process with
  // an unguessable name, made once.
  static std::mutex lock;
  static fs::path fallback;
  std::lock_guard<std::mutex> guard(lock);
  if (fallback.empty() || !IsPrivateFolder(fallback)) {
    std::string pattern = shared.native() + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    fallback = pattern;
  }
  return WithTrailingSlash(fallback);
}

fs::path GetApplicationDataFolder() {
  const fs::path folder = AppContext().AppDataFolder;
  if (folder.empty() || !FolderExists(folder)) return GetTempFolder();
  return folder;
}

void CreateApplicationDataFolders() {
  TVELAppContext& app = AppContext();
  app.AppDataFolder.clear();
  if (app.AppProductFolder.empty()) app.AppProductFolder = app.AppProductName;
  const fs::path localFolder = GetLocalAppDataFolder();
  std::error_code ec;
  // Unlike the Windows folder, the XDG data folder of a fresh account may not
  // exist yet; its rules say to make it, closed to others.
  if (!FolderExists(localFolder) && fs::create_directories(localFolder, ec))
    fs::permissions(localFolder, fs::perms::owner_all, ec);
  const fs::path makerFolder = localFolder / kAppMakerFolder;
  fs::path dataFolder = makerFolder / ToSystemPath(app.AppProductFolder);
  if (!FolderExists(dataFolder)) {
    // One level each, as the data folder's parent is expected to exist.
    if (!FolderExists(makerFolder)) fs::create_directory(makerFolder, ec);
    if (!FolderExists(dataFolder)) fs::create_directory(dataFolder, ec);
  }
  dataFolder = WithTrailingSlash(dataFolder);
  app.AppDataFolder = dataFolder;
  if (FolderExists(dataFolder)) {
    for (const char* sub : {"temp", "samples"})
      if (!FolderExists(dataFolder / sub)) fs::create_directory(dataFolder / sub, ec);
  }
}

// ---- File names and files ---------------------------------------------------

fs::path WithTrailingSlash(const fs::path& folder) {
  const std::string& bytes = folder.native();
  if (bytes.empty() || bytes.back() == '/') return folder;
  return bytes + '/';
}

fs::path AddDefaultFolder(const fs::path& fileName) {
  if (fileName.native().find('/') != std::string::npos) return fileName;
  return WithTrailingSlash(GetMyDocumentsFolder()) / fileName;
}

std::string ExtractFileNameWithoutExt(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

std::string ExtractFolderPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

fs::path GetFreeNumberedFileName(const fs::path& folder, std::string_view baseName, std::string_view extension) {
  for (long long n = 1;; ++n) {
    fs::path name = NumberedName(folder, baseName, n, extension);
    if (!EntryExists(name)) return name;
  }
}

fs::path CreateFreeNumberedFile(const fs::path& folder, std::string_view baseName, std::string_view extension) {
  for (long long n = 1;; ++n) {
    fs::path name = NumberedName(folder, baseName, n, extension);
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    if (errno != EEXIST) throw EVELError(Fmt("Cannot create file \"%s\". %s", name, ErrnoText(errno)));
  }
}

int OpenFreeNumberedFile(const fs::path& folder, std::string_view baseName, std::string_view extension,
                         fs::path& fileName) {
  for (long long n = 1;; ++n) {
    fs::path name = NumberedName(folder, baseName, n, extension);
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);
      fileName = std::move(name);
      return fd;
    }
    if (errno != EEXIST) throw EVELError(Fmt("Cannot create file \"%s\". %s", name, ErrnoText(errno)));
  }
}

void CloseWorkingFile(int& fd, const fs::path& fileName) {
  if (fd < 0) return;
  struct stat held {}, named {};
  if (!fileName.empty() && ::fstat(fd, &held) == 0 && ::lstat(fileName.c_str(), &named) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino)
    ::unlink(fileName.c_str());
  ::close(std::exchange(fd, -1));
}

std::string ReadOpenFile(int fd) {
  std::string bytes;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) throw EVELError(Fmt("Cannot read a working file. %s", ErrnoText(errno)));
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EVELError(Fmt("Cannot read a working file. %s", ErrnoText(errno)));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

void FindFiles(const fs::path& folder, std::string_view mask, std::vector<fs::path>& list) {
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return;
  struct TFound {
    std::string shown;  // engine text the mask and the order go by
    fs::path name;
  };
  std::vector<TFound> found;
  for (const fs::directory_entry& entry : it) {
    fs::path name = entry.path().filename();
    std::string shown = PathForMessage(name);
    if (MatchFileMask(shown, mask)) found.push_back({std::move(shown), std::move(name)});
  }
  std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) {
    const int c = CompareText(a.shown, b.shown);
    return c != 0 ? c < 0 : a.name.native() < b.name.native();
  });
  for (const TFound& f : found) list.push_back(folder.empty() ? f.name : WithTrailingSlash(folder) / f.name);
}

namespace {

// Opened without waiting: a FIFO without a writer would block open() itself.
class TReadHandle {
public:
  TReadHandle(const fs::path& fileName, std::uint64_t maxBytes) {
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) throw EVELError(Fmt("Cannot open file \"%s\". %s", fileName, ErrnoText(errno)));
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      const int err = errno;
      ::close(fd_);
      throw EVELError(Fmt("Cannot open file \"%s\". %s", fileName, ErrnoText(err)));
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd_);
      const char* kind = S_ISDIR(st.st_mode)   ? "a folder"
                         : S_ISFIFO(st.st_mode) ? "a pipe (FIFO)"
                         : S_ISSOCK(st.st_mode) ? "a socket"
                                                : "a device";
      throw EVELError(Fmt("Cannot open file \"%s\": it is %s, not a regular file.", fileName, kind));
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    if (size_ > maxBytes) {
      ::close(fd_);
      throw EVELError(Fmt("Cannot open file \"%s\": it holds %s bytes, more than the %s bytes such a file may have.",
                          fileName, std::to_string(size_), std::to_string(maxBytes)));
    }
    // Reads of a regular file block as usual.
    ::fcntl(fd_, F_SETFL, O_RDONLY);
  }
  ~TReadHandle() { ::close(fd_); }
  TReadHandle(const TReadHandle&) = delete;
  TReadHandle& operator=(const TReadHandle&) = delete;

  std::uint64_t Size() const { return size_; }
  // Up to count bytes; fewer only at the end of the file.
  std::string Read(const fs::path& fileName, std::uint64_t count) {
    std::string data;
    data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, size_)));
    char block[65536];
    while (data.size() < count) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, count - data.size()));
      const ssize_t n = ::read(fd_, block, want);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw EVELError(Fmt("Cannot read file \"%s\". %s", fileName, ErrnoText(errno)));
      if (n == 0) break;
      data.append(block, static_cast<std::size_t>(n));
    }
    return data;
  }

private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace

void CheckReadableFile(const fs::path& fileName, std::uint64_t maxBytes) { TReadHandle(fileName, maxBytes); }

std::string ReadFileHead(const fs::path& fileName, std::size_t count) {
  TReadHandle file(fileName, std::numeric_limits<std::uint64_t>::max());
  return file.Read(fileName, count);
}

std::string ReadFileBytes(const fs::path& fileName, std::uint64_t maxBytes) {
  TReadHandle file(fileName, maxBytes);
  // A file that grows while it is read stops at the limit all the same.
  std::string data = file.Read(fileName, maxBytes == std::numeric_limits<std::uint64_t>::max() ? maxBytes : maxBytes + 1);
  if (data.size() > maxBytes)
    throw EVELError(Fmt("Cannot open file \"%s\": it holds more than the %s bytes such a file may have.", fileName,
                        std::to_string(maxBytes)));
  return data;
}

namespace {

TVELFileStamp StampOfStat(const struct stat& st) {
  TVELFileStamp stamp;
  stamp.Device = static_cast<std::uint64_t>(st.st_dev);
  stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.Size = static_cast<std::int64_t>(st.st_size);
  stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace

std::optional<TVELFileStamp> FileStampOf(const fs::path& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return std::nullopt;
  return StampOfStat(st);
}

std::optional<TVELFileStamp> FileStampOfOpen(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
  return StampOfStat(st);
}

std::string ReadTextFile(const fs::path& fileName) { return TextFileBytesToUtf8(ReadFileBytes(fileName)); }

std::string ReadProjectFile(const fs::path& fileName) { return FileBytesToProjectText(ReadFileBytes(fileName)); }

void TVELProjectFileSink::Write(std::string_view bytes) {
  if (!held_.empty()) {
    held_.append(bytes);
    const std::string pending = std::move(held_);
    held_.clear();
    Write(pending);
    return;
  }
  // A lead byte among the last three bytes whose sequence runs past the end.
  std::size_t cut = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length > back) cut = bytes.size() - back;
    break;
  }
  // Most pieces are plain ASCII, which both forms share: passed on uncopied.
  const std::string_view whole = bytes.substr(0, cut);
  if (IsAsciiText(whole)) target_.Write(whole);
  else target_.Write(ProjectTextToFileBytes(whole));
  held_.assign(bytes.substr(cut));
}

void TVELProjectFileSink::Finish() {
  if (held_.empty()) return;
  target_.Write(ProjectTextToFileBytes(held_));
  held_.clear();
}

std::string LoadTextFile(const fs::path& fileName) {
  if (!EntryExists(fileName)) return {};
  return NormalizeLineBreaks(ReadFileBytes(fileName));
}

namespace {

constexpr std::size_t kSinkBuffer = 64 * 1024;

// The file a save goes to: a link is followed (to where it points, relative
// links from the link's folder), so the link stays and its file changes.
fs::path SaveTarget(const fs::path& fileName) {
  fs::path target = fileName;
  std::error_code ec;
  for (int hops = 0; hops < 32 && fs::is_symlink(target, ec); ++hops) {
    const fs::path link = fs::read_symlink(target, ec);
    if (ec) break;
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return target;
}

}  // namespace

namespace {

// A temporary file older than this that no process holds locked was left by
// a save that died; a younger one may belong to a save that has not locked
// it yet.
constexpr std::int64_t kStaleTemporarySeconds = 60;
constexpr std::size_t kMaxFileNameBytes = 255;

bool IsRandomSuffix(std::string_view suffix) {
  return suffix.size() == 6 && std::all_of(suffix.begin(), suffix.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
         });
}

// A young file may belong to a writer that has not locked it yet.
void RemoveIfUnlockedAndStale(const fs::path& file, std::int64_t now) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      now - static_cast<std::int64_t>(st.st_mtim.tv_sec) > kStaleTemporarySeconds &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    ::unlink(file.c_str());
  ::close(fd);
}

// Calls RemoveIfUnlockedAndStale for the folder's entries whose name the
// predicate picks.
template <class Picks>
void RemoveUnlockedStaleFiles(const fs::path& folder, Picks picks) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  const std::int64_t now = static_cast<std::int64_t>(::time(nullptr));
  for (const fs::directory_entry& entry : it)
    if (picks(std::string_view(entry.path().filename().native()))) RemoveIfUnlockedAndStale(entry.path(), now);
}

void RemoveStaleTemporaries(const fs::path& folder, std::string_view prefix) {
  RemoveUnlockedStaleFiles(folder, [&](std::string_view name) {
    return name.size() == prefix.size() + 6 && name.starts_with(prefix) && IsRandomSuffix(name.substr(prefix.size()));
  });
}

}  // namespace

void RemoveAbandonedWorkingFiles(const fs::path& folder, std::string_view baseName, std::string_view extension) {
  RemoveUnlockedStaleFiles(folder, [&](std::string_view name) {
    if (name.size() <= baseName.size() + extension.size() || !name.starts_with(baseName) || !name.ends_with(extension))
      return false;
    const std::string_view number = name.substr(baseName.size(), name.size() - baseName.size() - extension.size());
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
  });
}

std::string TVELAtomicFileSink::TemporaryPrefix(const fs::path& target) {
  std::string name = target.filename().native();
  // "." before, "." and six random characters after.
  constexpr std::size_t room = kMaxFileNameBytes - 8;
  if (name.size() > room) {
    std::size_t cut = room;
    // Never inside a character: the name stays valid text.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return "." + name + ".";
}

TVELAtomicFileSink::TVELAtomicFileSink(const fs::path& fileName) : fileName_(fileName), target_(SaveTarget(fileName)) {
  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode))
    throw EVELError(Fmt("Cannot create file \"%s\". %s", fileName_, ErrnoText(EISDIR)));
  // A file the user may not write stays so, as it would for a write in place.
  if (exists && ::access(target_.c_str(), W_OK) != 0)
    throw EVELError(Fmt("Cannot create file \"%s\". %s", fileName_, ErrnoText(errno)));
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  const std::string prefix = TemporaryPrefix(target_);
  RemoveStaleTemporaries(folder, prefix);
  // An unnamed file is linked through /proc at the end; without it (a
  // sandbox) only a privileged process could link it.
  if (UseUnnamedTemporary && ::access("/proc/self/fd", X_OK) == 0)
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    std::string pattern = (folder / (prefix + "XXXXXX")).native();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) throw EVELError(Fmt("Cannot create file \"%s\". %s", fileName_, ErrnoText(errno)));
    temporary_ = pattern;
  }
  // Held until the file is in place: the lock tells a later save that the
  // file is in use.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  mode_t mode = 0;
  if (exists) {
    mode = old.st_mode & 07777;
  } else {
    mode = ::umask(0);
    ::umask(mode);
    mode = 0666 & ~mode;
  }
  if (::fchmod(fd_, mode) != 0) Fail(errno);
  buffer_.reserve(kSinkBuffer);
}

TVELAtomicFileSink::~TVELAtomicFileSink() { Discard(); }

void TVELAtomicFileSink::Discard() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TVELAtomicFileSink::Fail(int err) {
  Discard();
  throw EVELError(Fmt("Cannot write file \"%s\". %s", fileName_, ErrnoText(err)));
}

void TVELAtomicFileSink::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing without a reason is a full disk too.
    if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void TVELAtomicFileSink::Write(std::string_view bytes) {
  if (fd_ < 0) throw EVELError(Fmt("Cannot write file \"%s\".", fileName_));
  if (buffer_.size() + bytes.size() > kSinkBuffer) {
    Flush();
    if (bytes.size() >= kSinkBuffer) {
      buffer_.assign(bytes);
      Flush();
      return;
    }
  }
  buffer_.append(bytes);
}

void TVELAtomicFileSink::LinkTemporary() {
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  const std::string prefix = TemporaryPrefix(target_);
  const std::string procName = "/proc/self/fd/" + std::to_string(fd_);
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                       static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this)) ^
                       static_cast<std::uint64_t>(::time(nullptr));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      suffix += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    const fs::path name = folder / (prefix + suffix);
    // The /proc link needs no privilege; AT_EMPTY_PATH serves where /proc is not mounted.
    int rc = ::linkat(AT_FDCWD, procName.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    if (rc != 0 && errno == ENOENT) rc = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    if (rc == 0) {
      temporary_ = name;
      return;
    }
    if (errno != EEXIST) Fail(errno);
  }
  Fail(EEXIST);
}

void TVELAtomicFileSink::Commit() {
  if (fd_ < 0) throw EVELError(Fmt("Cannot write file \"%s\".", fileName_));
  Flush();
  // The data must be on the disk before the name moves to it: a crash or a
  // late write error after the rename would otherwise leave an empty file
  // where the old one was.
  if (::fdatasync(fd_) != 0 && errno != EINVAL) Fail(errno);
  if (temporary_.empty()) LinkTemporary();
  if (BeforeRename != nullptr) BeforeRename(target_);
  if (expected_ && FileStampOf(target_) != *expected_) {
    Discard();
    throw EVELError(Fmt("The file \"%s\" was not saved: another program or window wrote it while this save was "
                        "writing. The file was left as the other one wrote it; save again to choose what to do.",
                        PathForMessage(fileName_)));
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    Fail(err);
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  temporary_.clear();
  // The folder's entry too; a file system that cannot sync folders is no fault.
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void WriteFileAtomically(const fs::path& fileName, std::string_view data) {
  TVELAtomicFileSink sink(fileName);
  sink.Write(data);
  sink.Commit();
}

void SaveTextToFile(std::string_view text, const fs::path& fileName) {
  std::string data(text);
  data += "\r\n";
  WriteFileAtomically(fileName, data);
}

void CopyTextFile(const fs::path& source, const fs::path& destination) {
  WriteFileAtomically(destination, NormalizeLineBreaks(ReadFileBytes(source)));
}

void CreateEmptyFile(const fs::path& fileName) { WriteFileAtomically(fileName, {}); }

void RefuseExistingFile(const fs::path& fileName) {
  std::vector<fs::path> existing;
  FindFiles(fileName.parent_path(), PathForMessage(fileName.filename()), existing);
  std::error_code ec;
  if (!existing.empty() || fs::exists(fileName, ec))
    throw EVELError(Fmt("File \"%s\" already exists.", PathForMessage(fileName)));
}

void CreateNewFileAtomically(const fs::path& fileName, std::string_view data) {
  const std::string shown = PathForMessage(fileName);
  RefuseExistingFile(fileName);
  // Written beside the target and linked into place: link refuses a name
  // that exists, so the file appears whole or not at all.
  const fs::path temporary = CreateFreeNumberedFile(fileName.parent_path(), ".newfile", ".tmp");
  std::error_code ec;
  try {
    WriteFileAtomically(temporary, data);
    // The working file is private; the new one is an ordinary file of its
    // folder, as other programs would make it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    fs::permissions(temporary, static_cast<fs::perms>(0666 & ~mask));
    if (::link(temporary.c_str(), fileName.c_str()) != 0)
      throw EVELError(errno == EEXIST ? Fmt("File \"%s\" already exists.", shown)
                                      : Fmt("Cannot write file \"%s\". %s", shown, ErrnoText(errno)));
  } catch (...) {
    fs::remove(temporary, ec);
    throw;
  }
  fs::remove(temporary, ec);
}

// ---- The system ---------------------------------------------------------------

std::string GetWindowsVersionText() {
  std::string name = FromQString(QSysInfo::prettyProductName());
  if (!name.empty()) return name;
  struct utsname u {};
  if (uname(&u) != 0) return {};
  return std::string(std::string(u.sysname) + " " + u.release);
}

void DisableWindowGhosting() {}
