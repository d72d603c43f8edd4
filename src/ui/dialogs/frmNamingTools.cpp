#include "ui/dialogs/frmNamingTools.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/zDataDictionary.h"
#include "project/zNamingTools.h"
#include "project/zProject.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"

TFormNamingTool::TFormNamingTool(QWidget* parent) : TFormSimple(parent, "FormNamingTool") {
  setWindowTitle(QStringLiteral("Change case of names"));
  SetSizeable(false);
  bOK->setText(QStringLiteral("Change case"));
  auto* panel = new QWidget(Panel1);
  Panel1Layout->addWidget(panel);
  gpApplyTo = new QGroupBox(QStringLiteral("Apply changes to: "), panel);
  gpApplyTo->setObjectName(QStringLiteral("gpApplyTo"));
  auto box = [this](const char* name, const char* caption) {
    auto* check = new QCheckBox(QString::fromUtf8(caption), gpApplyTo);
    check->setObjectName(QString::fromLatin1(name));
    return check;
  };
  chEntityName = box("chEntityName", "Entity name");
  chRelationshipName = box("chRelationshipName", "Relationship name");
  chSubCategoryName = box("chSubCategoryName", "Subcategory name");
  chSequenceName = box("chSequenceName", "Sequence name");
  chTriggerName = box("chTriggerName", "Trigger name");
  chIndexName = box("chIndexName", "Index name");
  chAttributeName = box("chAttributeName", "Attribute name");
  chDomainName = box("chDomainName", "Domain name");
  chViewName = box("chViewName", "View name");
  chProcedureName = box("chProcedureName", "Procedure name");
  chRuleName = box("chRuleName", "Rule name");
  cbCase = new TVELLabeledComboBox(panel);
  cbCase->setObjectName(QStringLiteral("cbCase"));
  cbCase->BoundLabel()->SetCaption(QStringLiteral("Change case to:"));
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Modifyingobjectnames"); }));
}

void TFormNamingTool::InitControls() {
  cbCase->clear();
  for (int format = tfUpperCase; format <= tfFirstCharAfterUnderscoreUpper; ++format)
    cbCase->addItem(QString::fromUtf8(kTextFormatNames[format]));
  cbCase->setCurrentIndex(0);

  const TVELProject* project = AppContext().ActiveProject;
  const TVELCaseChangeOffer offer =
      CaseChangeOfferFor(project != nullptr ? project->DataDictionary.DatabaseSettings.get() : nullptr);
  chTriggerName->setVisible(offer.Trigger);
  chSequenceName->setVisible(offer.Sequence);
  chViewName->setVisible(offer.View);
  chProcedureName->setVisible(offer.Procedure);
  chRuleName->setVisible(offer.Rule);

  // Visible boxes stacked 22 apart; the form grows with them.
  int top = 18;
  for (QCheckBox* check : {chEntityName, chRelationshipName, chSubCategoryName, chSequenceName, chTriggerName,
                           chIndexName, chAttributeName, chDomainName, chViewName, chProcedureName, chRuleName}) {
    if (check->isHidden()) continue;
    check->setGeometry(8, top, 200, 20);
    top += 22;
  }
  gpApplyTo->setGeometry(8, 8, 240, top + 4);
  cbCase->setGeometry(110, gpApplyTo->geometry().bottom() + 12, 138, cbCase->sizeHint().height());
  cbCase->PositionLabel();
  const int panelHeight = cbCase->geometry().bottom() + 12;
  setFixedSize(264, panelHeight + kButtonPanelHeight + 20);
}

void TFormNamingTool::done(int result) {
  if (result == mrOK) {
    TVELCaseChangeKinds kinds;
    auto on = [](const QCheckBox* check) { return !check->isHidden() && check->isChecked(); };
    kinds.Entity = on(chEntityName);
    kinds.Relationship = on(chRelationshipName);
    kinds.SubCategory = on(chSubCategoryName);
    kinds.Sequence = on(chSequenceName);
    kinds.Trigger = on(chTriggerName);
    kinds.Index = on(chIndexName);
    kinds.Attribute = on(chAttributeName);
    kinds.Domain = on(chDomainName);
    kinds.View = on(chViewName);
    kinds.Procedure = on(chProcedureName);
    kinds.Rule = on(chRuleName);
    const TVELTextFormat format = TextFormatFromName(cbCase->currentText().toStdString());
    if (!Guarded([&] { ChangeCaseOfNames(kinds, format); })) return;
  }
  TFormSimple::done(result);
}

bool ShowNamingTool() {
  TFormNamingTool form(MainWindowWidget());
  return RunModal(form) == mrOK;
}
