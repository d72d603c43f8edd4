/*
 * Turns the name of a definition file into the path to read or write, and marks and checks the
 * text of such files. A name must pass as bare before it is joined to a folder; reads then try the
 * user's folder before the shared one, while edits go to the user's folder, made on demand. This
 * code caches nothing, so the disk is searched at each lookup. The functions for the marks split
 * and trim lines in one way, so a mark is recognised alike when written and when checked.
 */
#include "targets/zDefinitionFiles.h"

#include <algorithm>
#include <filesystem>
#include <vector>
#include <system_error>

#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zStringUtils.h"
#include "utils/zEncoding.h"
#include "utils/zFileUtils.h"

namespace fs = std::filesystem;

fs::path GetDefinitionsFolder() { return GetDataFolder("definitions"); }

bool IsBareDefinitionName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (char ch : name) {
    // The cast keeps bytes of 0x80 and above, as in UTF-8 names, from turning negative where char
    // is signed and failing the test against 0x20.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

fs::path GetUserDefinitionsFolder() {
  const fs::path data = AppContext().AppDataFolder;
  std::error_code ec;
  // Only the data folder has to exist; its "definitions" subfolder may still be missing, and
  // lookups then find nothing there. With an error_code, a folder that cannot be examined counts
  // as missing instead of raising.
  if (data.empty() || !fs::is_directory(data, ec)) return {};
  return WithTrailingSlash(data / "definitions");
}

namespace {

// The file of the name in the folder: the exact name, else the first of the
// names that match without regard to case; empty when there is none.
fs::path FindInFolder(const fs::path& folder, std::string_view fileName) {
  const fs::path exact = folder / ToSystemPath(fileName);
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) return exact;

  // Files come from Windows installations in whatever letter case; the fold is
  // the program's own, so the match does not depend on the locale.
  // A name without an engine-text form cannot be the one asked for.
  std::string best;
  // A folder that is missing or cannot be opened sets ec, and the result is then an empty path,
  // not an exception.
  fs::directory_iterator it(folder, ec);
  if (!ec) {
    for (const fs::directory_entry& entry : it) {
      const std::string name = FromSystemPath(entry.path().filename());
      if (!SameText(name, fileName) || !entry.is_regular_file(ec)) continue;
      // A directory is listed in no set order, so the smallest name in byte order wins: "BASE.def"
      // asked for beside "Base.def" and "base.def" gives "Base.def".
      if (best.empty() || name < best) best = name;  // stable choice among case twins
    }
  }
  return best.empty() ? fs::path() : folder / ToSystemPath(best);
}

}  // namespace

fs::path DefinitionsFolderFile(std::string_view fileName) {
  if (!IsBareDefinitionName(fileName)) return {};
  if (const fs::path user = GetUserDefinitionsFolder(); !user.empty())
    if (fs::path found = FindInFolder(user, fileName); !found.empty()) return found;
  const fs::path folder = GetDefinitionsFolder();
  fs::path found = FindInFolder(folder, fileName);
  // The path does not prove that the file exists: without a match it is the name as asked for.
  return found.empty() ? folder / ToSystemPath(fileName) : found;
}

fs::path UserDefinitionsFolderFile(std::string_view fileName) {
  if (!IsBareDefinitionName(fileName)) return {};
  const fs::path user = GetUserDefinitionsFolder();
  if (user.empty()) return DefinitionsFolderFile(fileName);
  std::error_code ec;
  if (!fs::is_directory(user, ec)) {
    fs::create_directories(user, ec);
    if (ec) throw EVELError(Fmt("Cannot create folder \"%s\". %s", PathForMessage(user), ec.message()));
  }
  // The user's copy keeps the letter case it was first written in.
  fs::path found = FindInFolder(user, fileName);
  return found.empty() ? user / ToSystemPath(fileName) : found;
}

fs::path UserDefinitionFilePath(std::string_view id, std::string_view ext) {
  // The id is tested by itself and the joined name again further down: "a." passes here, but with
  // ".def" it becomes "a..def" and gives an empty path.
  if (!IsBareDefinitionName(id)) return {};
  return UserDefinitionsFolderFile(std::string(id) + std::string(ext));
}

fs::path DefinitionFilePath(std::string_view id, std::string_view ext) {
  if (!IsBareDefinitionName(id)) return {};
  return DefinitionsFolderFile(std::string(id) + std::string(ext));
}

namespace {

std::string_view TrimmedLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// The views point into the text, which must outlive them. A line break at the very end opens no
// further line, and a CR stays on its line.
std::vector<std::string_view> TextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

}  // namespace

bool DeclaresWholeFile(std::string_view text) {
  for (std::string_view line : TextLines(text))
    if (TrimmedLine(line) == kWholeFileDeclaration) return true;
  return false;
}

bool EndsAsDeclared(std::string_view text) {
  bool declared = false;
  std::string_view last;
  for (std::string_view line : TextLines(text)) {
    line = TrimmedLine(line);
    if (line == kWholeFileDeclaration) declared = true;
    if (!line.empty()) last = line;
  }
  return !declared || last == kEndOfFileLine;
}

std::string CutShortReason() {
  return Fmt("it was cut short: its last line \"%s\" is missing.", kEndOfFileLine);
}

// The lines "a", "b" and a blank one with headerLines 1 become "a", the declaration, "b", the end
// line. A second run changes nothing: the declaration stays where it is and the end line is
// dropped and written anew.
std::string WithDefinitionFileMarks(std::string_view text, std::size_t headerLines) {
  std::vector<std::string_view> lines = TextLines(text);
  // One CR LF anywhere makes the whole result CR LF, so mixed breaks come out uniform.
  const std::string_view lineBreak = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  std::vector<std::string_view> kept;
  bool declared = false;
  for (std::string_view line : lines) {
    const std::string_view trimmed = TrimmedLine(line);
    if (trimmed == kEndOfFileLine) continue;
    if (trimmed == kWholeFileDeclaration) declared = true;
    if (line.ends_with('\r')) line.remove_suffix(1);
    kept.push_back(line);
  }
  while (!kept.empty() && TrimmedLine(kept.back()).empty()) kept.pop_back();
  if (!declared) kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(std::min(headerLines, kept.size())),
                             kWholeFileDeclaration);
  std::string result;
  for (std::string_view line : kept) {
    result += line;
    result += lineBreak;
  }
  result += kEndOfFileLine;
  result += lineBreak;
  return result;
}

std::string DefinitionFileLineBreak(const fs::path& fileName) {
  std::string head;
  try {
    head = ReadFileHead(fileName, 4096);
  } catch (const std::exception&) {
    return "\r\n";
  }
  const std::size_t end = head.find('\n');
  // Only the head is searched, so a first line longer than that also gives CR LF.
  if (end == std::string::npos) return "\r\n";
  return end > 0 && head[end - 1] == '\r' ? "\r\n" : "\n";
}

std::string WithLineBreaks(std::string_view text, std::string_view lineBreak) {
  std::string result;
  result.reserve(text.size());
  for (std::string_view line : TextLines(text)) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    result += line;
    // The last line gets a break too; the resize below takes it off again when the text did not
    // end in LF.
    result += lineBreak;
  }
  // A text without a line break at its end keeps it so.
  if (!text.empty() && text.back() != '\n') result.resize(result.size() - lineBreak.size());
  return result;
}
