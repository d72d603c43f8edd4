#pragma once
// Text literals and default values in a target's SQL.
#include <string>
#include <string_view>

#include "targets/zSLDatatypes.h"
#include "utils/zStringUtils.h"

class TVELDatabaseSettings;

// The text between the target's quote characters (QUOTE's first character),
// inner quote characters doubled, and on MySQL (driver "mysql") backslashes
// too. A text already in single or double quotes is
// requoted; an empty text stays empty unless always is set.
std::string QuoteSQLLiteral(const TVELDatabaseSettings& settings, std::string_view text, bool always);

// Whether the text is, or holds as a token between " ", "(", ")" and "-", a
// word of the list (compared without regard to case).
bool ContainsKeyword(std::string_view text, const TStringList& words);

// The default value as the script writes it: "[...]" unquoted and without the
// brackets, numbers, keyword expressions and already quoted texts unchanged,
// anything else as a literal.
std::string FormatDefaultValue(const TVELDatabaseSettings& settings, std::string_view value, TTypeGroup group);
