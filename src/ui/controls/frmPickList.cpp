#include "ui/controls/frmPickList.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/zListWidgetUtils.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

// Folds a-z only: the type-ahead leaves every other letter as typed.
char FoldAsciiLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool StartsWithTyped(const std::string& item, const std::string& typed) {
  if (item.size() < typed.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i)
    if (FoldAsciiLetter(item[i]) != FoldAsciiLetter(typed[i])) return false;
  return true;
}

}  // namespace

TFormPickList::TFormPickList(QWidget* parent, const std::string& helpTopic, const TStringList& items)
    : TFormSimple(parent, "FormPickList"), HelpTopic(helpTopic) {
  resize(323, height());
  Panel2 = new QWidget(Panel1);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto* layout = new QVBoxLayout(Panel2);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(0);
  Panel3 = new QWidget(Panel2);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setFixedHeight(30);
  eText = new QLineEdit(Panel3);
  eText->setObjectName(QStringLiteral("eText"));
  eText->setGeometry(0, 2, Panel3->width(), 21);
  layout->addWidget(Panel3);
  ListBox = new QListWidget(Panel2);
  ListBox->setObjectName(QStringLiteral("ListBox"));
  layout->addWidget(ListBox, 1);
  Panel1Layout->addWidget(Panel2);
  bHelp->setVisible(!helpTopic.empty());
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([this] { ShowHelpTopic(HelpTopic); }));
  for (const std::string& item : items) InsertSorted(*ListBox, new QListWidgetItem(ToQString(item)));
  if (ListBox->count() > 0) {
    eText->setText(ListBox->item(0)->text());
    ListBox->setCurrentRow(0);
  }
  Panel3->installEventFilter(this);
  eText->installEventFilter(this);
  ListBox->installEventFilter(this);
  connect(ListBox, &QListWidget::itemClicked, this, GuardedSlot([this] { TakeSelectedItem(); }));
  connect(ListBox, &QListWidget::itemDoubleClicked, this, GuardedSlot([this] {
    TakeSelectedItem();
    done(QDialog::Accepted);
  }));
}

void TFormPickList::FormShow() { eText->setFocus(); }

bool TFormPickList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel3 && event->type() == QEvent::Resize) eText->resize(Panel3->width(), eText->height());
  if (watched == eText && event->type() == QEvent::KeyRelease) FindTypedText();
  if (watched == eText && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int row = ListBox->currentRow();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      const int next = key == Qt::Key_Down ? row + 1 : row - 1;
      if (next >= 0 && next < ListBox->count()) ListBox->setCurrentRow(next);
      ListBox->setFocus();
      TakeSelectedItem();
      return true;
    }
  }
  if (watched == ListBox && (event->type() == QEvent::KeyRelease)) TakeSelectedItem();
  return TFormSimple::eventFilter(watched, event);
}

void TFormPickList::FindTypedText() {
  const std::string typed = FromQString(eText->text());
  for (int i = 0; i < ListBox->count(); ++i) {
    if (!StartsWithTyped(FromQString(ListBox->item(i)->text()), typed)) continue;
    ListBox->setCurrentRow(i);
    ListBox->scrollToItem(ListBox->item(i), QAbstractItemView::PositionAtTop);
    return;
  }
  ListBox->clearSelection();
  ListBox->setCurrentRow(-1);
}

void TFormPickList::TakeSelectedItem() {
  const QList<QListWidgetItem*> selected = ListBox->selectedItems();
  if (selected.isEmpty()) return;
  eText->setText(selected.first()->text());
  eText->setFocus();
  eText->deselect();
  eText->setCursorPosition(eText->text().size());
}

std::string TFormPickList::GetSelectedItem() const {
  const QList<QListWidgetItem*> selected = ListBox->selectedItems();
  return selected.isEmpty() ? std::string() : FromQString(selected.first()->text());
}

std::string PickFromList(const TStringList& items, const std::string& caption, const std::string& helpTopic) {
  TFormPickList form(MainWindowWidget(), helpTopic, items);
  form.setWindowTitle(ToQString(caption));
  if (RunModal(form) != mrOK) return {};
  return form.GetSelectedItem();
}
