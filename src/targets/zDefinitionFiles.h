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
// like); empty when the name is not bare.
std::filesystem::path DefinitionsFolderFile(std::string_view fileName);
