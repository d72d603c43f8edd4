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

// The same for a name written into a script: an apostrophe no target uses as
// a delimiter is part of the name ("q'ty" stays "q'ty" inside the
// delimiters), or the script would make an object of another name. Without
// delimiters the bare name could not hold it, and it goes as above.
std::string QuoteScriptName(std::string_view name, std::string_view beginDelimiter, std::string_view endDelimiter);

// The name without delimiters as a script writes it inside a literal or in
// a name of its own: its apostrophes stay, being part of the name.
std::string StripScriptNameQuotes(std::string_view name);

// One name part as QuoteScriptName quotes it, a dot and all: a column is
// never qualified.
std::string QuoteScriptNamePart(std::string_view name, std::string_view beginDelimiter,
                                std::string_view endDelimiter);

// The first quote character inside a name part that the script's quoting
// cannot carry and so would leave out ("[", "]", "`"; a double quote or an
// apostrophe where no delimiters hold it); none is '\0'. A delimiter at
// either end of a part is quoting, not name.
char QuoteCharScriptsDrop(std::string_view name, std::string_view beginDelimiter, std::string_view endDelimiter);

// The model's text for a name whose own text is given. A name in a pair of
// double quotes reads as a quoted name (how projects mark one), so a name
// that itself starts and ends with a double quote is kept in quotes, each
// of its double quotes doubled; every other name is kept as it is, so the
// texts projects hold already read as before.
std::string NameAsStored(std::string_view text);
// Whether a name is what NameAsStored keeps in quotes: one quoted part
// whose own text starts and ends with a double quote ("""x"""), never a
// schema and a name ("s"."t").
bool IsStoredInQuotes(std::string_view name);
