#include "utils/zFormat.h"

#include "utils/zEncoding.h"
#include "utils/zError.h"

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
    char spec = format[i + 1];
    if (spec == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (spec == 's' || spec == 'd' || spec == 'u') {
      // A missing argument is a programming error; never read past the list.
      if (next == args.end()) throw EVELError("Format error: too few arguments");
      out += next->Text();
      ++next;
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

EVELListIndexError::EVELListIndexError(long long index)
    : EVELError("List index out of bounds (" + std::to_string(index) + ").") {}

TFmtArg::TFmtArg(const std::filesystem::path& path) : text_(PathForMessage(path)), isNumber_(false) {}
