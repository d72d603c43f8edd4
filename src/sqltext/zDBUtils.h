#pragma once
// Small routines on generated and imported SQL statements. They never fail.
#include <string>
#include <string_view>

// The table of an INSERT statement: the text after the first "INTO " up to a
// "(" or a " SELECT", trimmed; empty without "INTO ". "INSERT INTO t VALUES
// (1)" gives "t VALUES", which callers rely on matching.
std::string GetInsertTableName(std::string_view statement);

// The statement trimmed, without a final terminator (any case). The
// terminator is written as in target definitions, "#13#10" standing for a
// line break, and is trimmed before the comparison.
std::string RemoveTrailingTerminator(std::string_view statement, std::string_view terminator);

// A comment box: an empty line, a dash line, each line of the text padded to
// 70 characters between the markers, and a closing dash line without a final
// line break. Empty for a blank text.
std::string FormatCommentBlock(std::string_view text, std::string_view beginMarker, std::string_view endMarker);
// CR LF, then the text between the markers; empty for a blank text.
std::string FormatCommentLine(std::string_view text, std::string_view beginMarker, std::string_view endMarker);
