#include "ui/dialogs/frmComparisonRules.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>
#include <QTreeView>
#include <QVBoxLayout>

#include "compare/zDDComparer.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zComparisonDialogParts.h"
#include "utils/zPrompts.h"

TVELComparisonRulesGrid::TVELComparisonRulesGrid(QWidget* parent) : TVELGrid(parent) {
  View()->installEventFilter(this);
}

bool TVELComparisonRulesGrid::CanEditCell(const TVELGridNode* node, int column) const {
  return column >= 0 && column <= 2 && TVELGrid::CanEditCell(node, column);
}

bool TVELComparisonRulesGrid::eventFilter(QObject* watched, QEvent* event) {
  // The flag columns have no editor to take Space, so the view's own key
  // handling would only move the selection.
  if (watched == View() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    const int column = FocusedColumn();
    if (column >= 0 && column < static_cast<int>(ColumnKinds.size()) && ColumnKinds[column] == gekCheckBox) {
      Guarded([&] { DoColumnClick(column); });
      return true;
    }
  }
  return TVELGrid::eventFilter(watched, event);
}

TFormComparisonRules::TFormComparisonRules(QWidget* owner, TVELComparisonRules& rules)
    : TFormSTD(owner, "FormComparisonRules"), rules_(rules) {
  setWindowTitle(QStringLiteral("Custom comparison rules"));
  resize(640, 380);
  VELInfoLabel1 = new TVELInfoLabel(Panel1);
  VELInfoLabel1->setObjectName(QStringLiteral("VELInfoLabel1"));
  VELInfoLabel1->SetCaption(QStringLiteral(
      "With custom comparison rules you can control what will be seen as a difference or not. You define search "
      "and replace criteria which will be applied to both schemas. This way you can eliminate unwanted "
      "differences. Regular expressions are supported."));
  Panel1Layout->addWidget(VELInfoLabel1);
  pComparisonRules = new QWidget(Panel1);
  pComparisonRules->setObjectName(QStringLiteral("pComparisonRules"));
  auto* layout = new QVBoxLayout(pComparisonRules);
  layout->setContentsMargins(8, 8, 8, 8);
  Panel1Layout->addWidget(pComparisonRules, 1);

  Grid = new TVELComparisonRulesGrid(pComparisonRules);
  Grid->setObjectName(QStringLiteral("Grid"));
  layout->addWidget(Grid);
  Grid->AddColumn("Name of rule", "objectname", 180, gekText);
  Grid->AddColumn("Text to find", "texttofind", 120, gekText);
  Grid->AddColumn("Replace with", "replacetext", 120, gekText);
  Grid->AddColumn("Case sensitive", "casesensitive", 80, gekCheckBox);
  Grid->AddColumn("Whole words only", "wholewordsonly", 80, gekCheckBox);
  Grid->AddColumn("Is regular expression", "IsRegularExpression", 80, gekCheckBox);
  // The designed widths were made for other fonts: a heading is never cut.
  QHeaderView* header = Grid->View()->header();
  int total = 0;
  for (int column = 0; column < Grid->ColumnCount(); ++column) {
    const QString caption = Grid->Model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    header->resizeSection(column, std::max(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption) + 16));
    total += header->sectionSize(column);
  }
  resize(std::max(width(), total + 72), height());
  Grid->Rows = &rules_;
  Grid->SetButtons(4 | 16);
  Grid->OnButtonClick = [this](QObject* button) { GridButtonClick(button); };
  Grid->SetAddHint("Add comparison rule");
  Grid->SetDeleteHint("Delete comparison rule");
}

TFormComparisonRules::~TFormComparisonRules() {
  Grid->Clear();
  Grid->Rows = nullptr;
}

void TFormComparisonRules::InitControls() {
  TFormSTD::InitControls();
  FitInfoLabel(*VELInfoLabel1, width() - 16);
  Grid->Refresh();
}

void TFormComparisonRules::AddNewRule() {
  TVELComparisonRule* rule = rules_.AddRule();
  rule->SetName("New rule");
  rule->TextToFind = "Text to find";
  rule->ReplaceText = "Replace text";
  Grid->Refresh();
  Grid->SelectObject(rule);
  Grid->setFocus();
}

void TFormComparisonRules::DeleteFocusedRule() {
  TVELNamedObject* rule = Grid->GetFocusedObject();
  if (rule == nullptr) return;
  // The grid's row goes first: it must not paint a freed rule.
  Grid->Clear();
  rules_.DeleteObject(rule);
}

void TFormComparisonRules::GridButtonClick(QObject* button) {
  if (button == Grid->AddButton)
    AddNewRule();
  else if (button == Grid->DeleteButton)
    DeleteFocusedRule();
  Grid->Refresh();
}

bool EditComparisonRules(std::string& rulesText) {
  TVELComparisonRules rules;
  ParseComparisonRules(rulesText, rules);
  TFormComparisonRules form(MainWindowWidget(), rules);
  if (RunModal(form) != mrOK) return false;
  rulesText = ComparisonRulesToText(rules);
  return true;
}
