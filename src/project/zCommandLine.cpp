#include "project/zCommandLine.h"

#include <system_error>

#include "utils/zCaseFold.h"
#include "utils/zError.h"

namespace {

std::string UnquoteWith(std::string_view text, char quote) {
  // The text after the opening quote up to the closing one; a doubled quote
  // inside is one quote. A missing closing quote takes the rest.
  std::string result;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != quote) {
      result += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == quote) {
      result += quote;
      ++i;
      continue;
    }
    break;
  }
  return result;
}

bool FileExistsOnDisk(const std::filesystem::path& fileName) {
  std::error_code ec;
  return !fileName.empty() && std::filesystem::is_regular_file(fileName, ec);
}

}  // namespace

std::string DequoteParameter(std::string_view text) {
  if (!text.empty() && (text.front() == '"' || text.front() == '\'')) return UnquoteWith(text, text.front());
  return std::string(text);
}

void ParseCommandLineOptions(const std::vector<std::string>& arguments, const TStringList& knownOptions,
                             TVELSettingsList& values) {
  for (const std::string& argument : arguments) {
    if (argument.empty() || argument.front() != '-') continue;
    for (const std::string& known : knownOptions)
      if (SameText(argument, known)) values.SetValue(argument.substr(1), "YES");
  }
}

void CheckCommandLineOptions(const TVELSettingsList& values) {
  if (values.IndexOf("generate") < 0) throw EVELError(kGenerateRequiredMessage);
}

TCommandLineDecision ProcessCommandLine(const std::vector<std::string>& arguments,
                                        const TFileExistsFunction& fileExists) {
  const TFileExistsFunction& exists = fileExists ? fileExists : TFileExistsFunction(FileExistsOnDisk);
  TCommandLineDecision decision;
  if (arguments.empty()) return decision;
  const std::filesystem::path fileName = DequoteParameter(arguments.front());
  if (arguments.size() == 1) {
    if (exists(fileName)) {
      decision.Action = TCommandLineAction::Open;
      decision.FileName = fileName;
    }
    return decision;
  }
  if (!exists(fileName)) {
    decision.Action = TCommandLineAction::Error;
    decision.ErrorText = kNoValidFileMessage;
    return decision;
  }
  TVELSettingsList values;
  ParseCommandLineOptions(arguments, {"-generate"}, values);
  try {
    CheckCommandLineOptions(values);
  } catch (const EVELError& error) {
    decision.Action = TCommandLineAction::Error;
    decision.ErrorText = error.Message();
    return decision;
  }
  decision.Action = TCommandLineAction::Generate;
  decision.FileName = fileName;
  return decision;
}

bool IsBatchCommandLine(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments)
    if (SameText(argument, "-generate")) return true;
  return false;
}
