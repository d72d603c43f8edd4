#pragma once
// Engine text is Windows-1252 bytes; the outside world (file names, database
// clients, logs, reports) speaks UTF-8. These convert at the edges only.
#include <filesystem>
#include <string>
#include <string_view>

// Every byte maps to one code point; the five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, so any byte string survives the round trip.
std::string Cp1252ToUtf8(std::string_view text);
// Characters Windows-1252 cannot hold become "?"; malformed UTF-8 bytes are
// taken as Windows-1252 bytes, so text that was never UTF-8 comes through.
std::string Utf8ToCp1252(std::string_view text);
// True when the bytes form valid UTF-8 (plain ASCII included).
bool IsValidUtf8(std::string_view text);
// Code point of a Windows-1252 byte, and the byte of a code point (-1 when none).
char32_t Cp1252ToUnicode(unsigned char byte);
int UnicodeToCp1252(char32_t cp);

// A file name held as engine text, as the system expects it (UTF-8 bytes).
std::filesystem::path ToSystemPath(std::string_view engineName);
std::string FromSystemPath(const std::filesystem::path& path);
