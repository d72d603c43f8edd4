#pragma once
// The one-line dialogs every window uses, and the prompter that shows the
// engine's questions and progress in the program's own boxes.
#include <QStringList>
#include <filesystem>
#include <string>
#include <string_view>

#include "utils/zPrompts.h"

// True when the file does not exist; otherwise asks
// File "<name>" already exists. Overwrite?
bool ConfirmOverwrite(const std::filesystem::path& fileName);
// True for an empty name or an existing folder; otherwise asks
// Directory "<folder>" does not exist. Create this directory now?
// and on Yes creates it with its parents. A failed creation still answers
// true: the following write reports the failure.
bool AskCreateDirectory(const std::filesystem::path& folder);
// False for a blank name, a refused overwrite or a refused folder (asked in
// that order); otherwise deletes an existing file and returns true.
bool PrepareOutputFile(const std::filesystem::path& fileName);
// True without a question when the "confirmdeletions" option is off;
// otherwise asks "Are you sure that you want to delete <description>?"
// ("the selected object(s)" for an empty description).
bool ConfirmDelete(std::string_view description);

// The filter as Qt's name filters: pairs of description and pattern joined
// by "|" ("Text file (*.txt)|*.txt|All files (*.*)|*.*"), patterns separated
// by ";".
QStringList ToQtFileFilters(std::string_view filter);
// The chosen name, after ConfirmOverwrite; empty when cancelled or refused.
std::filesystem::path SaveFileDialog(const std::filesystem::path& fileName, const std::filesystem::path& initialFolder,
                                     std::string_view filter, std::string_view defaultExtension);
// The shell's answer in its old codes: 2 when the file does not exist, 33
// when the desktop opened it, 31 when it could not. A relative name is taken
// in the working folder.
int OpenWithShell(const std::filesystem::path& workingFolder, const std::filesystem::path& fileName);
// Shows a file the program wrote with the desktop's program for it; where
// the desktop has none, or the file is not there, a message names the file
// with its whole path, so the user can still find it. False then.
bool ShowWrittenFile(const std::filesystem::path& file, std::string_view what);

// The engine's questions in the program's message box and progress window.
class TVELQtPrompter : public IVELPrompter {
public:
  bool Confirm(std::string_view question) override;
  void ShowInfo(std::string_view text) override;
  void ShowError(std::string_view text) override;
  int ShowDialog(std::string_view ids, std::string_view captions, std::string_view message, uint8_t kind) override;
  void ShowProgress(std::string_view message) override;
  void StepProgress(std::string_view message) override;
  void HideProgress() override;
};
