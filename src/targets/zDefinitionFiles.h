#pragma once
// Where the files of a target live. Every reader and writer of a target's
// ".def", ".typ", ".dcr" and ".fcr" file finds it through these functions, so
// that an id taken from a project file, a setting or a dialog can never name a
// file outside the definitions folder.
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr const char* kDefinitionExt = ".def";
inline constexpr const char* kDataTypesExt = ".typ";
inline constexpr const char* kDataTypeRulesExt = ".dcr";
inline constexpr const char* kFunctionRulesExt = ".fcr";

// The definitions folder below the data root, with a trailing "/".
std::filesystem::path GetDefinitionsFolder();
// The user's own definitions: "definitions/" in the user's data folder (XDG),
// with a trailing "/". A file there stands in for the shipped file of the
// same name for this user only; the user's edits of definitions go there, so
// the shipped files are never written. Empty while the program has no data
// folder (a run that did not make one, such as most tests): then edits go
// where the files were read.
std::filesystem::path GetUserDefinitionsFolder();

// A bare name: not empty, no "/" or "\", no "..", no leading ".", no control
// character or NUL.
bool IsBareDefinitionName(std::string_view name);

// The path of <id><ext> in the definitions folder (id and extension are engine
// text). An existing file whose name
// matches without regard to case is preferred (an exact match first); else the
// path under the id as given, for a file still to be written. Empty when the id
// is not a bare name.
std::filesystem::path DefinitionFilePath(std::string_view id, std::string_view ext);

// As DefinitionFilePath for any file name of the folder (word lists and the
// like); empty when the name is not bare. The user's folder is looked in
// first.
std::filesystem::path DefinitionsFolderFile(std::string_view fileName);
// Where an edit of the file goes: in the user's folder (made when missing),
// else as DefinitionsFolderFile. Empty when the name is not bare.
std::filesystem::path UserDefinitionsFolderFile(std::string_view fileName);
std::filesystem::path UserDefinitionFilePath(std::string_view id, std::string_view ext);

// ---- Whole files --------------------------------------------------------------
//
// A definition or type file cut at a line boundary still reads as a valid
// file that lacks its last sections or types, and a model opened on it would
// lose its views or its columns' types. The program's writers therefore open
// such a file with a declaration line and end it with an end line; a file
// that declares the end line and lacks it is refused as damaged. A file
// without the declaration is older than the rule and is checked as before.

// The first line of a definition, the line after the header of a type file.
inline constexpr const char* kWholeFileDeclaration = "; This file ends with the line \"; end of file\".";
inline constexpr const char* kEndOfFileLine = "; end of file";

// True when the text holds the declaration line: a file the program wrote
// whole.
bool DeclaresWholeFile(std::string_view text);
// False when the text declares its end line and does not end with it.
bool EndsAsDeclared(std::string_view text);
// The reason a file that does not end as declared is refused.
std::string CutShortReason();
// The text with the declaration after its first headerLines lines (unless it
// is there) and the end line last (trailing blank lines and earlier end lines
// dropped).
std::string WithDefinitionFileMarks(std::string_view text, std::size_t headerLines);
// The line break the file uses ("\n" or "\r\n"); CR LF for a file that has
// none or does not exist.
std::string DefinitionFileLineBreak(const std::filesystem::path& fileName);
// Every line break of the text as the given one.
std::string WithLineBreaks(std::string_view text, std::string_view lineBreak);
