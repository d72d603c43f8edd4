#pragma once
// Free functions over engine texts (Windows-1252 bytes) and string lists.
// Positions count from 1; 0 means "not found". "Ignoring case" means the
// upper-case forms of zCaseFold.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TStringList = std::vector<std::string>;

// Position of the first occurrence at or after start (start <= 0 counts as 1),
// ignoring case; 0 when none or when the search text is empty. Neither text is
// copied, so readers can call it thousands of times on a large text.
std::size_t FindTextFrom(std::string_view search, std::string_view text, long long start);
bool StartsWithText(std::string_view text, std::string_view prefix);
bool EndsWithText(std::string_view text, std::string_view suffix);

// Blanks, CR and LF removed from the end, then from the start; tabs stay.
std::string TrimBlanksAndBreaks(std::string_view text);
std::string TrimTrailingBlanksAndBreaks(std::string_view text);
std::string TrimLeadingBlanksAndBreaks(std::string_view text);

// Bytes first..last (offsets from 0, both included) of the file, up to its end.
// Raises "File "<name>" does not exist." for a missing file.
std::string ReadFileRange(const std::string& fileName, int64_t first, int64_t last);
