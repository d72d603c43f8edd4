#pragma once
// Engine text is UTF-8: names, comments and code of a model may be in any
// script. Other encodings live only at the edges: the project file's declared
// iso-8859-1 form (Windows-1252 bytes plus numeric character references),
// text files read from outside, and the code pages of file databases.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// ---- UTF-8 -------------------------------------------------------------------

// Decodes the sequence at text[i] into cp; returns its length, 0 when the
// bytes there are no well-formed UTF-8 (overlong, surrogate, cut short).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp);
void AppendUtf8(std::string& out, char32_t cp);
// The character at text[i] (i < size) and its length in bytes, for walks that
// must go on over anything: a byte that is no well-formed UTF-8 is one
// character of its own, U+DC80..U+DCFF, which no real character equals.
std::size_t NextChar(std::string_view text, std::size_t i, char32_t& cp);
// Appends what NextChar read: such a lone byte goes back as the byte.
void AppendChar(std::string& out, char32_t cp);
// True when the bytes form valid UTF-8 (plain ASCII included).
bool IsValidUtf8(std::string_view text);
// The end of the run of ASCII bytes starting at i.
std::size_t AsciiRunEnd(std::string_view text, std::size_t i);
inline bool IsAsciiText(std::string_view text) { return AsciiRunEnd(text, 0) == text.size(); }
// Characters in the text; a malformed byte counts as one.
std::size_t Utf8Length(std::string_view text);
// The byte offset of the character that holds text[i]: i itself, or the start
// of the sequence i falls inside.
std::size_t Utf8CharStart(std::string_view text, std::size_t i);
// The longest head of at most maxChars characters.
std::string_view Utf8HeadChars(std::string_view text, std::size_t maxChars);
// The longest head of at most maxBytes bytes that ends on a character boundary.
std::string_view Utf8HeadBytes(std::string_view text, std::size_t maxBytes);
// The longest tail of at most maxChars characters.
std::string_view Utf8TailChars(std::string_view text, std::size_t maxChars);
// The text padded with spaces on the right to width characters (never cut).
std::string Utf8PadRight(std::string_view text, std::size_t width);

// UTF-16 code units of the text (malformed bytes as U+FFFD), and back (a lone
// surrogate as U+FFFD).
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(const char16_t* units, std::size_t count);

// ---- Windows-1252 ------------------------------------------------------------

// Every byte maps to one code point; the five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, so any byte string survives the round trip.
std::string Cp1252ToUtf8(std::string_view text);
// Code point of a Windows-1252 byte, and the byte of a code point (-1 when none).
char32_t Cp1252ToUnicode(unsigned char byte);
int UnicodeToCp1252(char32_t cp);

// ---- The project file's form --------------------------------------------------

// Project files declare iso-8859-1 and hold Windows-1252 bytes, as every
// earlier version wrote them. A character Windows-1252 has is written as its
// byte, so a file with only such characters is byte for byte what those
// versions wrote; any other character becomes a numeric character reference
// ("&#1052;"). A byte that is no well-formed UTF-8 is written as it stands.
std::string ProjectTextToFileBytes(std::string_view text);
// The file's bytes as engine text: Windows-1252 bytes to UTF-8, and numeric
// character references decoded, except those of the five markup characters
// (< > & " '), which stay for the element reader to unescape where they stand.
// A file with nothing to decode comes back as it was given, uncopied.
std::string FileBytesToProjectText(std::string bytes);
// Decodes "&#N;" or "&#xH;" at text[i]; answers its length (0 when there is
// none) and the code point.
std::size_t DecodeCharReference(std::string_view text, std::size_t i, char32_t& cp);

// ---- Text files from outside ---------------------------------------------------

// Scripts, definition files and other text the program reads: UTF-8 when a
// BOM says so or the bytes are valid UTF-8, UTF-16 (either order) by its BOM,
// otherwise Windows-1252. The BOM does not come through.
std::string TextFileBytesToUtf8(std::string bytes);

// ---- Paths ---------------------------------------------------------------------

// Paths are std::filesystem::path holding the system's bytes (UTF-8 here), and
// engine text is UTF-8 too, so a name becomes a path and a path a name as the
// same bytes. The functions stay so the crossing points are visible.
std::filesystem::path ToSystemPath(std::string_view engineName);
std::string FromSystemPath(const std::filesystem::path& path);
// The path for a message: as it is when it is valid UTF-8, bytes that are no
// UTF-8 shown as U+FFFD, so a message never carries broken text.
std::string PathForMessage(const std::filesystem::path& path);
