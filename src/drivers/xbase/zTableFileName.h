#pragma once
// File databases (xBase, Paradox) keep a table as files named after it in the
// database folder: a table name becomes part of a path. Only a bare file name
// may, or a model from elsewhere writes or deletes files outside the folder.
// The Paradox driver shares this unit.
#include <string_view>

// Raises "\"<name>\" is no <kind> table name." for an empty name, "." or
// "..", and a name holding a folder separator (either slash), a wildcard
// ("*", "?"), NUL or another control character.
void CheckTableFileName(std::string_view table, std::string_view kind);
