#include "utils/zStringUtils.h"

#include <fstream>
#include <system_error>

#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

std::size_t FindTextFrom(std::string_view search, std::string_view text, long long start) {
  if (search.empty()) return 0;
  std::size_t from = start <= 1 ? 0 : static_cast<std::size_t>(start - 1);
  if (from >= text.size() || search.size() > text.size() - from) return 0;
  const unsigned char first = FoldUpper(search[0]);
  const std::size_t lastStart = text.size() - search.size();
  for (std::size_t i = from; i <= lastStart; ++i) {
    if (FoldUpper(text[i]) != first) continue;
    std::size_t k = 1;
    while (k < search.size() && FoldUpper(text[i + k]) == FoldUpper(search[k])) ++k;
    if (k == search.size()) return i + 1;
  }
  return 0;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return prefix.size() <= text.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsWithText(std::string_view text, std::string_view suffix) {
  return suffix.size() <= text.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

namespace {
bool IsBlankOrBreak(char c) { return c == ' ' || c == '\r' || c == '\n'; }
}  // namespace

std::string TrimTrailingBlanksAndBreaks(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && IsBlankOrBreak(text[n - 1])) --n;
  return std::string(text.substr(0, n));
}

std::string TrimLeadingBlanksAndBreaks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlankOrBreak(text[i])) ++i;
  return std::string(text.substr(i));
}

std::string TrimBlanksAndBreaks(std::string_view text) {
  return TrimLeadingBlanksAndBreaks(TrimTrailingBlanksAndBreaks(text));
}

std::string ReadFileRange(const std::string& fileName, int64_t first, int64_t last) {
  std::error_code ec;
  auto path = ToSystemPath(fileName);
  if (!std::filesystem::is_regular_file(path, ec))
    throw EVELError(Fmt("File \"%s\" does not exist.", fileName));
  if (last < first) return std::string();
  std::ifstream in(path, std::ios::binary);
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
