#include "utils/zMarkedText.h"

#include "utils/zCaseFold.h"

TMarkedText TMarkedText::Template(std::string_view text) {
  TMarkedText out;
  out.text = std::string(text);
  out.isValue.assign(text.size(), '\0');
  return out;
}

TMarkedText TMarkedText::Value(std::string_view value) {
  TMarkedText out;
  out.AppendValue(value);
  return out;
}

bool TMarkedText::TemplateWordAt(std::size_t pos, std::string_view word) const {
  if (word.empty() || pos + word.size() > size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (!IsTemplate(pos + k) || FoldUpper(text[pos + k]) != FoldUpper(word[k])) return false;
  return true;
}

std::size_t TMarkedText::FindTemplateWord(std::string_view word, std::size_t from) const {
  if (word.empty()) return std::string::npos;
  for (std::size_t i = from; i + word.size() <= size(); ++i)
    if (TemplateWordAt(i, word)) return i;
  return std::string::npos;
}

TMarkedText TMarkedText::ReplaceTemplateWord(std::string_view word, const TMarkedText& by, std::size_t* first) const {
  if (first != nullptr) *first = std::string::npos;
  TMarkedText out;
  std::size_t done = 0;
  for (std::size_t at = FindTemplateWord(word); at != std::string::npos; at = FindTemplateWord(word, done)) {
    out.Append(*this, done, at);
    if (first != nullptr && *first == std::string::npos) *first = out.size();
    out.Append(by);
    done = at + word.size();
  }
  out.Append(*this, done, size());
  return out;
}
