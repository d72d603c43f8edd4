#include "utils/zNumberText.h"

#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

// Parses into a 64-bit magnitude with the given limits; hexadecimal values may
// use the full unsigned width and wrap into the signed type, as the platform's
// conversion does ("$FFFFFFFF" is -1 in 32 bits).
bool ParseInteger(std::string_view text, int bits, int64_t& value) {
  if (text.empty()) return false;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    ++i;
  }
  if (i >= text.size()) return false;
  if (text[i] == '$' || ((text[i] == '0') && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X'))) {
    i += text[i] == '$' ? 1 : 2;
    if (i >= text.size()) return false;
    uint64_t acc = 0;
    int digits = 0;
    for (; i < text.size(); ++i) {
      char c = text[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      if (acc == 0 && d == 0) continue;  // leading zeros do not count against the width
      if (++digits > bits / 4) return false;
      acc = (acc << 4) | static_cast<uint64_t>(d);
    }
    int64_t v;
    if (bits == 32) v = static_cast<int32_t>(static_cast<uint32_t>(acc));
    else v = static_cast<int64_t>(acc);
    value = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(v)) : v;
    return true;
  }
  const uint64_t limit = bits == 32 ? (negative ? 2147483648ULL : 2147483647ULL)
                                    : (negative ? 9223372036854775808ULL : 9223372036854775807ULL);
  uint64_t acc = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    acc = acc * 10 + static_cast<uint64_t>(c - '0');
    if (acc > limit) return false;
  }
  value = negative ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
  return true;
}

}  // namespace

bool TryStrToInt(std::string_view text, int32_t& value) {
  int64_t v;
  if (!ParseInteger(text, 32, v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(std::string_view text) {
  int32_t v;
  if (!TryStrToInt(text, v)) throw EVELConvertError(Fmt("'%s' is not a valid integer value", text));
  return v;
}

int32_t StrToIntDef(std::string_view text, int32_t def) {
  int32_t v;
  return TryStrToInt(text, v) ? v : def;
}

bool TryStrToInt64(std::string_view text, int64_t& value) { return ParseInteger(text, 64, value); }

int64_t StrToInt64(std::string_view text) {
  int64_t v;
  if (!TryStrToInt64(text, v)) throw EVELConvertError(Fmt("'%s' is not a valid integer value", text));
  return v;
}

std::string IntToStr(long long value) { return std::to_string(value); }

bool ReadWrittenInt(std::string_view text, std::size_t& at, int32_t& value) {
  std::size_t i = at;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  const std::size_t first = i;
  int64_t number = 0;
  while (i < text.size() && i - first < 11 && text[i] >= '0' && text[i] <= '9') number = number * 10 + (text[i++] - '0');
  const std::size_t digits = i - first;
  if (digits == 0 || digits > 10 || (digits > 1 && text[first] == '0') || (negative && number == 0)) return false;
  if (number > (negative ? 2147483648LL : 2147483647LL)) return false;
  value = static_cast<int32_t>(negative ? -number : number);
  at = i;
  return true;
}
