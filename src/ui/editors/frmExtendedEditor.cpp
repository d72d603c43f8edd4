/*
 * Gives one code editor all the spare height of the dialog and applies the editor options again
 * whenever InitControls runs.
 */
#include "ui/editors/frmExtendedEditor.h"

#include <QVBoxLayout>

#include "ui/editors/zEditor.h"

TFormExtendedEditor::TFormExtendedEditor(QWidget* parent) : TFormSTD(parent, "FormExtendedEditor") {
  setWindowTitle(QStringLiteral("Editor"));
  resize(660, 507);
  Editor = new TVELEditor(Panel1);
  Panel1Layout->addWidget(Editor, 1);
}

void TFormExtendedEditor::InitControls() { Editor->ApplyEditorSettings(); }
