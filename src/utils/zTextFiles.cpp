#include "utils/zTextFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "utils/zDateUtils.h"
#include "utils/zFileUtils.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

constexpr std::string_view kFileLineBreak = "\r\n";

std::string SystemErrorText(int err) { return std::error_code(err, std::generic_category()).message(); }

std::ofstream OpenForWriting(const std::filesystem::path& fileName, std::ios::openmode mode) {
  std::ofstream out(fileName, std::ios::binary | std::ios::out | mode);
  if (!out) throw EVELError(Fmt("Cannot open file \"%s\". %s", fileName, SystemErrorText(errno)));
  return out;
}

void FinishWriting(std::ofstream& out, const std::filesystem::path& fileName) {
  out.flush();
  if (!out) throw EVELError(Fmt("Cannot write to file \"%s\". %s", fileName, SystemErrorText(errno)));
}

}  // namespace

void AppendTextToFile(const std::filesystem::path& fileName, std::string_view text) {
  std::ofstream out = OpenForWriting(fileName, std::ios::app);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  FinishWriting(out, fileName);
}

void AppendLinesToFile(const std::filesystem::path& fileName, std::string_view text) {
  AppendListToFile(fileName, SplitLines(text));
}

void AppendListToFile(const std::filesystem::path& fileName, const TStringList& lines) {
  std::string block;
  for (const auto& line : lines) {
    block += line;
    block += kFileLineBreak;
  }
  AppendTextToFile(fileName, block);
}

void AppendLogLine(const std::filesystem::path& fileName, std::string_view text) {
  TStringList lines;
  std::error_code ec;
  if (std::filesystem::is_regular_file(fileName, ec)) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EVELError(Fmt("Cannot open file \"%s\". %s", fileName, SystemErrorText(errno)));
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lines = SplitLines(content);
  }
  lines.push_back(FormatDateTimeText(NowLocal()) + " " + std::string(text));
  std::string content;
  for (const auto& line : lines) {
    content += line;
    content += kFileLineBreak;
  }
  // Rewritten whole, so a full disk leaves the old log rather than a cut one.
  WriteFileAtomically(fileName, content);
}

std::string ReadFileRange(const std::filesystem::path& fileName, int64_t first, int64_t last) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec))
    throw EVELError(Fmt("File \"%s\" does not exist.", fileName));
  if (last < first) return std::string();
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EVELError(Fmt("File \"%s\" does not exist.", fileName));
  if (first < 0) first = 0;
  in.seekg(0, std::ios::end);
  int64_t size = static_cast<int64_t>(in.tellg());
  if (first >= size) return std::string();
  int64_t end = last + 1 < size ? last + 1 : size;
  std::string out(static_cast<std::size_t>(end - first), '\0');
  in.seekg(first);
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  out.resize(static_cast<std::size_t>(in.gcount()));
  return out;
}

int64_t FindTextInFile(const std::filesystem::path& fileName, std::string_view text, int64_t start) {
  if (text.empty()) return -1;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return -1;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return -1;
  if (start < 0) start = 0;
  in.seekg(start);
  if (!in) return -1;

  constexpr std::size_t kBlock = 2048;
  // window holds the tail of the previous blocks (text.size() - 1 bytes at
  // most) followed by the new block, so a match across a block edge is seen.
  std::string window;
  int64_t windowStart = start;
  std::array<char, kBlock> block{};
  for (;;) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize got = in.gcount();
    if (got <= 0) return -1;
    window.append(block.data(), static_cast<std::size_t>(got));
    const std::size_t p = window.find(text);
    if (p != std::string::npos) return windowStart + static_cast<int64_t>(p);
    const std::size_t keep = std::min(window.size(), text.size() - 1);
    windowStart += static_cast<int64_t>(window.size() - keep);
    window.erase(0, window.size() - keep);
  }
}
