#include "utils/zIniFile.h"

#include "utils/zFileUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"
#include "utils/zTextFiles.h"


void TIniFile::LoadFromFile(const std::filesystem::path& fileName) {
  LoadFromText(TextFileBytesToUtf8(ReadFileRange(fileName, 0, INT64_MAX - 1)));
}

void TIniFile::LoadFromText(std::string_view text) {
  lines_.clear();
  std::string current;
  bool inSection = false;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t eol = text.find('\n', pos);
    std::string_view raw = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
    if (eol == std::string_view::npos && raw.empty()) break;  // no empty line after a final break

    TLine line;
    line.raw = std::string(raw);
    std::string_view t = TrimView(raw);
    if (!t.empty() && t.front() == '[' && t.back() == ']' && t.size() >= 2) {
      line.kind = TLineKind::Section;
      current = std::string(TrimView(t.substr(1, t.size() - 2)));
      line.section = current;
      inSection = true;
    } else if (inSection && !t.empty() && t.front() != ';') {
      std::size_t eq = t.find('=');
      if (eq != std::string_view::npos) {
        line.kind = TLineKind::Value;
        line.section = current;
        line.key = std::string(TrimView(t.substr(0, eq)));
        line.value = std::string(TrimView(t.substr(eq + 1)));
      }
    }
    lines_.push_back(std::move(line));
  }
  IndexValues();
}

namespace {
std::string ValueKey(std::string_view section, std::string_view key) {
  std::string folded;
  folded.reserve(section.size() + key.size() + 1);
  for (char c : section) folded += static_cast<char>(FoldUpper(c));
  folded += '\n';
  for (char c : key) folded += static_cast<char>(FoldUpper(c));
  return folded;
}
}  // namespace

void TIniFile::IndexValues() {
  values_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == TLineKind::Value) values_.emplace(ValueKey(lines_[i].section, lines_[i].key), i);
}

std::string TIniFile::SaveToText() const {
  std::string out;
  for (const auto& line : lines_) {
    out += line.raw;
    out += "\r\n";
  }
  return out;
}

void TIniFile::SaveToFile(const std::filesystem::path& fileName) const {
  WriteFileAtomically(fileName, SaveToText());
}

const TIniFile::TLine* TIniFile::FindLine(std::string_view section, std::string_view key) const {
  const auto it = values_.find(ValueKey(section, key));
  return it == values_.end() ? nullptr : &lines_[it->second];
}

bool TIniFile::HasSection(std::string_view section) const {
  for (const auto& line : lines_)
    if (line.kind == TLineKind::Section && SameText(line.section, section)) return true;
  return false;
}

bool TIniFile::HasKey(std::string_view section, std::string_view key) const {
  return FindLine(section, key) != nullptr;
}

bool TIniFile::FindValue(std::string_view section, std::string_view key, std::string& value) const {
  const TLine* line = FindLine(section, key);
  if (!line) return false;
  value = line->value;
  return true;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  const TLine* line = FindLine(section, key);
  return line ? line->value : std::string(def);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  const TLine* line = FindLine(section, key);
  int32_t v;
  return line && TryStrToInt(line->value, v) ? v : def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  const TLine* line = FindLine(section, key);
  int32_t v;
  return line && TryStrToInt(line->value, v) ? v != 0 : def;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (const auto it = values_.find(ValueKey(section, key)); it != values_.end()) {
    TLine& existing = lines_[it->second];
    existing.value = std::string(value);
    existing.raw = existing.key + "=" + existing.value;
    return;
  }
  TLine line;
  line.kind = TLineKind::Value;
  line.section = std::string(section);
  line.key = std::string(key);
  line.value = std::string(value);
  line.raw = line.key + "=" + line.value;

  // After the last key of the first section of that name, else a new section at the end.
  std::size_t sectionAt = lines_.size();
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == TLineKind::Section && SameText(lines_[i].section, section)) {
      sectionAt = i;
      break;
    }
  if (sectionAt == lines_.size()) {
    if (!lines_.empty() && !TrimView(lines_.back().raw).empty()) lines_.push_back(TLine{});
    TLine header;
    header.kind = TLineKind::Section;
    header.section = std::string(section);
    header.raw = "[" + header.section + "]";
    lines_.push_back(std::move(header));
    line.section = lines_.back().section;
    lines_.push_back(std::move(line));
    IndexValues();
    return;
  }
  line.section = lines_[sectionAt].section;
  std::size_t insertAt = sectionAt + 1;
  for (std::size_t i = sectionAt + 1; i < lines_.size() && lines_[i].kind != TLineKind::Section; ++i)
    if (!TrimView(lines_[i].raw).empty()) insertAt = i + 1;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
  IndexValues();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> TIniFile::SectionNames() const {
  std::vector<std::string> names;
  for (const auto& line : lines_) {
    if (line.kind != TLineKind::Section) continue;
    bool seen = false;
    for (const auto& n : names) seen = seen || SameText(n, line.section);
    if (!seen) names.push_back(line.section);
  }
  return names;
}

std::vector<std::string> TIniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  for (const auto& line : lines_) {
    if (line.kind != TLineKind::Value || !SameText(line.section, section)) continue;
    bool seen = false;
    for (const auto& n : names) seen = seen || SameText(n, line.key);
    if (!seen) names.push_back(line.key);
  }
  return names;
}
