#pragma once
// Default values and literals written for a column's old type, read as its
// new type needs them when a model moves to another target: the spellings of
// truth values, bit-string literals, casts of literals, and the integer
// widths that tell whether a type holds another's range.
//
// Only plain literals are rewritten; an expression comes back unchanged and
// the caller names it, since its meaning on the new target is not ours to guess.
#include <cstdint>
#include <string>
#include <string_view>

// The truth a literal states in any of the spellings engines write for a
// boolean default: 1, 0, TRUE, FALSE, b'1', '1', 't', 'false', 'yes', 'on' ...,
// within parentheses and with a cast or not. 1 or 0; -1 when the text is none.
int BooleanLiteralValue(std::string_view text);

// The literal without the cast that follows it: 'x'::text, NULL::character
// varying, (0)::numeric, '{}'::jsonb. A cast on anything but a literal (a call,
// a name, an expression) stays, and so does a text without a cast.
std::string WithoutLiteralCast(std::string_view text);

// Every cast of a literal inside an expression dropped ("lock = 'X'::bpchar"
// is "lock = 'X'"); casts of names and calls stay.
std::string WithoutLiteralCastsIn(std::string_view expression);

// b'0101', B'1' or 0b101 as the decimal number they write; "" when the text
// is no bit literal or its value takes more than 63 bits.
std::string BitLiteralAsNumber(std::string_view text);

// The text inside any number of parentheses that enclose all of it, trimmed
// ("((0))" is 0; "(1) + (2)" stays whole).
std::string_view WithoutEnclosingParentheses(std::string_view text);

// Whether the text is a number as SQL writes one (sign, digits, a point, an
// exponent), within parentheses or not.
bool IsNumericLiteral(std::string_view text);

// The bits of the integer types the targets share through their definition
// ids (TINYINT 8, SMALLINT 16, MEDIUMINT 24, INTEGER 32, BIGINT 64); 0 for
// any other id.
int IntegerWidthOfDefinition(int32_t definitionId);

// A type name as a schema declared it where the target keeps declared names
// ("NVARCHAR(40)", "DECIMAL(10,2)", "INT UNSIGNED"), taken apart so that
// another target's rules can read it.
struct TDeclaredType {
  std::string Name;       // upper case words, single blanks
  std::string Length;     // "" when none
  std::string Precision;  // "" when none
  bool Unsigned = false;
  bool ZeroFill = false;
};
// False when the text holds no arguments, no flag words and no delimited
// word ("[sysname]", "\"name\""), or is not of the form words[(n[,n])][ words]:
// a plain name needs no taking apart.
bool SplitDeclaredType(std::string_view text, TDeclaredType& declared);
