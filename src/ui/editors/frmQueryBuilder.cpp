#include "ui/editors/frmQueryBuilder.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zUIApplication.h"
#include "ui/editors/zQueryWorkArea.h"
#include "utils/zAppContext.h"
#include "utils/zQtText.h"

namespace {

constexpr int kQueryFieldColumnWidths[qfColumnCount] = {11, 100, 64, 100, 40, 80, 80, 64, 80};
const char* const kQueryFieldColumnCaptions[qfColumnCount] = {"",         "Field",    "Table", "Alias", "Sort",
                                                         "Function", "Criteria", "Or",    "Having"};

TVELDataDictionary* QueryBuilderActiveModel() {
  TVELProject* project = AppContext().ActiveProject;
  return project ? &project->DataDictionary : nullptr;
}

}  // namespace

TFormQueryBuilder::TFormQueryBuilder(QWidget* parent, TVELDataDictionary* model)
    : TFormSimple(parent, "FormQueryBuilder"), model_(model ? model : QueryBuilderActiveModel()) {
  resize(684, 532);
  setWindowTitle(QStringLiteral("Query Builder"));
  bHelp->hide();

  Splitter1 = new QSplitter(Qt::Horizontal, Panel1);
  GSCQBWorkArea = new TQueryWorkArea(Splitter1);
  ListBox1 = new QListWidget(Splitter1);
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Splitter1->addWidget(GSCQBWorkArea);
  Splitter1->addWidget(ListBox1);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter1->setSizes({684 - 184 - 16, 184});
  Panel1Layout->addWidget(Splitter1, 1);

  GSCQBGrid = new QTableWidget(0, qfColumnCount, Panel1);
  GSCQBGrid->setFixedHeight(120);
  GSCQBGrid->verticalHeader()->hide();
  GSCQBGrid->verticalHeader()->setDefaultSectionSize(16);
  for (int i = 0; i < qfColumnCount; ++i) {
    GSCQBGrid->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::fromUtf8(kQueryFieldColumnCaptions[i])));
    GSCQBGrid->setColumnWidth(i, kQueryFieldColumnWidths[i]);
  }
  Panel1Layout->addWidget(GSCQBGrid);

  CheckBox1 = new QCheckBox(QStringLiteral("Use 'Group By' clause"), Panel1);
  Panel1Layout->addWidget(CheckBox1);

  SQLCommand = new QPlainTextEdit(Panel1);
  SQLCommand->setReadOnly(true);
  SQLCommand->setFixedHeight(89);
  QPalette face = SQLCommand->palette();
  face.setColor(QPalette::Base, face.color(QPalette::Button));
  SQLCommand->setPalette(face);
  SQLCommand->setPlainText(QStringLiteral("Click here to generate script"));
  Panel1Layout->addWidget(SQLCommand);

  GSCQBWorkArea->OnGetTableFields = [this](const std::string& table, TStringList& fields) {
    GSCQBWorkAreaGetTableFields(table, fields);
  };
  GSCQBWorkArea->OnRemoveTable = [this](const std::string& table) { GSCQBWorkAreaRemoveTable(table); };
  GSCQBWorkArea->OnChange = [this] { GSCQBWorkAreaChange(); };
  if (model_ != nullptr) {
    const TVELDatabaseSettings* settings = model_->DatabaseSettings.get();
    GSCQBWorkArea->Query.QuoteName = [settings](std::string_view name) { return settings->QuoteDMLName(name); };
  }
  connect(GSCQBGrid, &QTableWidget::cellChanged, this,
          GuardedSlot([this](int row, int column) { FieldCellChanged(row, column); }));
  connect(CheckBox1, &QCheckBox::clicked, this, GuardedSlot([this] { CheckBox1Click(); }));
  ListBox1->viewport()->installEventFilter(this);
  SQLCommand->viewport()->installEventFilter(this);
}

TFormQueryBuilder::~TFormQueryBuilder() {
  ListBox1->viewport()->removeEventFilter(this);
  SQLCommand->viewport()->removeEventFilter(this);
  // The work area's handlers reach this form: none may run once it goes.
  GSCQBWorkArea->OnChange = nullptr;
  GSCQBWorkArea->OnRemoveTable = nullptr;
  GSCQBWorkArea->OnGetTableFields = nullptr;
}

void TFormQueryBuilder::FormShow() {
  EntityIDs.clear();
  ListBox1->clear();
  if (model_ == nullptr) return;
  for (const TVELNamedObject* object : *model_) {
    const auto* entity = dynamic_cast<const TVELEntity*>(object);
    if (entity == nullptr) continue;
    EntityIDs.push_back(entity->ID);
    ListBox1->addItem(ToQString(entity->GetNonQuotedQualifiedName()));
  }
}

std::string TFormQueryBuilder::SQLText() const {
  std::string text = FromQString(SQLCommand->toPlainText());
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void TFormQueryBuilder::GSCQBWorkAreaGetTableFields(const std::string&, TStringList& fields) {
  // The table being dragged is the list's current one; names alone could
  // not tell two tables of one name apart.
  const int index = ListBox1->currentRow();
  if (model_ == nullptr || index < 0 || index >= static_cast<int>(EntityIDs.size())) return;
  const auto* entity = dynamic_cast<const TVELEntity*>(model_->FindByID(EntityIDs[static_cast<std::size_t>(index)]));
  if (entity == nullptr) return;
  for (const TVELNamedObject* attribute : entity->Attributes) fields.push_back(attribute->GetName());
}

void TFormQueryBuilder::GSCQBWorkAreaRemoveTable(const std::string& table) {
  GSCQBWorkArea->Query.RemoveLinksOf(table);
}

void TFormQueryBuilder::GSCQBWorkAreaChange() {
  FillFieldGrid();
  QStringList lines;
  for (const std::string& line : GSCQBWorkArea->SQLLines()) lines << ToQString(line);
  SQLCommand->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFormQueryBuilder::CheckBox1Click() {
  GSCQBWorkArea->Query.GroupBy = CheckBox1->isChecked();
  GSCQBWorkAreaChange();
}

void TFormQueryBuilder::FillFieldGrid() {
  const QSignalBlocker quiet(GSCQBGrid);
  const std::vector<TQueryField>& fields = GSCQBWorkArea->Query.Fields;
  GSCQBGrid->setRowCount(static_cast<int>(fields.size()));
  for (int row = 0; row < static_cast<int>(fields.size()); ++row) {
    const TQueryField& field = fields[static_cast<std::size_t>(row)];
    for (int column = 0; column < qfColumnCount; ++column) {
      auto* item = new QTableWidgetItem;
      if (column == qfShow) {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(field.Show ? Qt::Checked : Qt::Unchecked);
      } else {
        item->setText(ToQString(field.Get(column)));
        if (column == qfField || column == qfTable) item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      }
      GSCQBGrid->setItem(row, column, item);
    }
  }
}

void TFormQueryBuilder::FieldCellChanged(int row, int column) {
  std::vector<TQueryField>& fields = GSCQBWorkArea->Query.Fields;
  if (row < 0 || row >= static_cast<int>(fields.size())) return;
  QTableWidgetItem* item = GSCQBGrid->item(row, column);
  if (item == nullptr) return;
  const std::string value = column == qfShow ? (item->checkState() == Qt::Checked ? "Yes" : "No")
                                             : FromQString(item->text());
  fields[static_cast<std::size_t>(row)].Set(column, value);
  GSCQBWorkArea->Changed();
}

bool TFormQueryBuilder::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SQLCommand->viewport() && event->type() == QEvent::MouseButtonPress) {
    Guarded([this] { GSCQBWorkAreaChange(); });
  } else if (watched == ListBox1->viewport()) {
    // The drag starts once the mouse has moved by the drag distance, so a
    // plain click only selects.
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      pressed_ = mouse->button() == Qt::LeftButton;
      pressAt_ = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      pressed_ = false;
    } else if (event->type() == QEvent::MouseMove && pressed_) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if ((mouse->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        pressed_ = false;
        if (QListWidgetItem* current = ListBox1->currentItem()) {
          auto* drag = new QDrag(ListBox1);
          auto* data = new QMimeData;
          data->setText(current->text());
          drag->setMimeData(data);
          drag->exec(Qt::CopyAction);
        }
        return true;
      }
    }
  }
  return TFormSimple::eventFilter(watched, event);
}
