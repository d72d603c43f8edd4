#include "drivers/xbase/zFileCodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

struct TCodePageName {
  int Number;
  const char* Iconv;
};

// The code pages xBase and Paradox files name, by glibc's iconv names.
constexpr TCodePageName kFileCodePages[] = {
    {437, "CP437"},   {737, "CP737"},   {850, "CP850"},   {852, "CP852"},   {857, "CP857"},
    {860, "CP860"},   {861, "CP861"},   {863, "CP863"},   {865, "CP865"},   {866, "CP866"},
    {874, "CP874"},   {932, "CP932"},   {936, "CP936"},   {949, "CP949"},   {950, "CP950"},
    {1250, "CP1250"}, {1251, "CP1251"}, {1252, nullptr},  {1253, "CP1253"}, {1254, "CP1254"},
    {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"}, {10000, "MAC"},   {10007, "MAC-CYRILLIC"},
    {10029, "MAC-CENTRALEUROPE"},
};

const TCodePageName* FindFileCodePage(int number) {
  for (const TCodePageName& entry : kFileCodePages)
    if (entry.Number == number) return &entry;
  return nullptr;
}

// One conversion direction, closed on every way out.
class TCodePageIconv {
public:
  TCodePageIconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw EVELError(Fmt("The conversion from %s to %s is missing on this system.", from, to));
  }
  ~TCodePageIconv() { iconv_close(cd_); }
  TCodePageIconv(const TCodePageIconv&) = delete;
  TCodePageIconv& operator=(const TCodePageIconv&) = delete;

  // Converts the whole input from the initial state, flushing what the
  // converter holds back; false when a character has no exact counterpart.
  bool Whole(std::string_view input, std::string& out) { return Convert(input, out, true); }

  // Converts bytes that may hold sequences the code page does not define:
  // each such byte becomes U+FFFD and the conversion goes on after it.
  std::string Lenient(std::string_view input) {
    std::string out;
    Convert(input, out, false);
    return out;
  }

private:
  // The one conversion loop: exact gives up at the first sequence that does
  // not convert exactly; otherwise an undefined byte becomes U+FFFD.
  bool Convert(std::string_view input, std::string& out, bool exact) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string in(input);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char buffer[256];
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t done = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      const bool failed = done == static_cast<std::size_t>(-1);
      if (failed && errno == E2BIG) continue;
      // A non-zero count is a conversion that is not exact.
      if (exact && done != 0) return false;
      if (!failed) continue;
      AppendUtf8(out, 0xFFFD);
      ++inPtr;
      --inLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return false;
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    return true;
  }

  iconv_t cd_;
};

// A character as a message shows it: a byte that is no UTF-8 as U+FFFD.
std::string CodePageCharText(char32_t cp) {
  std::string text;
  AppendUtf8(text, cp >= 0xDC80 && cp <= 0xDCFF ? char32_t{0xFFFD} : cp);
  return text;
}

// Encodes the text character by character, so the caller knows where each
// character's bytes end; stops at maxBytes (never halving a character) or at
// the first character the code page lacks, which missing then holds.
struct TCodePageEncoding {
  std::string Bytes;
  std::size_t TextUsed = 0;  // bytes of the text whose characters Bytes holds
  bool Missing = false;
  char32_t MissingChar = 0;
};

TCodePageEncoding EncodeForCodePage(std::string_view text, const char* iconvName, std::size_t maxBytes) {
  TCodePageEncoding result;
  if (IsAsciiText(text)) {
    // Every code page here holds ASCII as itself.
    result.TextUsed = std::min(text.size(), maxBytes);
    result.Bytes = std::string(text.substr(0, result.TextUsed));
    return result;
  }
  std::unique_ptr<TCodePageIconv> encoder, decoder;
  if (iconvName != nullptr) {
    encoder = std::make_unique<TCodePageIconv>(iconvName, "UTF-8");
    decoder = std::make_unique<TCodePageIconv>("UTF-8", iconvName);
  }
  std::size_t i = 0;
  // What lies past a full head is never written, so it may be anything.
  while (i < text.size() && result.Bytes.size() < maxBytes) {
    char32_t cp = 0;
    const std::size_t length = NextChar(text, i, cp);
    std::string bytes;
    bool held = !(cp >= 0xDC80 && cp <= 0xDCFF);
    if (held && iconvName == nullptr) {
      const int byte = UnicodeToCp1252(cp);
      held = byte >= 0;
      if (held) bytes = std::string(1, static_cast<char>(byte));
    } else if (held) {
      const std::string_view character = text.substr(i, length);
      // The way back must give the character again: no near match passes.
      std::string back;
      held = encoder->Whole(character, bytes) && !bytes.empty() && decoder->Whole(bytes, back) && back == character;
    }
    if (!held) {
      result.Missing = true;
      result.MissingChar = cp;
      return result;
    }
    if (result.Bytes.size() + bytes.size() > maxBytes) return result;
    result.Bytes += bytes;
    i += length;
    result.TextUsed = i;
  }
  return result;
}

}  // namespace

TFileCodePage::TFileCodePage(int number) : number_(number) {
  const TCodePageName* entry = FindFileCodePage(number);
  if (entry == nullptr)
    throw EVELError(Fmt("Code page %d is not one a table file can be written in; these are: %s.", number,
                        SupportedCodePagesText()));
  iconvName_ = entry->Iconv;
}

bool TFileCodePage::IsSupported(int number) { return FindFileCodePage(number) != nullptr; }

std::string TFileCodePage::ToText(std::string_view bytes) const {
  if (iconvName_ == nullptr || IsAsciiText(bytes)) return Cp1252ToUtf8(bytes);
  return TCodePageIconv("UTF-8", iconvName_).Lenient(bytes);
}

std::string TFileCodePage::ToBytes(std::string_view text, std::string_view object) const {
  const TCodePageEncoding encoded = EncodeForCodePage(text, iconvName_, std::string_view::npos);
  if (encoded.Missing)
    throw EVELError(Fmt("%s holds \"%s\", which code page %d has no character for.", object,
                        CodePageCharText(encoded.MissingChar), number_));
  return encoded.Bytes;
}

std::string TFileCodePage::FittingHead(std::string_view text, std::size_t maxBytes, std::string_view object) const {
  const TCodePageEncoding encoded = EncodeForCodePage(text, iconvName_, maxBytes);
  if (encoded.Missing)
    throw EVELError(Fmt("%s holds \"%s\", which code page %d has no character for.", object,
                        CodePageCharText(encoded.MissingChar), number_));
  return std::string(text.substr(0, encoded.TextUsed));
}

int CodePageOfSetting(std::string_view setting) {
  std::string_view text = TrimView(setting);
  if (text.empty()) return 0;
  std::string_view digits = text;
  if (digits.size() > 2 && StartsWithText(digits, "CP")) digits = TrimView(digits.substr(2));
  int32_t number = 0;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos ||
      !TryStrToInt(digits, number) || !TFileCodePage::IsSupported(number))
    throw EVELError(Fmt("Code page \"%s\" is not one a table file can be written in; these are: %s.", text,
                        SupportedCodePagesText()));
  return number;
}

std::string SupportedCodePagesText() {
  std::string text;
  for (const TCodePageName& entry : kFileCodePages) {
    if (!text.empty()) text += ", ";
    text += std::to_string(entry.Number);
  }
  return text;
}
