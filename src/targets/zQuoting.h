#pragma once
// Turning a possibly qualified identifier into the quoted form a target
// expects, and back. Which names get quoted is the caller's decision.
#include <string>
#include <string_view>

// Removes every "[", "]", double quote, "'" and "`", wherever it stands.
std::string StripNameQuotes(std::string_view name);

// Each dot-separated part in its own delimiters: "schema.table" with "[" "]"
// gives "[schema].[table]". Delimiters the name already carried are replaced,
// never doubled; a dot that stood inside old delimiters still splits.
std::string QuoteQualifiedName(std::string_view name, std::string_view beginDelimiter,
                               std::string_view endDelimiter);
