/*
 * Asks before files are overwritten, folders created or objects deleted, lets the user choose a
 * file to save, and opens files with the desktop. The small questions are building blocks:
 * PrepareOutputFile chains the overwrite and folder questions, and SaveFileDialog ends with the
 * overwrite question. File system calls take an error code instead of throwing, so a failed check
 * shows up as a plain answer. TVELQtPrompter implements the prompter interface by passing each
 * request to the dialog box or the progress form.
 */
#include "ui/controls/zDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include <system_error>

#include "ui/controls/frmDialog.h"
#include "ui/controls/frmProgress.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zEncoding.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"

namespace fs = std::filesystem;

bool ConfirmOverwrite(const fs::path& fileName) {
  std::error_code ec;
  // If the check itself fails, exists returns false, so the file counts as absent and nothing is
  // asked.
  if (!fs::exists(fileName, ec)) return true;
  return Confirm(Fmt("File \"%s\" already exists. Overwrite?", fileName));
}

bool AskCreateDirectory(const fs::path& folder) {
  std::error_code ec;
  // A bare name such as "out.txt" has an empty parent path, which stands for the current folder
  // and needs no question.
  if (folder.empty() || fs::is_directory(folder, ec)) return true;
  if (!Confirm(Fmt("Directory \"%s\" does not exist. Create this directory now?", folder))) return false;
  fs::create_directories(folder, ec);
  return true;
}

bool PrepareOutputFile(const fs::path& fileName) {
  if (TrimView(fileName.string()).empty()) return false;
  if (!ConfirmOverwrite(fileName)) return false;
  if (!AskCreateDirectory(fileName.parent_path())) return false;
  std::error_code ec;
  // The old file is deleted only after both questions have passed, so a refusal leaves it
  // untouched.
  fs::remove(fileName, ec);
  return true;
}

bool ConfirmDelete(std::string_view description) {
  if (!ProgramOptions().ConfirmDeletions) return true;
  if (description.empty()) return Confirm("Are you sure that you want to delete the selected object(s)?");
  return Confirm(Fmt("Are you sure that you want to delete %s?", description));
}

QStringList ToQtFileFilters(std::string_view filter) {
  TStringList parts;
  SplitString(filter, parts, "|");
  QStringList filters;
  // Steps through pairs; a last description without a pattern is dropped. "Images|*.png;*.bmp"
  // becomes "Images (*.png *.bmp)", because Qt separates patterns by spaces. "Images
  // (*.png;*.bmp)" with the same patterns does not end in the spaced form, so that form is added
  // after it.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    QString description = ToQString(parts[i]).trimmed();
    QString patterns = ToQString(parts[i + 1]);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    patterns = patterns.simplified();
    // Qt reads the patterns from the last parentheses; a description that
    // already ends in them is kept as it is.
    if (!description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
      description += QStringLiteral(" (") + patterns + QLatin1Char(')');
    filters << description;
  }
  return filters;
}

fs::path SaveFileDialog(const fs::path& fileName, const fs::path& initialFolder, std::string_view filter,
                        std::string_view defaultExtension) {
  QFileDialog dialog(MainWindowWidget());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The overwrite question is the program's own, asked below.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(ToQtFileFilters(filter));
  dialog.setDefaultSuffix(ToQString(defaultExtension));
  // The folder is set before the file because selecting a file with a full path moves the dialog
  // to that file's folder; fileName therefore wins over initialFolder.
  if (!initialFolder.empty()) dialog.setDirectory(ToQPath(initialFolder));
  if (!fileName.empty()) dialog.selectFile(ToQPath(fileName));
  if (RunModal(dialog) != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return {};
  const fs::path result = FromQPath(chosen.first());
  // A refused overwrite gives the same empty path as Cancel, so callers have one case to test.
  return ConfirmOverwrite(result) ? result : fs::path();
}

int OpenWithShell(const fs::path& workingFolder, const fs::path& fileName) {
  const fs::path file = fileName.is_relative() && !workingFolder.empty() ? workingFolder / fileName : fileName;
  std::error_code ec;
  if (!fs::exists(file, ec)) return 2;
  const fs::path absolute = fs::absolute(file, ec);
  // An opener set in the application context takes the place of the desktop service. It receives
  // the absolute file and its folder, and its yes or no is turned into 33 or 31.
  if (const auto& opener = AppContext().ShellOpener) return opener(absolute, absolute.parent_path()) ? 33 : 31;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQPath(absolute))) ? 33 : 31;
}

bool ShowWrittenFile(const fs::path& file, std::string_view what) {
  const int opened = OpenWithShell(file.parent_path(), file);
  // Codes above 32 mean success, so 33 returns here, while 2 and 31 each lead to a message of
  // their own.
  if (opened > 32) return true;
  std::error_code ec;
  const fs::path whole = fs::absolute(file, ec);
  // If the absolute path cannot be worked out, the message uses the name as it was given.
  const std::string name = PathForMessage(ec ? file : whole);
  if (opened == 2)
    ShowError(std::string(what) + " \"" + name + "\" cannot be shown: the file is not there.");
  else
    ShowInfo(std::string(what) + " was saved to \"" + name +
             "\". No program was found that can show it; open the file from there.");
  return false;
}

bool TVELQtPrompter::Confirm(std::string_view question) {
  // Only mrYes agrees; any other result of the box counts as No.
  return ShowDialog("mbYes,mbNo", "+&Yes,&No", question, dkQuestion) == mrYes;
}

void TVELQtPrompter::ShowInfo(std::string_view text) { ShowDialog("mbOK", "+&OK", text, dkInformation); }

void TVELQtPrompter::ShowError(std::string_view text) { ShowDialog("mbOK", "+&OK", text, dkError); }

int TVELQtPrompter::ShowDialog(std::string_view ids, std::string_view captions, std::string_view message,
                               uint8_t kind) {
  return ExecuteDialogBox(ids, captions, message, kind);
}

void TVELQtPrompter::ShowProgress(std::string_view message) { ShowProgressForm(message); }

void TVELQtPrompter::StepProgress(std::string_view message) { StepProgressForm(message); }

void TVELQtPrompter::HideProgress() { HideProgressForm(); }
