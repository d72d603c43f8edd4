/*
 * Converts text between UTF-8 and the other encodings the program meets: UTF-16, Windows-1252 and
 * the project file's form with numeric character references. DecodeUtf8 and AppendUtf8 are the
 * core. The walks over UTF-8 step with the decoder, which reports a malformed sequence as length
 * 0, and each caller then decides what a single such byte becomes before moving on by one.
 * AsciiRunEnd lets the longer walks skip or copy plain stretches whole. No state is kept between
 * calls, and functions that return a string_view point into the caller's text, which must outlive
 * the result.
 */
#include "utils/zEncoding.h"

#include <cstdint>
#include <cstring>

namespace {

// Code points of bytes 0x80..0x9F; the rest of the range equals Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsMarkupChar(char32_t cp) { return cp == '<' || cp == '>' || cp == '&' || cp == '"' || cp == '\''; }

// Expects the bytes after the BOM. An odd byte at the end forms no unit and is dropped.
void AppendUtf16(std::string& out, std::string_view bytes, bool bigEndian) {
  auto unit = [&](std::size_t k) -> char32_t {
    const auto hi = static_cast<unsigned char>(bytes[bigEndian ? k : k + 1]);
    const auto lo = static_cast<unsigned char>(bytes[bigEndian ? k + 1 : k]);
    return (char32_t(hi) << 8) | lo;
  };
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    char32_t cp = unit(i);
    i += 2;
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < bytes.size()) {
      const char32_t low = unit(i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half of a pair carries ten bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600. When the second unit is no low surrogate it is not consumed, so
        // the next round reads it as a character of its own.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // A lone surrogate has no UTF-8 form.
    if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
    AppendUtf8(out, cp);
  }
}

}  // namespace

// ---- UTF-8 -------------------------------------------------------------------

void AppendUtf8(std::string& out, char32_t cp) {
  // The value is not checked here, so callers replace surrogates and keep within U+10FFFF
  // beforehand. U+20AC takes the three-byte branch and becomes E2 82 AC.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t AsciiRunEnd(std::string_view text, std::size_t i) {
  // Tests eight bytes at once: a non-ASCII byte has its top bit set, whatever the machine's byte
  // order. memcpy allows the read at any alignment. On a hit the byte loop below finds the exact
  // position.
  while (i + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if (word & 0x8080808080808080ULL) break;
    i += 8;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

// cp may hold a partial value when the result is 0, so callers use it only after checking the
// length.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  if (i >= text.size()) return 0;
  unsigned char c = b(i);
  std::size_t len;
  if (c < 0x80) { cp = c; return 1; }
  // Lead bytes C0 and C1 could only start overlong forms, and F5 and up only values beyond
  // U+10FFFF, so both fall through to 0 along with stray continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
  else return 0;
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if (!IsContinuation(b(i + k))) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Catches what the lead byte alone does not rule out: E0 80 80 is an overlong zero, ED A0 80 is
  // the surrogate U+D800, and F4 90 80 80 would be 0x110000.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

std::size_t NextChar(std::string_view text, std::size_t i, char32_t& cp) {
  const std::size_t len = DecodeUtf8(text, i, cp);
  if (len != 0) return len;
  // ASCII always decodes, so the byte here is 0x80 or above and lands in U+DC80..U+DCFF; FF
  // becomes U+DCFF. DecodeUtf8 rejects surrogates, so the mark cannot collide with decoded text.
  // At i == size the decoder also answers 0, hence the precondition that i lies inside the text.
  cp = 0xDC00 + static_cast<unsigned char>(text[i]);
  return 1;
}

void AppendChar(std::string& out, char32_t cp) {
  if (cp >= 0xDC80 && cp <= 0xDCFF) out += static_cast<char>(cp - 0xDC00);
  else AppendUtf8(out, cp);
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    i = AsciiRunEnd(text, i);
    if (i >= text.size()) break;
    char32_t cp;
    std::size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t run = AsciiRunEnd(text, i);
    count += run - i;
    i = run;
    if (i >= text.size()) break;
    char32_t cp;
    const std::size_t len = DecodeUtf8(text, i, cp);
    i += len == 0 ? 1 : len;
    ++count;
  }
  return count;
}

std::size_t Utf8CharStart(std::string_view text, std::size_t i) {
  if (i >= text.size()) return i;
  // At most three continuation bytes lead back to a start byte; anything else
  // is a malformed byte that stands for itself.
  std::size_t start = i;
  // Stops at the first byte that is no continuation, or after three steps, the most a four-byte
  // sequence needs.
  for (int back = 0; back < 3 && start > 0 && IsContinuation(static_cast<unsigned char>(text[start])); ++back)
    --start;
  char32_t cp;
  const std::size_t len = DecodeUtf8(text, start, cp);
  // The sequence found must reach past i to own it. In 61 C3 A9 with i = 2, start is 1 and 1 + 2 >
  // 2, so the answer is 1. In 61 A9 with i = 1, the letter at 0 ends before i, so the stray byte
  // answers for itself.
  return len != 0 && start + len > i ? start : i;
}

std::string_view Utf8HeadChars(std::string_view text, std::size_t maxChars) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < maxChars && i < text.size(); ++n) {
    char32_t cp;
    const std::size_t len = DecodeUtf8(text, i, cp);
    i += len == 0 ? 1 : len;
  }
  return text.substr(0, i);
}

std::string_view Utf8HeadBytes(std::string_view text, std::size_t maxBytes) {
  if (maxBytes >= text.size()) return text;
  // text[maxBytes] is the first byte to leave out; if it lies inside a character, the cut moves
  // back to that character's start. Cutting 61 C3 A9 at 2 bytes leaves only 61.
  return text.substr(0, Utf8CharStart(text, maxBytes));
}

std::string_view Utf8TailChars(std::string_view text, std::size_t maxChars) {
  const std::size_t count = Utf8Length(text);
  // Also keeps the unsigned subtraction below from wrapping.
  if (count <= maxChars) return text;
  return text.substr(Utf8HeadChars(text, count - maxChars).size());
}

std::string Utf8PadRight(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t count = Utf8Length(text);
  if (count < width) out.append(width - count, ' ');
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: a UTF-8 byte yields at most one unit, and a four-byte sequence yields
  // two.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {
      cp = 0xFFFD;
      ++i;
    } else {
      i += len;
    }
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper ten bits give
      // D83D and lower ten DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(const char16_t* units, std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char32_t cp = units[i];
    // The bound on i + 1 comes first, so a high surrogate in the last unit counts as lone and
    // nothing past the buffer is read.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

// ---- Windows-1252 ------------------------------------------------------------

char32_t Cp1252ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
  return byte;
}

int UnicodeToCp1252(char32_t cp) {
  // Code points 0x80..0x9F are left to the table search, because their bytes mostly mean something
  // else: U+0081 is found at its own place, while U+0080 is not in the table and gives -1. U+20AC
  // matches index 0 and gives 0x80.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

std::string Cp1252ToUtf8(std::string_view text) {
  if (IsAsciiText(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t run = AsciiRunEnd(text, i);
    out.append(text, i, run - i);
    i = run;
    if (i < text.size()) AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(text[i++])));
  }
  return out;
}

// ---- The project file's form --------------------------------------------------

std::string ProjectTextToFileBytes(std::string_view text) {
  if (IsAsciiText(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t run = AsciiRunEnd(text, i);
    out.append(text, i, run - i);
    i = run;
    if (i >= text.size()) break;
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {
      out += text[i++];
      continue;
    }
    i += len;
    const int byte = UnicodeToCp1252(cp);
    if (byte >= 0) {
      out += static_cast<char>(byte);
    } else {
      out += "&#";
      out += std::to_string(static_cast<std::uint32_t>(cp));
      out += ';';
    }
  }
  return out;
}

std::size_t DecodeCharReference(std::string_view text, std::size_t i, char32_t& cp) {
  // The shortest reference, "&#1;", has four characters; this test also keeps the read of text[k]
  // below in range.
  if (i + 3 >= text.size() || text[i] != '&' || text[i + 1] != '#') return 0;
  std::size_t k = i + 2;
  const bool hex = text[k] == 'x' || text[k] == 'X';
  if (hex) ++k;
  const std::size_t digitsStart = k;
  std::uint32_t value = 0;
  // Eight digits fit 32 bits in either base, at most 99999999 or FFFFFFFF, so value cannot
  // overflow. With a ninth digit the test for ';' below fails and the text is no reference.
  while (k < text.size() && k - digitsStart < 8) {
    const char c = text[k];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    ++k;
  }
  if (k == digitsStart || k >= text.size() || text[k] != ';') return 0;
  // Refuses numbers that are no usable character, so cp is set only to something AppendUtf8 can
  // encode properly.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  cp = value;
  return k + 1 - i;
}

std::string FileBytesToProjectText(std::string file) {
  const std::string_view bytes(file);
  if (IsAsciiText(bytes) && bytes.find("&#") == std::string_view::npos) return std::move(file);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) {
      AppendUtf8(out, Cp1252ToUnicode(c));
      ++i;
      continue;
    }
    if (c == '&') {
      char32_t cp = 0;
      const std::size_t len = DecodeCharReference(bytes, i, cp);
      // Decoding "&#60;" here would put a bare '<' into the text, which the element reader would
      // take for markup. An ampersand not consumed here falls through and is copied as it stands;
      // the copy starts its search at i + 1, so the loop always advances.
      if (len != 0 && !IsMarkupChar(cp)) {
        AppendUtf8(out, cp);
        i += len;
        continue;
      }
    }
    // Up to the next byte that may need work.
    std::size_t end = i + 1;
    while (end < bytes.size() && bytes[end] != '&' && static_cast<unsigned char>(bytes[end]) < 0x80) ++end;
    out.append(bytes, i, end - i);
    i = end;
  }
  return out;
}

// ---- Text files from outside ---------------------------------------------------

std::string TextFileBytesToUtf8(std::string bytes) {
  const std::string_view view(bytes);
  // The BOM tests must precede the validity test: EF BB BF is itself valid UTF-8 and would stay in
  // the text, while FF and FE never occur in UTF-8 and would send the file to Windows-1252.
  if (view.starts_with("\xEF\xBB\xBF")) return bytes.erase(0, 3);
  if (view.starts_with("\xFF\xFE") || view.starts_with("\xFE\xFF")) {
    std::string out;
    out.reserve(bytes.size());
    AppendUtf16(out, view.substr(2), view[0] == '\xFE');
    return out;
  }
  // Most files are plain ASCII, which every one of these reads alike.
  if (IsValidUtf8(view)) return bytes;
  // Comes last because every byte has a Windows-1252 meaning, so this reading cannot fail and
  // would hide the others.
  return Cp1252ToUtf8(view);
}

// ---- Paths ---------------------------------------------------------------------

std::filesystem::path ToSystemPath(std::string_view engineName) { return std::filesystem::path(engineName); }

std::string FromSystemPath(const std::filesystem::path& path) { return path.native(); }

std::string PathForMessage(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  if (IsValidUtf8(bytes)) return bytes;
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(bytes, i, cp);
    if (len == 0) {
      AppendUtf8(out, 0xFFFD);
      ++i;
    } else {
      out.append(bytes, i, len);
      i += len;
    }
  }
  return out;
}
