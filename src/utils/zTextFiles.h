#pragma once
// Small text files written and searched as bytes: appended lines and log
// lines, a range of bytes, a search that never reads the whole file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

// Names are paths (see zFileUtils.h); writes raise EVELError on failure.

// Appends the bytes unchanged, creating the file when missing.
void AppendTextToFile(const std::filesystem::path& fileName, std::string_view text);
void AppendLinesToFile(const std::filesystem::path& fileName, std::string_view text);
// Each line followed by CR LF.
void AppendListToFile(const std::filesystem::path& fileName, const TStringList& lines);
// Adds "yyyy-mm-dd hh:mm:ss <text>" (local time) as a last line.
void AppendLogLine(const std::filesystem::path& fileName, std::string_view text);
// Bytes first..last (offsets from 0, both included) of the file, up to its end.
// Raises "File "<name>" does not exist." for a missing file.
std::string ReadFileRange(const std::filesystem::path& fileName, int64_t first, int64_t last);
// Offset of the first exact occurrence at or after start; -1 when none, when
// the file is missing or the text is empty. Reads in blocks, never the whole file.
int64_t FindTextInFile(const std::filesystem::path& fileName, std::string_view text, int64_t start);
