#pragma once
// The program's command line: a project file opens it; a project file and the
// option "-generate" generate its database scripts without a window. The
// decision is a function of the arguments and of which files exist, so the
// program entry, the main window and tests share it.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "elements/zSettingsList.h"
#include "utils/zStringUtils.h"

inline constexpr const char* kNoValidFileMessage = "Command line options used and no valid file was given.";
inline constexpr const char* kGenerateRequiredMessage = "Command line option \"-generate\" is required.";

// Quoted by '"' or "'" (a doubled quote inside stands for one); anything else
// is returned as it is.
std::string DequoteParameter(std::string_view text);
// For every argument that begins with "-" and is one of the known options
// (without regard to case): the option without "-" gets "YES".
void ParseCommandLineOptions(const std::vector<std::string>& arguments, const TStringList& knownOptions,
                             TVELSettingsList& values);
// Raises the message when the values hold no "generate".
void CheckCommandLineOptions(const TVELSettingsList& values);

enum class TCommandLineAction { Nothing, Open, Generate, Error };

struct TCommandLineDecision {
  TCommandLineAction Action = TCommandLineAction::Nothing;
  std::filesystem::path FileName;
  std::string ErrorText;
};

using TFileExistsFunction = std::function<bool(const std::filesystem::path& fileName)>;

// The arguments after the program's name. Without fileExists the file system
// answers.
TCommandLineDecision ProcessCommandLine(const std::vector<std::string>& arguments,
                                        const TFileExistsFunction& fileExists = {});
// An argument equal to "-generate" in any case: the run needs no window.
bool IsBatchCommandLine(const std::vector<std::string>& arguments);
