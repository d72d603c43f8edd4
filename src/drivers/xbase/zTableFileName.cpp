#include "drivers/xbase/zTableFileName.h"

#include <algorithm>
#include <string>

#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// The name as a message may show it: a NUL would end the message there and a
// line break would forge a log line, so control characters show as \xNN.
std::string Shown(std::string_view table) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : table) {
    if (!IsControl(c)) {
      out += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
  }
  return out;
}

}  // namespace

void CheckTableFileName(std::string_view table, std::string_view kind) {
  if (table.empty() || table == "." || table == ".." || std::any_of(table.begin(), table.end(), IsControl) ||
      table.find_first_of("/\\*?") != std::string_view::npos)
    throw EVELError(Fmt("\"%s\" is no %s table name.", Shown(table), kind));
}
