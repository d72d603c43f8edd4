#pragma once
// What the MS Access reader program writes on its pipe, and the reading of
// it back. The reader and the program are built from the same source, but a
// crashed or damaged reader can still leave any bytes behind, so reading
// back trusts nothing: every line is checked and a damaged answer raises.
//
// One record a line: a tag, then fields separated by tabs, in a field a tab,
// line feed, carriage return or backslash written \t \n \r \\. The first
// line names the format; the last is "end", so that an answer cut short is
// known for one. A refusal is the single record "error" with its message.
#include <string>
#include <string_view>

#include "drivers/msaccess/zMSAccessRecords.h"

// "Cannot open MS Access database "<file>"."
std::string CannotOpenAccessText(std::string_view engineFileName);

std::string AccessCatalogueText(const TAccessCatalogue& catalogue);
std::string AccessSelectResultText(const TAccessSelectResult& result);
std::string AccessRefusalText(std::string_view message);
// Whether the text is exactly one refusal; its message when it is.
bool AccessRefusal(std::string_view text, std::string& message);

// Raise EVELError with a sentence saying where the text is damaged, or with
// the message of a refusal.
TAccessCatalogue AccessCatalogueFromText(std::string_view text);
TAccessSelectResult AccessSelectResultFromText(std::string_view text);
