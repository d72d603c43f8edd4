#include "zSettledModel.h"

#include "model/zDataDictionary.h"

std::string UnsettledLine(const TVELDataDictionary& model) {
  const std::string text = model.SaveToXML();
  TVELDataDictionary reread;
  reread.LoadFromXML(text);
  const std::string again = reread.SaveToXML();
  if (again == text) return std::string();
  std::size_t at = 0;
  while (at < text.size() && at < again.size() && text[at] == again[at]) ++at;
  const std::size_t lineBreak = text.rfind('\n', at);
  const std::size_t from = lineBreak == std::string::npos ? 0 : lineBreak + 1;
  return "as made: " + text.substr(from, 160) + "\nread back: " + again.substr(from, 160);
}
