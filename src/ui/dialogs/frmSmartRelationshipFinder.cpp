#include "ui/dialogs/frmSmartRelationshipFinder.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "ui/controls/zBaseForm.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zDialogStrip.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

// The "Add Relationship" cells: a grey ground with the check box of the
// candidate centred on it.
class TFinderCheckDelegate : public QStyledItemDelegate {
public:
  TFinderCheckDelegate(QObject* parent, const TPotentialRelationships& candidates)
      : QStyledItemDelegate(parent), candidates_(candidates) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->fillRect(option.rect, QColor(0xE0, 0xE0, 0xE0));
    const auto row = static_cast<std::size_t>(index.row());
    if (row >= candidates_.size()) return;
    QStyleOptionButton box;
    const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
    box.rect = QRect(option.rect.center().x() - indicator.width() / 2, option.rect.center().y() - indicator.height() / 2,
                     indicator.width(), indicator.height());
    box.state = QStyle::State_Enabled | (candidates_[row]->Add ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
  }

private:
  const TPotentialRelationships& candidates_;
};

}  // namespace

TFormSmartRelationshipFinder::TFormSmartRelationshipFinder(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormSmartRelationshipFinder"));
  setWindowTitle(QStringLiteral("Smart relationship finder"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(644, 428);

  auto* layout = new QVBoxLayout(this);
  lInfo = new QLabel(this);
  lInfo->setObjectName(QStringLiteral("lInfo"));
  lInfo->setWordWrap(true);
  lInfo->setText(QStringLiteral(
      "The Smart Relationship Finder found some potential relationships. You can find the relationships in the "
      "list below.\nCheck/Uncheck the relationships. Checked relationships will be added to your data model."));
  layout->addWidget(lInfo);

  auto* strip = new QHBoxLayout;
  sbSelectAll = NewDialogStripButton(this, "sbSelectAll", ":/glyphs/CHECK.png", "Select All", false);
  sbUnselectAll = NewDialogStripButton(this, "sbUnselectAll", ":/glyphs/UNCHECK.png", "Unselect All", false);
  pNumber = new QLabel(this);
  pNumber->setObjectName(QStringLiteral("pNumber"));
  strip->addWidget(sbSelectAll);
  strip->addWidget(sbUnselectAll);
  strip->addStretch(1);
  strip->addWidget(pNumber);
  layout->addLayout(strip);

  sgRelationships = new QTableWidget(this);
  sgRelationships->setObjectName(QStringLiteral("sgRelationships"));
  sgRelationships->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgRelationships->setSelectionMode(QAbstractItemView::NoSelection);
  sgRelationships->verticalHeader()->hide();
  sgRelationships->setColumnCount(5);
  sgRelationships->setHorizontalHeaderLabels(
      {QStringLiteral("Parent"), QStringLiteral("Parent Attributes"), QStringLiteral("Child"),
       QStringLiteral("Child Attributes"), QStringLiteral("Add Relationship")});
  sgRelationships->setItemDelegateForColumn(kAddColumn, new TFinderCheckDelegate(sgRelationships, Candidates));
  layout->addWidget(sgRelationships, 1);

  auto* buttons = new QHBoxLayout;
  bContinue = new QPushButton(QStringLiteral("&Continue"), this);
  bContinue->setObjectName(QStringLiteral("bContinue"));
  bContinue->setDefault(true);
  bCancel = new QPushButton(QStringLiteral("Cancel"), this);
  bCancel->setObjectName(QStringLiteral("bCancel"));
  bHelp = new QPushButton(QStringLiteral("Help"), this);
  bHelp->setObjectName(QStringLiteral("bHelp"));
  buttons->addStretch(1);
  buttons->addWidget(bContinue);
  buttons->addWidget(bCancel);
  buttons->addWidget(bHelp);
  layout->addLayout(buttons);

  connect(bContinue, &QPushButton::clicked, this, GuardedSlot([this] { done(mrOK); }));
  connect(bCancel, &QPushButton::clicked, this, GuardedSlot([this] { done(mrCancel); }));
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Smartrelationshipfinder"); }));
  connect(sbSelectAll, &QToolButton::clicked, this, GuardedSlot([this] { SetAll(true); }));
  connect(sbUnselectAll, &QToolButton::clicked, this, GuardedSlot([this] { SetAll(false); }));
  connect(sgRelationships, &QTableWidget::cellClicked, this,
          GuardedSlot([this](int row, int column) { CellClicked(row, column); }));
}

TFormSmartRelationshipFinder::~TFormSmartRelationshipFinder() = default;

void TFormSmartRelationshipFinder::FindCandidates() {
  Candidates.clear();
  if (DataDictionary != nullptr) FindPotentialRelationships(*DataDictionary, Candidates);
}

int TFormSmartRelationshipFinder::CreateRelationships() {
  if (DataDictionary == nullptr) return 0;
  std::string relationshipTemplate;
  std::string fkTemplate;
  if (TVELProject* project = AppContext().ActiveProject) {
    relationshipTemplate = project->GetNameTemplates().GetValue("RELNAMETEMPLATE");
    fkTemplate = project->GetNameTemplates().GetValue("FKCONNAMETEMPLATE");
  }
  return CreatePotentialRelationships(*DataDictionary, Candidates, relationshipTemplate, fkTemplate);
}

void TFormSmartRelationshipFinder::done(int result) {
  if (result != mrOK) SetAll(false);
  QDialog::done(result);
}

void TFormSmartRelationshipFinder::showEvent(QShowEvent* event) {
  Guarded([this] { FillGrid(); });
  QDialog::showEvent(event);
}

void TFormSmartRelationshipFinder::FillGrid() {
  sgRelationships->setRowCount(static_cast<int>(Candidates.size()));
  int row = 0;
  for (const auto& candidate : Candidates) {
    const QStringList texts = {ToQString(candidate->ParentEntity()->GetName()),
                               ToQString(candidate->ParentAttributesText()),
                               ToQString(candidate->ChildEntity()->GetName()),
                               ToQString(candidate->ChildAttributesText()), QString()};
    for (int column = 0; column < texts.size(); ++column)
      sgRelationships->setItem(row, column, new QTableWidgetItem(texts[column]));
    ++row;
  }
  const QFontMetrics metrics(sgRelationships->font());
  for (int column = 0; column < sgRelationships->columnCount(); ++column) {
    int widest = metrics.horizontalAdvance(sgRelationships->horizontalHeaderItem(column)->text());
    if (column != kAddColumn)
      for (int r = 0; r < sgRelationships->rowCount(); ++r)
        widest = std::max(widest, metrics.horizontalAdvance(sgRelationships->item(r, column)->text()));
    sgRelationships->setColumnWidth(column, widest + 12);
  }
  pNumber->setText(QString::number(Candidates.size()) + QStringLiteral(" potential relationships found."));
}

void TFormSmartRelationshipFinder::SetAll(bool add) {
  for (const auto& candidate : Candidates) candidate->Add = add;
  sgRelationships->viewport()->update();
}

void TFormSmartRelationshipFinder::CellClicked(int row, int column) {
  if (column != kAddColumn || row < 0 || row >= static_cast<int>(Candidates.size())) return;
  Candidates[static_cast<std::size_t>(row)]->Add = !Candidates[static_cast<std::size_t>(row)]->Add;
  sgRelationships->viewport()->update();
}

int FindRelationshipsAfterImport(TVELDataDictionary& model, std::string& message) {
  message.clear();
  TFormSmartRelationshipFinder form(MainWindowWidget());
  form.DataDictionary = &model;
  form.FindCandidates();
  if (form.Candidates.empty()) {
    message = "Smart Relationship Finder did not find any potential relationship.";
    return 0;
  }
  RunModal(form);
  return form.CreateRelationships();
}
