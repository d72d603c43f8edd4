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
  if (word.empty() || word.size() > size()) return std::string::npos;
  const std::size_t last = size() - word.size();
  const unsigned char head = FoldUpper(word[0]);
  // Placeholders begin with a byte that has no other case ("%", "#", "<"):
  // the library search finds the candidates; letters take the folded test.
  const bool caseless = FoldLower(word[0]) == head && head == static_cast<unsigned char>(word[0]);
  for (std::size_t i = from; i <= last; ++i) {
    if (caseless) {
      i = text.find(word[0], i);
      if (i == std::string::npos || i > last) return std::string::npos;
    } else if (FoldUpper(text[i]) != head) {
      continue;
    }
    // Most candidates are other placeholders: their second byte tells.
    if (word.size() > 1 && FoldUpper(text[i + 1]) != FoldUpper(word[1])) continue;
    if (TemplateWordAt(i, word)) return i;
  }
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
