#pragma once
// Text being filled from a template, kept with a mark per byte that tells
// template text from an inserted value. Whatever looks for template syntax
// (placeholders, groups, escapes, encoded line breaks) looks at template bytes
// only, so a value is read exactly once: a "%" in a default, a brace in a
// comment or "#13#10" in a literal prints as it stands, however many steps
// come after its insertion.
#include <cstddef>
#include <string>
#include <string_view>

struct TMarkedText {
  std::string text;
  std::string isValue;  // one byte per byte of text: 1 for an inserted value

  static TMarkedText Template(std::string_view text);
  static TMarkedText Value(std::string_view value);

  std::size_t size() const { return text.size(); }
  bool empty() const { return text.empty(); }
  bool IsTemplate(std::size_t i) const { return isValue[i] == 0; }
  void AppendTemplate(char c) {
    text += c;
    isValue += '\0';
  }
  void AppendValue(std::string_view value) {
    text += value;
    isValue.append(value.size(), '\1');
  }
  void Append(const TMarkedText& other, std::size_t from, std::size_t to) {
    text.append(other.text, from, to - from);
    isValue.append(other.isValue, from, to - from);
  }
  void Append(const TMarkedText& other) { Append(other, 0, other.size()); }
  void Erase(std::size_t pos, std::size_t count) {
    text.erase(pos, count);
    isValue.erase(pos, count);
  }

  // True when the template bytes at pos spell word, without regard to case
  // (the engine's case fold); a value byte never matches.
  bool TemplateWordAt(std::size_t pos, std::string_view word) const;
  // The first template occurrence of word (any case) at or after from; npos when none.
  std::size_t FindTemplateWord(std::string_view word, std::size_t from = 0) const;
  // Every template occurrence of word (any case), left to right and without
  // overlap, replaced by the marked text by; first, when given, receives the
  // position of the first replacement in the result (npos when none).
  TMarkedText ReplaceTemplateWord(std::string_view word, const TMarkedText& by, std::size_t* first = nullptr) const;
};
