#pragma once
// INI text as the target definitions use it. Our own reader and writer because
// templates hold "%", "\" and quotes that must come through untouched.
//
// Reading: every line is trimmed; empty lines and lines starting with ";" are
// skipped; "[name]" opens a section; "key=value" splits at the first "=", both
// sides trimmed; lines before the first section are ignored. Section and key
// names match without regard to case; of two lines with the same key the first
// counts. Values are taken as written (no quote stripping, no escapes).
//
// Writing keeps every line it does not write (comments, unknown keys, order),
// updates the first of doubled keys, appends a missing key to its section and a
// missing section at the end, and writes CR LF.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TIniFile {
public:
  TIniFile() = default;

  // Reads the whole file; raises "File "<name>" does not exist." when missing.
  void LoadFromFile(const std::filesystem::path& fileName);
  void LoadFromText(std::string_view text);
  std::string SaveToText() const;
  // Atomic: a temporary file beside the target, then a rename.
  void SaveToFile(const std::filesystem::path& fileName) const;

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  bool FindValue(std::string_view section, std::string_view key, std::string& value) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // Decimal, or hexadecimal after "0x" or "$"; a text that is no number gives def.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  // An integer, 0 false and any other number true; no number gives def.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

private:
  enum class TLineKind { Other, Section, Value };
  struct TLine {
    std::string raw;      // the line as read or written, without its line break
    TLineKind kind = TLineKind::Other;
    std::string section;  // for Section lines: the name; for Value lines: the owning section
    std::string key;
    std::string value;
  };
  const TLine* FindLine(std::string_view section, std::string_view key) const;
  // Rebuilt after every change of the lines, never while reading, so that a
  // file shared between readers is never written to.
  void IndexValues();
  std::vector<TLine> lines_;
  // "SECTION\nKEY" (folded) to the first value line of that key.
  std::unordered_map<std::string, std::size_t> values_;
};
