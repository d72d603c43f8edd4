#include "ui/dialogs/frmHiddenAttributes.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "project/zProject.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

bool ReplaceHidingRules(TVELProject& project, const TStringList& lines) {
  if (lines == project.Settings.HidingRules) return false;
  project.Settings.HidingRules = lines;
  project.RefreshAllDiagrams();
  return true;
}

TFormHiddenAttributes::TFormHiddenAttributes(QWidget* parent, TVELProject& project)
    : TFormSTDDialog(parent, "FormHiddenAttributes"), Project(project) {
  setWindowTitle(QStringLiteral("Globally hidden attributes"));
  HelpTopic = "Hidingattributes";
  auto* layout = new QVBoxLayout(pMain);
  auto label = [&](const char* text, bool wrap) {
    auto* caption = new QLabel(QString::fromUtf8(text), pMain);
    caption->setWordWrap(wrap);
    layout->addWidget(caption);
  };
  label("Here you can define the attributes you want to hide in the diagrams by defining attribute name matches. "
        "Each line represents an attribute name match.",
        true);
  label("Please note that you can also hide individual attributes. Select the entity's context menu \"Show/hide "
        "attributes\" to hide individual attributes.",
        true);
  label("Examples:", false);
  label("1. myattribute: attributes with name \"myattribute\" will be hidden in all diagrams.", true);
  label("2. [mydiagram].myattribute: attributes with name \"myattribute\" in diagram \"mydiagram\" will be hidden.",
        true);
  label("Attribute name matches:", false);
  memHiddenAttributes = new QPlainTextEdit(pMain);
  memHiddenAttributes->setObjectName(QStringLiteral("memHiddenAttributes"));
  layout->addWidget(memHiddenAttributes, 1);
  pMain->setMinimumSize(460, 360);
}

void TFormHiddenAttributes::InitControls() {
  Changed = false;
  memHiddenAttributes->setPlainText(ToQString(JoinStrings(Project.Settings.HidingRules, "\n")));
}

void TFormHiddenAttributes::AfterShow() { memHiddenAttributes->setFocus(); }

void TFormHiddenAttributes::ApplyChanges() {
  const std::string text = FromQString(memHiddenAttributes->toPlainText());
  Changed = ReplaceHidingRules(Project, text.empty() ? TStringList{} : SplitLines(text));
}

bool ShowHiddenAttributes(QWidget* mainWindow) {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) return false;
  TFormHiddenAttributes form(mainWindow != nullptr ? mainWindow : MainWindowWidget(), *project);
  return RunModal(form) == mrOK;
}
