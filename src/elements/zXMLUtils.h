#pragma once
// The element text of project files, clipboard copies and undo records.
// Elements are found by plain text search, never parsed into a tree: a reader
// asks for the first element of a tag at or after a running position and gets
// its inner text. Tags in memory match without regard to case.
//
// Positions in texts count from 1 (0 or less counts as 1); positions in files
// are byte offsets from 0. The tag index (zXMLTagIndex) and the child walk
// (zXMLChildElements) answer these reads faster while they live.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// "&", ">", "<" and the double quote become entities; NUL becomes a blank.
std::string EscapeXML(std::string_view value);
// The four entities back, in any letter case, and numeric character references
// ("&#1052;", "&#x41C;"); "&amp;lt;" gives "&lt;".
std::string UnescapeXML(std::string_view text);

// CR LF "<TAG>" escaped value "</TAG>", the tag upper-cased, the value as
// TrimElementBreaks leaves it.
std::string ValueToXML(std::string_view tag, std::string_view value);
// The same leaf appended to out: writers of whole models use it.
void AppendValueToXML(std::string& out, std::string_view tag, std::string_view value);
// The value as an element keeps it: line breaks written around a value by its
// own element, or around a body by a container, never belong to it, so CR LF
// pairs and then single LFs are dropped at both ends; a lone CR is content.
std::string_view TrimElementBreaks(std::string_view value);
// CR LF "<name>" body CR LF "</name>", name and body as given.
std::string WrapInXMLTag(std::string_view name, std::string_view body);
// Its two halves, for writers that append a body in place: CR LF "<name>",
// and CR LF "</name>".
void AppendXMLStartTag(std::string& out, std::string_view name);
void AppendXMLEndTag(std::string& out, std::string_view name);

// Raw inner text of the first element of the tag at or after position, line
// breaks trimmed from its ends; position moves past the end tag. A missing
// element gives def, an element without end tag the empty text; position then
// stays. Raises "Error reading element "<tag>" from XML: <message>".
std::string GetElementFromXML(std::string_view tag, long long& position, std::string_view text,
                              std::string_view def);
// The default to pass where a missing element must be told from an empty one:
// no element text can be it (control bytes never reach a stored text).
inline constexpr std::string_view kAbsentXMLElement = "\x01";
inline bool IsAbsentXMLElement(std::string_view found) { return found == kAbsentXMLElement; }
// GetElementFromXML without a copy: the view points into text, or is def.
std::string_view GetElementViewFromXML(std::string_view tag, long long& position, std::string_view text,
                                       std::string_view def);
// GetElementFromXML, unescaped (the default too).
std::string GetValueFromXML(std::string_view tag, long long& position, std::string_view text,
                            std::string_view def);
// The first element of the tag in the whole text, read from its start: the
// way an object looks up each of its own leaves. Unescaped, or as written.
std::string ReadLeafFromXML(std::string_view tag, std::string_view text, std::string_view def = "");
std::string ReadRawLeafFromXML(std::string_view tag, std::string_view text, std::string_view def = "");
// ReadRawLeafFromXML without a copy: a view into text (or def), for handing an
// element on to the reader of a nested part.
std::string_view ReadRawLeafViewFromXML(std::string_view tag, std::string_view text, std::string_view def = "");
// True when the element found is not empty: an empty element ends an iteration.
bool GetNextElementFromXML(std::string_view tag, long long& position, std::string_view text,
                           std::string& element);
// The same, the element a view into text.
bool GetNextElementFromXML(std::string_view tag, long long& position, std::string_view text,
                           std::string_view& element);
// Calls visit with each element of the tag in text order until an empty one
// (or one without an end tag) ends the walk, or visit returns false.
template <class Visit>
void ForEachXMLElement(std::string_view tag, std::string_view text, Visit visit) {
  long long position = 1;
  std::string_view element;
  while (GetNextElementFromXML(tag, position, text, element))
    if (!visit(element)) return;
}

// The text with the value of the first element at or after position replaced by
// the escaped new value; position moves past that element's end tag.
std::string ReplaceValueInXML(std::string_view tag, long long& position, std::string_view text,
                              std::string_view newValue);
// The text without any complete element of the tag, each taken with its line.
std::string RemoveElementsFromXML(std::string_view tag, std::string_view text);
// The same, on the text itself.
void RemoveElementsInXML(std::string_view tag, std::string& text);
// The text between the next "<" and ">" ("/NAME" for an end tag); position
// becomes the index of that ">". Empty, position unchanged, when none follows.
std::string GetNextTagName(std::string_view text, long long& position);

std::string TrimCRLFAndSpaces(std::string_view text);

// Streamed search of a file in 2048-byte blocks: the outermost element of the
// tag whose start tag begins at or after offset start. Tag bytes match exactly.
// On success start and end are the offsets of the first and last content byte
// (end = start - 1 for an empty element); otherwise both stay. Raises
// "File "<name>" does not exist." and "Tag may not be empty.".
bool FindElementInXMLFile(const std::filesystem::path& fileName, int64_t& start, int64_t& end, std::string_view tag);
// The same search in a text held in memory, from index from: the content's
// first index and one past its last; false when the start tag or its matching
// end tag is missing.
bool FindElementInXMLText(std::string_view text, std::size_t from, std::string_view tag, std::size_t& contentStart,
                          std::size_t& contentEnd);
