#include "ui/dialogs/zTextWindows.h"

#include "ui/controls/zUIApplication.h"
#include "ui/editors/frmExtendedEditor.h"
#include "ui/editors/zEditor.h"
#include "utils/zFileUtils.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"

std::string EditTextInEditor(std::string_view text, std::string_view caption) {
  TFormExtendedEditor form(MainWindowWidget());
  form.setWindowTitle(ToQString(caption));
  form.Editor->SetText(text);
  form.Editor->ApplyEditorSettings();
  if (RunModal(form) != mrOK) return std::string(text);
  return NormalizeLineBreaks(form.Editor->GetText());
}

std::string EditText(std::string_view text) { return EditTextInEditor(text, "Text editor"); }

// Files are read as text from outside (BOM, UTF-8, else Windows-1252) and
// never written back.
void ViewTextFile(const std::filesystem::path& fileName) {
  const std::string text = ReadTextFile(fileName);
  EditTextInEditor(text, "File : " + fileName.string());
}

void ShowFileInTextViewer(const std::filesystem::path& fileName) { EditText(ReadTextFile(fileName)); }
