#pragma once
// The report settings that name files of the output folder, and what keeps
// each of them there: a template comes from anywhere, and a name such as
// "../../.bashrc" in it would otherwise have the report write over a file of
// the user's choosing with lines the template sets.
#include <string_view>

class TVELSettingsList;

// CSSFILENAMETOUSE, ERFILEDIAGRAM and every key starting with "FILE".
bool IsReportFileNameKey(std::string_view key);
// A name that stays in its folder: no "/" or "\", not "." or "..", no
// control character. Empty counts as bare (the key is unused).
bool IsBareReportFileName(std::string_view name);
// Raises EVELError naming the first file-name key whose value is not a bare
// name, before anything is applied.
void CheckReportFileNames(const TVELSettingsList& documentSettings);
// Style values (keys starting with "CSS") end at their first line break: a
// value goes into one line of the style sheet.
void CutReportStyleValues(TVELSettingsList& documentSettings);
