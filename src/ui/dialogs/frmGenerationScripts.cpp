#include "ui/dialogs/frmGenerationScripts.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "project/zProject.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zFormBuilders.h"
#include "ui/editors/zCodePanel.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TFormGenerationScripts::TFormGenerationScripts(QWidget* parent, TVELProject& project)
    : TFormSTD(parent, "FormGenerationScripts"), project_(project) {
  setWindowTitle(QStringLiteral("Pre/post generation scripts"));
  SetSizeable(false);
  bCancel->hide();
  bHelp->hide();
  auto* top = new QWidget(Panel1);
  top->setFixedHeight(32);
  cbScript = MakeNamedLabeled<TVELLabeledComboBox>(top, "cbScript", "Select script to edit:", 120);
  cbScript->setGeometry(4 + cbScript->CaptionWidth(), 6, 260, 21);
  Panel1Layout->addWidget(top);
  CodePanel = new TCodePanel(Panel1);
  Panel1Layout->addWidget(CodePanel, 1);
  resize(584, 325 + kButtonPanelHeight);
  connect(cbScript, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int index) { ScriptChosen(index); }));
}

void TFormGenerationScripts::InitControls() {
  scripts_ = OfferedGenerationScripts(project_.DataDictionary.DatabaseSettings.get());
  shown_ = -1;
  {
    const QSignalBlocker quiet(cbScript);
    cbScript->clear();
    for (const TGenerationScriptEntry& script : scripts_) cbScript->addItem(QString::fromUtf8(script.Caption));
    cbScript->setCurrentIndex(-1);
  }
  cbScript->setCurrentIndex(0);
}

void TFormGenerationScripts::StoreShownScript() {
  if (shown_ < 0 || shown_ >= static_cast<int>(scripts_.size())) return;
  project_.GetCommonSettings().SetValue(scripts_[static_cast<std::size_t>(shown_)].Key, CodePanel->GetCode());
}

void TFormGenerationScripts::ScriptChosen(int index) {
  StoreShownScript();
  shown_ = index;
  if (index < 0 || index >= static_cast<int>(scripts_.size())) return;
  CodePanel->SetCode(project_.GetCommonSettings().GetValue(scripts_[static_cast<std::size_t>(index)].Key));
}

void TFormGenerationScripts::ApplyChanges() { StoreShownScript(); }

void ShowGenerationScripts() {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) return;
  TFormGenerationScripts form(MainWindowWidget(), *project);
  RunModal(form);
}
