#pragma once
// The code pages of file databases. xBase and Paradox files keep their names
// and texts in the code page their header names (the DBF language driver
// byte, the Paradox code page field), while engine text is UTF-8: every name
// crosses here on its way into and out of such a file. A character the code
// page lacks is an error naming the object, never a silent "?". The Paradox
// driver shares this unit.
#include <cstddef>
#include <string>
#include <string_view>

class TFileCodePage {
public:
  // Windows-1252, which every file without a code page of its own is read in.
  TFileCodePage() = default;
  // Raises for a code page this program cannot convert.
  explicit TFileCodePage(int number);
  static bool IsSupported(int number);

  int Number() const { return number_; }

  // The file's bytes as engine text. A byte that is no character of the code
  // page reads as U+FFFD; Windows-1252 keeps every byte, as earlier versions
  // read them.
  std::string ToText(std::string_view bytes) const;
  // The text in the code page; at the first character the code page lacks
  // it raises: "<object> holds "ж", which code page 1252 has no character for."
  std::string ToBytes(std::string_view text, std::string_view object) const;
  // The longest head of the text (engine text) whose bytes in the code page
  // take at most maxBytes: the cut ends on a character boundary of both the
  // text and its bytes, so no multi-byte character is ever halved. A
  // character of that head the code page lacks raises as ToBytes does.
  std::string FittingHead(std::string_view text, std::size_t maxBytes, std::string_view object) const;

private:
  int number_ = 1252;
  const char* iconvName_ = nullptr;  // none for Windows-1252, which is converted here
};

// The code page a setting names: a number ("1251", also written "CP1251");
// 0 for an empty setting. Anything else raises, listing the code pages.
int CodePageOfSetting(std::string_view setting);
// "437, 737, 850, ..." for messages.
std::string SupportedCodePagesText();
