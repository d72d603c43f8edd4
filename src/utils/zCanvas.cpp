/*
 * Lays out text in a rectangle and either measures or draws it, depending on the format flags.
 * DrawText removes the mnemonic marks, splits the text into lines, breaks these at blanks if
 * asked, and then works on the finished list. Widths and heights come from the canvas itself, so
 * the same text may break differently on another canvas or font.
 */
#include "utils/zCanvas.h"

#include <algorithm>
#include <string>

namespace {

// The text without its mnemonic marks: "&x" shows x, "&&" shows "&".
std::string StripPrefixes(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Steps onto the character after the mark, which is then added even if it is "&" too. A mark
    // at the very end is dropped: "a&&b&" shows "a&b".
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    else if (text[i] == '&') continue;
    shown += text[i];
  }
  return shown;
}

std::vector<std::string> SplitDisplayLines(const std::string& text, bool singleLine) {
  std::vector<std::string> lines;
  // Line breaks vanish without a blank in their place, so "a", a break and "b" show as "ab".
  if (singleLine) {
    std::string line;
    for (char c : text)
      if (c != '\r' && c != '\n') line += c;
    lines.push_back(line);
    return lines;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t stop = text.find('\n', start);
    std::string line = text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Empty lines are kept: a text that ends in a line break gets one more line, which counts in
    // the height.
    lines.push_back(line);
    if (stop == std::string::npos) break;
    start = stop + 1;
  }
  return lines;
}

// Breaks one line at blanks so that each piece fits the width; a word wider
// than the width stands on a line of its own.
void BreakAtBlanks(TCanvas& canvas, const std::string& line, int32_t width, std::vector<std::string>& out) {
  std::string current;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t end = line.find(' ', i);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(i, end - i);
    const std::string candidate = current.empty() ? word : current + " " + word;
    // With room for five characters of equal width, "aa bb cc" gives "aa bb" and "cc". The test
    // for an empty current line lets a too wide word through instead of pushing an empty line
    // before it.
    if (!current.empty() && canvas.TextWidth(candidate) > width) {
      out.push_back(current);
      current = word;
    } else {
      current = candidate;
    }
    i = end + 1;
  }
  out.push_back(current);
}

}  // namespace

int32_t TCanvas::DrawText(std::string_view text, TRect& rect, uint32_t format) {
  const std::string shown = (format & DT_NOPREFIX) ? std::string(text) : StripPrefixes(text);
  const bool singleLine = (format & DT_SINGLELINE) != 0;
  std::vector<std::string> lines;
  for (const std::string& line : SplitDisplayLines(shown, singleLine)) {
    if ((format & DT_WORDBREAK) && !singleLine) BreakAtBlanks(*this, line, rect.Right - rect.Left, lines);
    else lines.push_back(line);
  }
  // The split gives one line even for empty text, so without this case the height would be that of
  // a line.
  if (shown.empty()) {
    // No text measures no width; a single line keeps its height.
    if (format & DT_CALCRECT) {
      rect.Right = rect.Left;
      rect.Bottom = rect.Top + (singleLine ? TextHeight("W") : 0);
    }
    return 0;
  }
  const int32_t lineHeight = TextHeight("W");
  const int32_t height = lineHeight * static_cast<int32_t>(lines.size());

  if (format & DT_CALCRECT) {
    int32_t width = 0;
    // The widest line sets the width, so a word that could not be broken makes the rectangle wider
    // than it came in.
    for (const std::string& line : lines) width = std::max(width, TextWidth(line));
    rect.Right = rect.Left + width;
    rect.Bottom = rect.Top + height;
    return height;
  }

  int32_t top = rect.Top;
  if (singleLine && (format & DT_VCENTER)) top = rect.Top + (rect.Bottom - rect.Top - lineHeight) / 2;
  else if (singleLine && (format & DT_BOTTOM)) top = rect.Bottom - lineHeight;
  const bool clip = (format & DT_NOCLIP) == 0;
  if (clip) {
    SaveClip();
    IntersectClipRect(rect);
  }
  try {
    for (const std::string& line : lines) {
      int32_t left = rect.Left;
      if (format & DT_CENTER) left = rect.Left + (rect.Right - rect.Left - TextWidth(line)) / 2;
      else if (format & DT_RIGHT) left = rect.Right - TextWidth(line);
      if (!line.empty()) TextOut(left, top, line);
      top += lineHeight;
    }
  } catch (...) {
    // SaveClip must be paired on this way out too, or later drawing would stay cut to this
    // rectangle.
    if (clip) RestoreClip();
    throw;
  }
  if (clip) RestoreClip();
  return height;
}
