#include "ui/dialogs/frmApplyNameTemplates.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "project/zNamingTools.h"
#include "project/zProject.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"

TFormApplyNameTemplates::TFormApplyNameTemplates(QWidget* parent, std::string templateKey)
    : TFormSimple(parent, "FormApplyNameTemplates"), TemplateKey(std::move(templateKey)) {
  setWindowTitle(QStringLiteral("Apply name templates"));
  resize(420, 230);
  bOK->setText(QStringLiteral("Apply"));
  lInfo = new QLabel(Panel1);
  lInfo->setObjectName(QStringLiteral("lInfo"));
  lInfo->setWordWrap(true);
  Panel1Layout->addWidget(lInfo);
  rgScope = new QGroupBox(QStringLiteral("Apply the name template to the following names: "), Panel1);
  rgScope->setObjectName(QStringLiteral("rgScope"));
  auto* layout = new QVBoxLayout(rgScope);
  rbAll = new QRadioButton(QStringLiteral("All"), rgScope);
  rbEmptyNames = new QRadioButton(QStringLiteral("Empty names (name = '')"), rgScope);
  layout->addWidget(rbAll);
  layout->addWidget(rbEmptyNames);
  Panel1Layout->addWidget(rgScope);
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Applyingnametemplates"); }));
}

void TFormApplyNameTemplates::InitControls() {
  std::string current;
  if (TVELProject* project = AppContext().ActiveProject) current = project->GetNameTemplates().GetValue(TemplateKey);
  lInfo->setText(QString::fromStdString(NameTemplateInfoText(TemplateKey, current)));
  rbAll->setChecked(true);
}

bool ShowApplyNameTemplates(const std::string& templateKey, QWidget* mainWindow) {
  TFormApplyNameTemplates form(mainWindow != nullptr ? mainWindow : MainWindowWidget(), templateKey);
  if (RunModal(form) != mrOK) return false;
  const TVELNameScope scope = form.rbEmptyNames->isChecked() ? TVELNameScope::EmptyNames : TVELNameScope::All;
  const int count = ApplyNameTemplateToObjects(templateKey, scope);
  ShowInfo(Fmt("%s names changes.", count));
  return true;
}
