#include "utils/zFileUtils.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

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

std::string JoinFolder(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

bool EntryExists(const std::string& name) {
  std::error_code ec;
  // A dangling link still takes the name.
  return fs::symlink_status(ToSystemPath(name), ec).type() != fs::file_type::not_found && !ec;
}

bool FolderExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_directory(ToSystemPath(name), ec);
}

std::string ErrnoText(int err) { return std::strerror(err); }

// A folder we may trust: a real folder (no link), ours, closed to others.
bool IsPrivateFolder(const std::string& systemPath) {
  struct stat st {};
  if (lstat(systemPath.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(systemPath.c_str(), 0700) != 0) return false;
  return true;
}

// "*" and "?" in the manner of the file-name masks the program was written
// against, where "*.*" means every name.
bool MatchFileMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  std::size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (m < mask.size() && (mask[m] == '?' || FoldUpper(mask[m]) == FoldUpper(name[n]))) {
      ++m;
      ++n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::string ReadWholeFile(const std::string& fileName) {
  std::ifstream in(ToSystemPath(fileName), std::ios::binary);
  if (!in) throw EVELError(Fmt("Cannot open file \"%s\". %s", fileName, ErrnoText(errno)));
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EVELError(Fmt("Cannot read file \"%s\".", fileName));
  return data;
}

// Temp file in the same folder, then rename: a reader never sees half a file
// and a failed write leaves the old file as it was.
void WriteFileAtomically(const std::string& fileName, std::string_view data) {
  QSaveFile file(ToQPath(fileName));
  if (!file.open(QIODevice::WriteOnly))
    throw EVELError(Fmt("Cannot create file \"%s\". %s", fileName, FromQString(file.errorString())));
  if (file.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size()) ||
      !file.commit())
    throw EVELError(Fmt("Cannot write file \"%s\". %s", fileName, FromQString(file.errorString())));
}

}  // namespace

// ---- Folders ---------------------------------------------------------------

std::string GetApplicationFolder() { return AppContext().ProgramFolder(); }

std::string GetDataFolder(std::string_view name) {
  return AddTrailingBackslash(AppContext().DataRoot() + std::string(name));
}

std::string GetSpecialFolder(int folderId) {
  QStandardPaths::StandardLocation location;
  switch (folderId) {
    case kFolderPersonal: location = QStandardPaths::DocumentsLocation; break;
    case kFolderLocalAppData: location = QStandardPaths::GenericDataLocation; break;
    default: return {};
  }
  return FromQPath(QStandardPaths::writableLocation(location));
}

std::string GetLocalAppDataFolder() {
  // Without a home folder the per-user folders would land in the working
  // folder; the temporary folder is the safer stand-in.
  std::string folder;
  try {
    folder = GetSpecialFolder(kFolderLocalAppData);
  } catch (const std::exception&) {
  }
  return folder.empty() ? GetTempFolder() : AddTrailingBackslash(folder);
}

std::string GetMyDocumentsFolder() { return GetSpecialFolder(kFolderPersonal); }

std::string GetTempFolder() {
  const std::string base = FromQPath(QDir::tempPath());
  if (base.empty()) return {};
  const std::string uid = std::to_string(getuid());
  const std::string shared = base + "/varlo-" + uid;
  const std::string sharedSys = ToSystemPath(shared).string();
  if ((mkdir(sharedSys.c_str(), 0700) == 0 || errno == EEXIST) && IsPrivateFolder(sharedSys))
    return shared + "/";
  // Someone else holds that name: fall back to a folder of this process with
  // an unguessable name, made once.
  static std::mutex lock;
  static std::string fallback;
  std::lock_guard<std::mutex> guard(lock);
  if (fallback.empty() || !IsPrivateFolder(ToSystemPath(fallback).string())) {
    std::string pattern = ToSystemPath(shared + "-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    fallback = FromSystemPath(pattern);
  }
  return fallback + "/";
}

std::string GetApplicationDataFolder() {
  const std::string folder = AppContext().AppDataFolder;
  if (TrimBlanksAndBreaks(folder).empty() || !FolderExists(folder)) return GetTempFolder();
  return folder;
}

void CreateApplicationDataFolders() {
  TVELAppContext& app = AppContext();
  app.AppDataFolder.clear();
  if (app.AppProductFolder.empty()) app.AppProductFolder = app.AppProductName;
  const std::string makerFolder = GetLocalAppDataFolder() + kAppMakerFolder;
  std::string dataFolder = AddTrailingBackslash(makerFolder) + app.AppProductFolder;
  std::error_code ec;
  if (!FolderExists(dataFolder)) {
    // One level each, as the data folder's parent is expected to exist.
    if (!FolderExists(makerFolder)) fs::create_directory(ToSystemPath(makerFolder), ec);
    if (!FolderExists(dataFolder)) fs::create_directory(ToSystemPath(dataFolder), ec);
  }
  dataFolder = AddTrailingBackslash(dataFolder);
  app.AppDataFolder = dataFolder;
  if (FolderExists(dataFolder)) {
    for (const char* sub : {"temp", "samples"})
      if (!FolderExists(dataFolder + sub)) fs::create_directory(ToSystemPath(dataFolder + sub), ec);
  }
}

// ---- File names and files ---------------------------------------------------

std::string AddDefaultFolder(std::string_view fileName) {
  if (!ExtractFolderPart(fileName).empty()) return std::string(fileName);
  return AddTrailingBackslash(GetMyDocumentsFolder()) + std::string(fileName);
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

std::string GetFreeNumberedFileName(std::string_view folder, std::string_view baseName,
                                    std::string_view extension) {
  const std::string prefix = JoinFolder(folder, baseName);
  for (long long n = 1;; ++n) {
    std::string name = prefix + std::to_string(n) + std::string(extension);
    if (!EntryExists(name)) return name;
  }
}

std::string CreateFreeNumberedFile(std::string_view folder, std::string_view baseName,
                                   std::string_view extension) {
  const std::string prefix = JoinFolder(folder, baseName);
  for (long long n = 1;; ++n) {
    std::string name = prefix + std::to_string(n) + std::string(extension);
    const int fd = open(ToSystemPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    if (errno != EEXIST) throw EVELError(Fmt("Cannot create file \"%s\". %s", name, ErrnoText(errno)));
  }
}

void FindFiles(std::string_view folder, std::string_view mask, TStringList& list) {
  const fs::path dir = folder.empty() ? fs::path(".") : ToSystemPath(folder);
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return;
  TStringList names;
  for (const fs::directory_entry& entry : it) {
    std::string name = FromSystemPath(entry.path().filename());
    if (MatchFileMask(name, mask)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int c = CompareText(a, b);
    return c != 0 ? c < 0 : CompareStr(a, b) < 0;
  });
  for (const std::string& name : names) list.push_back(std::string(folder) + name);
}

std::string LoadTextFile(const std::string& fileName) {
  if (!EntryExists(fileName)) return {};
  return NormalizeLineBreaks(ReadWholeFile(fileName));
}

void SaveTextToFile(std::string_view text, const std::string& fileName) {
  std::string data(text);
  data += "\r\n";
  WriteFileAtomically(fileName, data);
}

void CopyTextFile(const std::string& source, const std::string& destination) {
  WriteFileAtomically(destination, NormalizeLineBreaks(ReadWholeFile(source)));
}

void CreateEmptyFile(const std::string& fileName) { WriteFileAtomically(fileName, {}); }

// ---- The system ---------------------------------------------------------------

std::string GetWindowsVersionText() {
  std::string name = FromQString(QSysInfo::prettyProductName());
  if (!name.empty()) return name;
  struct utsname u {};
  if (uname(&u) != 0) return {};
  return Utf8ToCp1252(std::string(u.sysname) + " " + u.release);
}

void DisableWindowGhosting() {}
