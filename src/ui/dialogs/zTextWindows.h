#pragma once
// The small text windows that show or edit one text or file in a code
// editor: the shape popup's statements, the to-do list, the generated files
// and the report run use them.
#include <filesystem>
#include <string>
#include <string_view>

// The edited text on OK, each line followed by CR LF; the given text on any
// other close.
std::string EditTextInEditor(std::string_view text, std::string_view caption);
// As EditTextInEditor, captioned "Text editor".
std::string EditText(std::string_view text);
// The file's text captioned "File : <file>"; edits are dropped. A file that
// cannot be read raises before any window shows.
void ViewTextFile(const std::filesystem::path& fileName);
// The file's text captioned "Text editor"; edits are dropped.
void ShowFileInTextViewer(const std::filesystem::path& fileName);
