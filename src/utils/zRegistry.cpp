/*
 * Maps registry-style keys and value names onto groups and entries of a QSettings INI file, and
 * registers a file type with a Linux desktop. A caller opens a key, which only remembers its path;
 * reads and writes then join that path with the escaped value name through ValuePath. Writes are
 * synced to disk straight away and the status is checked, so failures show up at the call that
 * caused them. The free functions add defaults for missing values or wrap a whole open-and-access
 * cycle. RegisterFileType stands apart from the store: it writes two description files and then
 * has the desktop caches rebuilt.
 */
#include "utils/zRegistry.h"

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zQtText.h"

namespace {

// Holding the override in a function-local static means it is constructed on first use, so it can
// be read or set during start-up whatever the order of static initialisation. Reader and setter
// share the one object through the reference.
std::filesystem::path& SettingsFileOverride() {
  static std::filesystem::path name;
  return name;
}

// QSettings reads "/" and "\" in a key as group separators, so both are
// escaped, and "%" so the escape is unambiguous. An empty name (a key's
// default value) becomes a lone "%", which no escaped name can be.
std::string EscapeName(std::string_view name) {
  if (name.empty()) return "%";
  std::string out;
  for (char c : name) {
    switch (c) {
      case '%': out += "%25"; break;
      case '/': out += "%2F"; break;
      case '\\': out += "%5C"; break;
      default: out += c;
    }
  }
  return out;
}

// Gives -1 for anything that is no hex digit; UnescapeName relies on this to tell an escape from a
// plain "%".
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reverses EscapeName, but decodes any pair of hex digits: "A%2FB" gives 2 * 16 + 15 = 47, which
// is "/". A "%" without two hex digits after it is kept as it stands.
std::string UnescapeName(std::string_view name) {
  if (name == "%") return {};
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size() && HexValue(name[i + 1]) >= 0 && HexValue(name[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(name[i + 1]) * 16 + HexValue(name[i + 2]));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}

// "SOFTWARE\Crovane\X" (or with "/") to the group path "SOFTWARE/Crovane/X".
QString GroupPath(std::string_view key) {
  std::string path;
  std::size_t start = 0;
  // The loop runs one step past the last character, so the final part is flushed by the same code
  // as the others.
  for (std::size_t i = 0; i <= key.size(); ++i) {
    if (i == key.size() || key[i] == '\\' || key[i] == '/') {
      // Empty parts are dropped, so leading, trailing and doubled separators make no difference:
      // "\A\\B\" becomes "A/B". A key of separators alone gives an empty path, which the callers
      // take as the root.
      if (i > start) {
        if (!path.empty()) path += '/';
        path += EscapeName(key.substr(start, i - start));
      }
      start = i + 1;
    }
  }
  return ToQString(path);
}

// For key "SOFTWARE\X" and name "a/b" this gives "SOFTWARE/X/a%2Fb". Under the root no separator
// is put in front of the name.
QString ValuePath(const std::string& key, std::string_view name) {
  const QString group = GroupPath(key);
  const QString value = ToQString(EscapeName(name));
  return group.isEmpty() ? value : group + QLatin1Char('/') + value;
}

QString VariantText(const QVariant& value) {
  // A hand-edited value with unquoted commas reads as a list.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}

}  // namespace

// The override wins over the environment variable, and that over the user's configuration folder.
// A variable that is set but empty counts as not set. The choice is made afresh on each call.
std::filesystem::path GetSettingsFileName() {
  if (!SettingsFileOverride().empty()) return SettingsFileOverride();
  const char* env = std::getenv("VARLO_SETTINGS_FILE");
  if (env && *env) return env;
  return FromQPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) / "Crovane" /
         "Varlo for Zavuradir.ini";
}

// Takes effect for registry objects constructed afterwards; one that already exists keeps the file
// it was opened on.
void SetSettingsFileName(const std::filesystem::path& fileName) { SettingsFileOverride() = fileName; }

TVELRegistry::TVELRegistry()
    : settings_(std::make_unique<QSettings>(ToQPath(GetSettingsFileName()), QSettings::IniFormat)) {}

// Defined here and not in the header, because there QSettings is only declared and the unique_ptr
// needs the full type to delete it.
TVELRegistry::~TVELRegistry() = default;

// A key counts as existing when it holds at least one value or subkey; the root always exists. The
// group opened for the look-up has to be closed again, or the full paths built by ValuePath would
// be resolved below it.
bool TVELRegistry::KeyExists(std::string_view key) const {
  const QString group = GroupPath(key);
  if (group.isEmpty()) return true;
  settings_->beginGroup(group);
  const bool exists = !settings_->childKeys().isEmpty() || !settings_->childGroups().isEmpty();
  settings_->endGroup();
  return exists;
}

// Nothing is written here: canCreate merely skips the existence check. When the result is false, a
// key opened earlier stays the current one.
bool TVELRegistry::OpenKey(std::string_view key, bool canCreate) {
  if (!canCreate && !KeyExists(key)) return false;
  currentKey_ = std::string(key);
  keyOpen_ = true;
  return true;
}

void TVELRegistry::CloseKey() {
  // The key is marked closed before the file is written, so the object is in the closed state even
  // when the error below is raised.
  keyOpen_ = false;
  currentKey_.clear();
  settings_->sync();
  if (settings_->status() != QSettings::NoError)
    throw EVELError(Fmt("Failed to write the settings file \"%s\"", GetSettingsFileName()));
}

void TVELRegistry::RequireOpenKey() const {
  if (!keyOpen_) throw EVELError("No settings key is open");
}

// Without an open key the answer is false and not an error, unlike the read methods. The ReadReg
// functions therefore return their default in that case.
bool TVELRegistry::ValueExists(std::string_view name) const {
  return keyOpen_ && settings_->contains(ValuePath(currentKey_, name));
}

TStringList TVELRegistry::GetValueNames() const {
  TStringList names;
  if (!keyOpen_) return names;
  const QString group = GroupPath(currentKey_);
  if (!group.isEmpty()) settings_->beginGroup(group);
  // childKeys lists the values directly in the group, without those of subkeys, and in their
  // escaped form, so each name is turned back first.
  for (const QString& key : settings_->childKeys()) names.push_back(UnescapeName(FromQString(key)));
  if (!group.isEmpty()) settings_->endGroup();
  return names;
}

std::string TVELRegistry::ReadString(std::string_view name) const {
  RequireOpenKey();
  // No default is passed, so a missing entry yields an invalid QVariant and can be told from a
  // value that is present but empty.
  const QVariant value = settings_->value(ValuePath(currentKey_, name));
  if (!value.isValid()) throw EVELError(Fmt("Failed to get data for '%s'", name));
  return FromQString(VariantText(value));
}

int32_t TVELRegistry::ReadInteger(std::string_view name) const {
  int32_t result = 0;
  if (!TryStrToInt(ReadString(name), result)) throw EVELError(Fmt("Invalid data type for '%s'", name));
  return result;
}

// Any integer other than 0 counts as true. A word such as "true" is no integer and raises the
// error of ReadInteger.
bool TVELRegistry::ReadBool(std::string_view name) const { return ReadInteger(name) != 0; }

void TVELRegistry::WriteString(std::string_view name, std::string_view value) {
  StoreValue(name, ToQString(value));
}

void TVELRegistry::StoreValue(std::string_view name, const QString& value) {
  RequireOpenKey();
  settings_->setValue(ValuePath(currentKey_, name), value);
  // Written at once, as the registry does, so a failure reaches this caller.
  settings_->sync();
  if (settings_->status() != QSettings::NoError) throw EVELError(Fmt("Failed to set data for '%s'", name));
}

void TVELRegistry::WriteInteger(std::string_view name, int32_t value) { WriteString(name, IntToStr(value)); }

// Goes through WriteInteger and WriteString to StoreValue, so the check for an open key and the
// write check are made in one place.
void TVELRegistry::WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }

// False means either that there was no such value or that the file could not be written; only a
// missing open key raises an error.
bool TVELRegistry::DeleteValue(std::string_view name) {
  RequireOpenKey();
  const QString path = ValuePath(currentKey_, name);
  if (!settings_->contains(path)) return false;
  settings_->remove(path);
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

std::string ReadRegString(const TVELRegistry& registry, std::string_view name, std::string_view def) {
  return registry.ValueExists(name) ? registry.ReadString(name) : std::string(def);
}

bool ReadRegBool(const TVELRegistry& registry, std::string_view name, bool def) {
  return registry.ValueExists(name) ? registry.ReadBool(name) : def;
}

// The default stands in for a missing value only. A value that is present but no integer still
// raises the error of ReadInteger.
int32_t ReadRegInteger(const TVELRegistry& registry, std::string_view name, int32_t def) {
  return registry.ValueExists(name) ? registry.ReadInteger(name) : def;
}

// When the value is missing, path is left as it was and false is returned; ReadRegPath then falls
// back on its default.
bool TVELRegistry::ReadPath(std::string_view name, std::filesystem::path& path) const {
  if (!ValueExists(name)) return false;
  const QVariant value = settings_->value(ValuePath(currentKey_, name));
  QString text = VariantText(value);
  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
  path = FromQPath(text);
  return true;
}

void TVELRegistry::WritePath(std::string_view name, const std::filesystem::path& path) {
  StoreValue(name, ToQPath(path));
}

std::filesystem::path ReadRegPath(const TVELRegistry& registry, std::string_view name,
                                  const std::filesystem::path& def) {
  std::filesystem::path path;
  return registry.ReadPath(name, path) ? path : def;
}

void WriteRegPath(TVELRegistry& registry, std::string_view name, const std::filesystem::path& path) {
  registry.WritePath(name, path);
}

void WriteRegistryString(std::string_view key, std::string_view name, std::string_view text) {
  TVELRegistry registry;
  registry.OpenKey(key, true);
  registry.WriteString(name, text);
  registry.CloseKey();
}

std::string ReadRegistryString(std::string_view key, std::string_view name, std::string_view def) {
  TVELRegistry registry;
  // canCreate is true only so that a missing key opens without a check; since nothing is written,
  // no key comes into being and the default is returned.
  registry.OpenKey(key, true);
  return ReadRegString(registry, name, def);
}

namespace {

// A desktop string value on one line. In an Exec line "%" is doubled too, so
// no part of a path reads as a field code.
std::string DesktopString(const std::string& text, bool execLine) {
  std::string value;
  for (char c : text) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\r': value += "\\r"; break;
      case '\t': value += "\\t"; break;
      case '%': value += execLine ? "%%" : "%"; break;
      default: value += c;
    }
  }
  return value;
}

// One argument of a desktop entry's Exec line: always quoted, and inside the
// quotes ", `, $ and \ take a backslash; the string escapes above then double
// every backslash once more.
std::string DesktopExecArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // The quoting comes first and the string escapes second: a$b becomes "a\$b" in quotes and then
  // "a\\$b". In the other order the backslashes added by the quoting would not be doubled.
  return DesktopString(quoted, true);
}

// The cache tools are optional; the files are found without them by most
// desktops, only later.
void RunDesktopTool(const char* tool, const std::filesystem::path& folder) {
  const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
  if (program.isEmpty()) return;
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(program, QStringList{ToQPath(folder)});
  // The caller is held up while the tool runs: up to 5 seconds for its start and then 30 for its
  // end. Its exit code is not looked at.
  if (process.waitForStarted(5000)) process.waitForFinished(30000);
}

}  // namespace

void RegisterFileType(std::string_view extension, std::string_view typeName) {
  std::error_code ec;
  // On Linux this link leads to the file of the running process, whatever name or folder it was
  // started from.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw EVELError("Cannot find the program file to register the file type with.");
  RegisterFileType(extension, typeName, program);
}

void RegisterFileType(std::string_view extension, std::string_view typeName, const std::filesystem::path& program) {
  std::string ext(extension);
  // One leading dot is dropped. Any further dot fails the test below, so ".abc" is accepted as
  // "abc" while "a.bc" is refused.
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  const bool plain = !ext.empty() && std::all_of(ext.begin(), ext.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
  if (!plain) throw EVELError(Fmt("\"%s\" is no file extension that can be registered.", extension));
  // The lower-case form serves for the MIME type and the file names, while the glob pattern keeps
  // the spelling given.
  const std::string lowerExt = QString::fromLatin1(ext).toLower().toStdString();
  const std::string mimeType = "application/x-varlo-" + lowerExt;
  const std::string baseName = "varlo-" + lowerExt;
  const QString typeText = ToQString(typeName);

  const std::filesystem::path dataHome =
      FromQPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  if (dataHome.empty()) throw EVELError("Cannot find the user's data folder to register the file type in.");
  const std::filesystem::path mimeFolder = dataHome / "mime";
  const std::filesystem::path applicationsFolder = dataHome / "applications";
  std::error_code ec;
  // Errors from creating the folders are not examined here; a folder that could not be made shows
  // when the file is written into it.
  std::filesystem::create_directories(mimeFolder / "packages", ec);
  std::filesystem::create_directories(applicationsFolder, ec);

  // Only the type name needs escaping for XML, since the extension has been limited to letters and
  // digits above.
  const std::string mime =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" + mimeType + "\">\n"
      "    <comment>" + typeText.toHtmlEscaped().toStdString() + "</comment>\n"
      "    <glob pattern=\"*." + ext + "\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  WriteFileAtomically(mimeFolder / "packages" / (baseName + ".xml"), mime);

  // The " %f" is added after the quoted program argument. There its percent sign stays single and
  // is read as the field code for the opened file, while those within the program's path are
  // doubled.
  const std::string desktop =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=" + std::string(kAppProductName) + "\n"
      "Comment=" + DesktopString(typeText.toStdString(), false) + "\n"
      "Exec=" + DesktopExecArgument(program.string()) + " %f\n"
      "MimeType=" + mimeType + ";\n"
      "NoDisplay=true\n"
      "Terminal=false\n";
  WriteFileAtomically(applicationsFolder / (baseName + ".desktop"), desktop);

  // The tools build their caches from the files in these folders, so they run after both files are
  // in place.
  RunDesktopTool("update-mime-database", mimeFolder);
  RunDesktopTool("update-desktop-database", applicationsFolder);
}
