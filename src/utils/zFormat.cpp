/*
 * Builds message and SQL texts by walking a printf-like format once from left to right, taking
 * typed arguments in step with it. Arguments are already text when FormatArgs runs: numbers are
 * converted and identifiers quoted as each TFmtArg is built, while literals for "%Q" are quoted
 * during the walk. Text given to "%I", an identifier given to "%Q" or a missing argument raises
 * EVELError; surplus arguments are ignored.
 */
#include "utils/zFormat.h"

#include "utils/zEncoding.h"
#include "utils/zError.h"

namespace {

// Bytes from 0x80 up pass at any position, so UTF-8 letters count as plain; digits and "$" pass
// only after the first place.
bool IsPlainNameChar(char c, bool first) {
  const auto b = static_cast<unsigned char>(c);
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || b >= 0x80) return true;
  return !first && ((c >= '0' && c <= '9') || c == '$');
}

}  // namespace

std::string QuoteSQLString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

std::string QuoteSQLName(std::string_view name, std::string_view begin, std::string_view end) {
  if (begin.empty() || end.empty()) {
    bool plain = !name.empty();
    for (std::size_t i = 0; i < name.size() && plain; ++i) plain = IsPlainNameChar(name[i], i == 0);
    if (!plain) throw EVELError("The name \"" + std::string(name) + "\" cannot be written in SQL without delimiters.");
    return std::string(name);
  }
  std::string out(begin);
  for (std::size_t i = 0; i < name.size();) {
    // The whole end delimiter is matched, not single characters; near the tail compare sees a
    // shorter piece, which cannot match. With "]" as the end, a]b is written as a]]b inside the
    // delimiters.
    if (name.compare(i, end.size(), end) == 0) {
      out += end;
      out += end;
      i += end.size();
    } else {
      out += name[i++];
    }
  }
  out += end;
  return out;
}

std::string TSQLIdentifier::Quoted() const {
  std::string out;
  for (const std::string& part : Parts) {
    if (!out.empty()) out += '.';
    out += QuoteSQLName(part, Begin, End);
  }
  return out;
}

std::string FormatArgs(std::string_view format, std::initializer_list<TFmtArg> args) {
  std::string out;
  out.reserve(format.size() + 32);
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    // "%0Nd": a number padded with zeros to N digits (dates in labels).
    std::size_t width = 0, at = i + 1;
    if (format[at] == '0') {
      while (++at < format.size() && format[at] >= '0' && format[at] <= '9') width = width * 10 + (format[at] - '0');
      // Not a padded number after all, as in "%05x": the "%" goes out as it stands and the walk
      // resumes at the "0".
      if (at >= format.size() || (format[at] != 'd' && format[at] != 'u')) {
        out += c;
        continue;
      }
    }
    char spec = format[at];
    // Example: -42 under "%05d" leaves the digits 42 and 4 places, giving -0042. A longer number
    // is not cut, and "%0d" has width 0, so it takes the unpadded branch below.
    if (width > 0) {
      if (next == args.end()) throw EVELError("Format error: too few arguments");
      std::string digits = next->Text();
      const bool negative = !digits.empty() && digits[0] == '-';
      if (negative) digits.erase(0, 1);
      // As printf counts it: the sign takes one of the places.
      const std::size_t places = negative && width > 0 ? width - 1 : width;
      if (digits.size() < places) digits.insert(0, places - digits.size(), '0');
      out += (negative ? "-" : "") + digits;
      ++next;
      i = at;
      continue;
    }
    if (spec == '%') {
      out += '%';
      i = at;
      continue;
    }
    if (spec == 's' || spec == 'd' || spec == 'u' || spec == 'Q' || spec == 'I') {
      // A missing argument is a programming error; never read past the list.
      if (next == args.end()) throw EVELError("Format error: too few arguments");
      const bool identifier = next->Kind() == TFmtArg::TKind::Identifier;
      if (spec == 'I' && !identifier) throw EVELError("Format error: %I needs an SQL identifier");
      if (spec == 'Q' && identifier) throw EVELError("Format error: %Q needs a text, not an identifier");
      // An identifier was quoted when its argument was built, so it goes in unchanged here.
      out += spec == 'Q' ? QuoteSQLString(next->Text()) : next->Text();
      ++next;
      i = at;
      continue;
    }
    out += c;
  }
  return out;
}

EVELListIndexError::EVELListIndexError(long long index)
    : EVELError("List index out of bounds (" + std::to_string(index) + ").") {}

TFmtArg::TFmtArg(const std::filesystem::path& path) : text_(PathForMessage(path)) {}
