#include "ui/editors/frmCopyAttributes.h"

#include <QEvent>
#include <QPushButton>
#include <algorithm>

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zQtText.h"

namespace {

bool TextLess(const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }

}  // namespace

TFormCopyAttributes::TFormCopyAttributes(QWidget* parent, TVELEntity& source, TVELDataDictionary& model)
    : TFormSimple(parent, "FormCopyAttributes"), SourceEntity(&source), model_(model) {
  setWindowTitle(QStringLiteral("Copy attributes from entity \"%1\" to another entity").arg(ToQString(source.GetName())));
  bOK->setText(QStringLiteral("Copy"));
  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setMinimumSize(460, 280);
  Panel1Layout->addWidget(Panel2, 1);
  lAttributes = new QLabel(QStringLiteral("Attributes to copy:"), Panel2);
  lAttributes->adjustSize();
  lAttributes->move(8, 8);
  lEntities = new QLabel(QStringLiteral("Copy attributes to:"), Panel2);
  lEntities->adjustSize();
  lbAttributes = new QListWidget(Panel2);
  lbAttributes->setObjectName(QStringLiteral("lbAttributes"));
  lbAttributes->setSelectionMode(QAbstractItemView::ExtendedSelection);
  clbEntities = new TCheckListView(Panel2);
  clbEntities->setObjectName(QStringLiteral("clbEntities"));
  Panel2->installEventFilter(this);
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Copyingattributes"); }));
  Panel2Resize();
}

void TFormCopyAttributes::InitControls() {
  TStringList names;
  SourceEntity->Attributes.GetNames(names);
  std::stable_sort(names.begin(), names.end(), TextLess);
  lbAttributes->clear();
  for (const std::string& name : names) lbAttributes->addItem(ToQString(name));

  choices_ = CopyTargetChoices(model_);
  std::vector<int> order(choices_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return TextLess(choices_[static_cast<std::size_t>(a)].Name, choices_[static_cast<std::size_t>(b)].Name);
  });
  std::vector<TCheckableRow> rows;
  for (const int i : order) rows.push_back({choices_[static_cast<std::size_t>(i)].Name, false, true, i});
  clbEntities->Rows().SetRows(std::move(rows));
  Panel2Resize();
}

void TFormCopyAttributes::FormShow() { lbAttributes->setFocus(); }

bool TFormCopyAttributes::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel2 && event->type() == QEvent::Resize) Panel2Resize();
  return TFormSimple::eventFilter(watched, event);
}

void TFormCopyAttributes::Panel2Resize() {
  const int width = Panel2->width();
  const int height = std::max(0, Panel2->height() - 46);
  const int top = lAttributes->y() + lAttributes->height() + 4;
  const int attributesWidth = width / 2 - 24;
  lbAttributes->setGeometry(8, top, attributesWidth, height);
  const int entitiesLeft = lbAttributes->x() + attributesWidth + 8;
  clbEntities->setGeometry(entitiesLeft, top, width - attributesWidth - 24, height);
  lEntities->move(entitiesLeft, lAttributes->y());
}

void TFormCopyAttributes::CopyAttributes() {
  TStringList names;
  // In list order, whatever order they were picked in.
  for (int i = 0; i < lbAttributes->count(); ++i)
    if (lbAttributes->item(i)->isSelected()) names.push_back(FromQString(lbAttributes->item(i)->text()));
  std::vector<TVELEntity*> targets;
  for (const int choice : clbEntities->Rows().CheckedTags())
    targets.push_back(choices_[static_cast<std::size_t>(choice)].Entity);
  CopyAttributesCommand(*SourceEntity, names, targets, model_);
}

void TFormCopyAttributes::done(int result) {
  if (result == QDialog::Accepted) Guarded([this] { CopyAttributes(); });
  TFormSimple::done(result);
}

bool CopyAttributesToEntity(TVELEntity& entity) {
  TVELDataDictionary* model = AppContext().ActiveProject != nullptr ? &AppContext().ActiveProject->DataDictionary
                                                                   : dynamic_cast<TVELDataDictionary*>(entity.Owner);
  if (model == nullptr) throw EVELError("The entity belongs to no model.");
  TFormCopyAttributes form(MainWindowWidget(), entity, *model);
  return RunModal(form) == QDialog::Accepted;
}
