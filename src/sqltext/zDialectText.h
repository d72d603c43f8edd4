#pragma once
// Code texts carried from one SQL dialect to another when a model moves to
// another target: only what can be changed mechanically, token by token,
// is changed; the rest of a text stays as written for the caller to name.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The name delimiters of the old dialect (MySQL's back-ticks) turned into the
// new one's (double quotes), outside string literals and comments; a
// delimiter doubled inside a name stays one character of the name, and a new
// delimiter inside a name is doubled. backslashEscapes: the old dialect
// escapes a character in a string literal with a backslash. Returns the text
// unchanged when both dialects delimit names alike; changed tells whether
// anything was turned.
std::string ConvertNameDelimiters(std::string_view text, std::string_view oldBegin, std::string_view oldEnd,
                                  std::string_view newBegin, std::string_view newEnd, bool backslashEscapes,
                                  bool& changed);

// The bare names of an expression that nameFor answers a name for (it
// answers "" to leave a word as written), each turned into that name between
// the dialect's delimiters. Literals, delimited names and comments are left
// alone, and so are words that name no column: a function's name (a word
// before "("), a part of a qualified name, and the type after AS. changed
// tells whether anything was turned.
std::string DelimitBareNames(std::string_view text, std::string_view begin, std::string_view end,
                             bool backslashEscapes, const std::function<std::string(std::string_view)>& nameFor,
                             bool& changed);

// The labels of an enumeration as string literals. Scripts give them quoted
// and keep them so; a catalogue's bare labels ("sad,ok") would otherwise be
// read as names.
std::string ItemsAsLiterals(std::string_view items);

// The entries of a dialect's list of what it lacks that an expression uses,
// in the list's order, each once. An entry is an operator ("~", "::", "||",
// matched as a whole run of operator characters after an operand, so the
// unary "~" of bitwise negation is not the binary one), words ("ILIKE",
// "SIMILAR TO", matched whole), a literal's prefix ("E'": E'...'), "$$" for
// any dollar-quoted literal, or "`" for a name between back-ticks. Inside
// literals, quoted names and comments nothing else is matched. An E'...'
// literal keeps its backslash escapes whatever backslashEscapes says.
std::vector<std::string> SyntaxUsed(std::string_view text, const std::vector<std::string>& entries,
                                    bool backslashEscapes);

// An entry of such a list as a person reads it: a literal form with its
// dots ("E'...'", "$$...$$", "`...`"), other entries as they stand.
std::string SyntaxEntryTitle(std::string_view entry);

// Literals whose prefix only says how backslashes read (E'...': escapes
// such as \\, \n, \x41, \u00e9) as the plain literals of the same text, for
// a dialect without the prefix; newBackslashEscapes: that dialect reads a
// backslash in a plain literal as an escape (MySQL), so a backslash of the
// text is written doubled there. A literal whose text holds a control
// character other than tab and line breaks keeps its prefix.
std::string EscapeLiteralsAsPlain(std::string_view text, bool backslashEscapes, bool newBackslashEscapes,
                                  bool& changed);

// The value of one string literal as MySQL reads it: between single or
// double quotes, the enclosing quote doubled is one, and a backslash escapes
// the next character (\n, \t, \0, \Z and the like; \% and \_ keep their
// backslash, as the server keeps them for LIKE). A text that is no quoted
// literal comes back as it is.
std::string MySQLLiteralValue(std::string_view literal);
