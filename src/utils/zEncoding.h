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

// Paths are std::filesystem::path holding the system's own bytes (UTF-8), never
// engine text: Windows-1252 cannot hold "/home/Дмитрий". These cross between
// the two where a path is built from a name of the model or a definition file,
// and where a path is shown or stored as engine text.
//
// An engine name as a path; every Windows-1252 byte has a UTF-8 form.
std::filesystem::path ToSystemPath(std::string_view engineName);
// The path as engine text, to be stored or compared with engine names. Raises
// EVELError naming the path when it holds a character Windows-1252 lacks (or
// bytes that are no UTF-8), rather than storing a "?" that names no file.
std::string FromSystemPath(const std::filesystem::path& path);
// As FromSystemPath, answering false instead of raising.
bool TryFromSystemPath(const std::filesystem::path& path, std::string& engineName);
// The path as engine text for a message only: what does not fit shows as "?".
std::string PathForMessage(const std::filesystem::path& path);
