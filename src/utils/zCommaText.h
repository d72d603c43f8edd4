#pragma once
// Comma text: a string list kept in one value (hiding rules, generation
// directives, identifier lists). Items are joined by ","; an item holding a
// blank, a control character, "," or a double quote is written in double
// quotes with inner quotes doubled, so every list reads back as written.
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

// Outside double quotes, blanks and control characters separate items as "," does;
// a quoted item may hold them, and "" inside it stands for one double quote.
TStringList ParseCommaText(std::string_view text);
std::string MakeCommaText(const TStringList& items);
