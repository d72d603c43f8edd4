#pragma once
// The application options kept under the program's settings key: the groups
// Application, Options, Search and CodeEditor, read once at start and written
// once at close, and the start-up's checks of the folders they name. The
// diagram and relationship values go to the application context, where the
// engine reads them; the rest live here.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "utils/zGraphicUtils.h"

struct TVELProgramOptions {
  // Application.
  bool FirstRun = false;
  std::string FirstRunModel;
  // Options. Folders end in one "/".
  std::filesystem::path LastDirectory;
  std::filesystem::path DataDirectory;
  std::filesystem::path LogFilesDirectory;
  std::filesystem::path PackagesDirectory;
  std::string SortAttributes;
  bool ConfirmDeletions = false;
  bool AutoOpen = false;
  bool DisplaySchemaNamesInObjectBrowser = false;
  std::string LastGeneratedFile;
  std::string Filters;
  bool UseAppFont = false;
  TFont AppFont;
  // Search.
  std::string SearchText;
  std::string ReplaceText;
  bool SearchCaseSensitive = false;
  std::string UnselectedScopeList;
  // CodeEditor.
  std::string CodeEditorOptions;
  std::string SyntaxStyleSettings;
};

// The program's options; start values until ReadApplicationOptions ran.
TVELProgramOptions& ProgramOptions();

// The defaults of the three folder options, each with a trailing "/".
std::filesystem::path DefaultDataDirectory();
std::filesystem::path DefaultPackagesDirectory();
std::filesystem::path DefaultLogFilesDirectory();

// Reads the four groups. A value that does not read as its type takes its
// default and the group's message is shown once; the values after it are
// still read. Fills the context's diagram and relationship options and its
// packages folder as well.
void ReadApplicationOptions();
// Nothing while FirstRun is on. A failure stops the writes and shows why.
void WriteApplicationOptions();
void WriteApplicationKey();

// The start-up's folder steps that need no window.
// False, with the error shown, when definitions/ is missing beside the program.
bool CheckDefinitionsFolder();
// A data, packages or log files folder that does not exist is set to its
// default, with a message each.
void CheckOptionFolders();
// The first run's reset of the three folders, without messages.
void ResetOptionFolders();

// "rrggbb" with an optional "#" as r + g * 256 + b * 65536.
TColor ParseHexColor(std::string_view text);
