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
// The text as one literal of the target whatever it holds: quotes at its
// ends are its own (a comment that reads 'draft' keeps them).
std::string QuoteSQLText(const TVELDatabaseSettings& settings, std::string_view text);

// The characters a literal of the target writes twice to hold once: QUOTE's
// first character, and on MySQL the backslash. QuoteSQLLiteral and every
// name a template places inside a literal follow this one rule.
std::string LiteralEscapedChars(const TVELDatabaseSettings& settings);

// Whether the text is, or holds as a token between " ", "(", ")" and "-", a
// word of the list (compared without regard to case).
bool ContainsKeyword(std::string_view text, const TStringList& words);

// Whether a default already is SQL text that no quoting may change: a string
// literal with its quotes (also N'..', E'..', X'..', _utf8mb4'..', and what
// follows it, as in '{}'::jsonb), a parenthesised expression, or a function
// call. Quotes and parentheses inside literals are skipped.
bool IsDefaultExpression(std::string_view value);

// Whether a default is one literal alone: a number with its sign, a string
// literal (prefix allowed) or one bare word (NULL, TRUE, CURRENT_TIMESTAMP).
bool IsLoneDefaultLiteral(std::string_view value);

// The default value as the script writes it: "[...]" unquoted and without the
// brackets, numbers, keyword expressions and SQL expression texts unchanged,
// anything else as a literal.
std::string FormatDefaultValue(const TVELDatabaseSettings& settings, std::string_view value, TTypeGroup group);
