#pragma once
// The program's settings store, keeping the key paths of the Windows registry
// ("SOFTWARE\Crovane\Varlo for Zavuradir V10\Forms" ...) in one INI file of
// the user's: $XDG_CONFIG_HOME/Crovane/Varlo for Zavuradir.ini (by default
// ~/.config/...). VARLO_SETTINGS_FILE or SetSettingsFileName puts it elsewhere.
// Texts are engine text; file and folder values go through ReadRegPath and
// WriteRegPath, which keep every character of the path.
//
// Key paths are absolute and separated by "\" ("/" is read the same way);
// every key has one spelling, since look-ups are exact. A value name may hold
// any character: "/" and "\" in it are escaped so they never open a group.
// The file holds text only: integers and Booleans are written as decimal
// text (Booleans 1 and 0), and reading a text that is no integer as one
// raises EVELError, as a value of the wrong type does in the registry.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

class QSettings;
class QString;

std::filesystem::path GetSettingsFileName();
// An empty name returns to the default (or VARLO_SETTINGS_FILE).
void SetSettingsFileName(const std::filesystem::path& fileName);

class TVELRegistry {
public:
  TVELRegistry();
  ~TVELRegistry();
  TVELRegistry(const TVELRegistry&) = delete;
  TVELRegistry& operator=(const TVELRegistry&) = delete;

  // Opens a key for the value operations below. Without canCreate a missing
  // key gives false; with it the key comes into being with its first value.
  bool OpenKey(std::string_view key, bool canCreate);
  // Writes what was changed; raises EVELError when the file cannot be written.
  void CloseKey();
  std::string CurrentKey() const { return currentKey_; }
  bool KeyExists(std::string_view key) const;

  bool ValueExists(std::string_view name) const;
  TStringList GetValueNames() const;
  // Missing values raise "Failed to get data for '<name>'".
  std::string ReadString(std::string_view name) const;
  int32_t ReadInteger(std::string_view name) const;
  bool ReadBool(std::string_view name) const;
  void WriteString(std::string_view name, std::string_view value);
  void WriteInteger(std::string_view name, int32_t value);
  void WriteBool(std::string_view name, bool value);
  bool DeleteValue(std::string_view name);
  // A file or folder value, read and written with all its characters.
  bool ReadPath(std::string_view name, std::filesystem::path& path) const;
  void WritePath(std::string_view name, const std::filesystem::path& path);

private:
  void RequireOpenKey() const;
  void StoreValue(std::string_view name, const QString& value);
  std::unique_ptr<QSettings> settings_;
  std::string currentKey_;
  bool keyOpen_ = false;
};

// The value, or the default when the open key has no such value.
std::string ReadRegString(const TVELRegistry& registry, std::string_view name, std::string_view def);
bool ReadRegBool(const TVELRegistry& registry, std::string_view name, bool def);
int32_t ReadRegInteger(const TVELRegistry& registry, std::string_view name, int32_t def);
// A file or folder value: "\" separators of older values are read as "/".
std::filesystem::path ReadRegPath(const TVELRegistry& registry, std::string_view name,
                                  const std::filesystem::path& def);
void WriteRegPath(TVELRegistry& registry, std::string_view name, const std::filesystem::path& path);

// One value under the user's root, the key created when missing.
void WriteRegistryString(std::string_view key, std::string_view name, std::string_view text);
std::string ReadRegistryString(std::string_view key, std::string_view name, std::string_view def);

// Registers the project file type with the desktop for the user: a MIME
// package (glob "*" + extension, comment typeName) and a desktop entry that
// opens such files with the program, both under $XDG_DATA_HOME (by default
// ~/.local/share) and written atomically; then the desktop's caches are
// renewed when their tools are installed. The extension is letters and
// digits after an optional "."; anything else raises EVELError, as does a
// file that cannot be written.
void RegisterFileType(std::string_view extension, std::string_view typeName);
// The same for another program file than the running one.
void RegisterFileType(std::string_view extension, std::string_view typeName, const std::filesystem::path& program);
