#include "ui/dialogs/frmModelCheck.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <algorithm>

#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

namespace {

QWidget* ModelCheckRow(QWidget* parent) {
  auto* row = new QFrame(parent);
  row->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return row;
}

QLabel* ModelCheckRowLabel(QWidget* row, const QString& text) {
  auto* label = new QLabel(text, row);
  label->move(4, 0);
  return label;
}

// A path or name longer than the row shows its ends, the whole as a tooltip.
void SetModelCheckRowText(QLabel& label, const QString& text) {
  label.setToolTip(text);
  label.setText(label.fontMetrics().elidedText(text, Qt::ElideMiddle, label.contentsRect().width()));
}

}  // namespace

TFormModelCheck::TFormModelCheck(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Checking model"));
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  panel_ = new QFrame(this);
  static_cast<QFrame*>(panel_)->setFrameStyle(QFrame::Panel | QFrame::Raised);
  projectRow_ = ModelCheckRow(panel_);
  lblProject = ModelCheckRowLabel(projectRow_, QStringLiteral("Project: "));
  objectRow_ = ModelCheckRow(panel_);
  lblObject = ModelCheckRowLabel(objectRow_, QStringLiteral("Preparing...."));
  const char* captions[] = {"Hints:", "Warnings:", "Errors:"};
  for (std::size_t i = 0; i < 3; ++i) {
    counterRows_[i] = ModelCheckRow(panel_);
    ModelCheckRowLabel(counterRows_[i], QString::fromUtf8(captions[i]));
    lblCounts[i] = new QLabel(QStringLiteral("0"), counterRows_[i]);
    lblCounts[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  bOK = new QPushButton(QStringLiteral("OK"), this);
  bOK->setDefault(true);
  connect(bOK, &QPushButton::clicked, this, GuardedSlot([this] { done(mrOK); }));
}

// Row heights come from the font, so the window suits any font it is given.
void TFormModelCheck::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const int clientWidth = 343;
  const int rowHeight = QFontMetrics(font()).height() + 10;
  const int rowWidth = clientWidth - 2 * 9 - 2 * 8;
  int top = 9;
  for (QWidget* row : {projectRow_, objectRow_}) {
    row->setGeometry(9, top, rowWidth, rowHeight);
    for (QLabel* label : row->findChildren<QLabel*>()) label->setGeometry(4, 0, rowWidth - 8, rowHeight);
    top += rowHeight + 4;
  }
  const int counterWidth = (rowWidth - 8) / 3;
  // The captions' column was sized for other fonts: it grows to the widest.
  int captionWidth = 70;
  for (QWidget* row : counterRows_)
    captionWidth = std::max(captionWidth, row->findChildren<QLabel*>().front()->sizeHint().width());
  for (std::size_t i = 0; i < 3; ++i) {
    counterRows_[i]->setGeometry(9 + static_cast<int>(i) * (counterWidth + 4), top, counterWidth, rowHeight);
    const QList<QLabel*> labels = counterRows_[i]->findChildren<QLabel*>();
    labels.front()->setGeometry(4, 0, captionWidth, rowHeight);
    lblCounts[i]->setGeometry(4 + captionWidth, 0, std::max(0, counterWidth - captionWidth - 10), rowHeight);
  }
  top += rowHeight + 9;
  panel_->setGeometry(8, 8, clientWidth - 16, top);
  const int buttonHeight = std::max(25, bOK->sizeHint().height());
  const int buttonWidth = std::max(75, bOK->sizeHint().width());
  bOK->setGeometry((clientWidth - buttonWidth) / 2, top + 16, buttonWidth, buttonHeight);
  setFixedSize(clientWidth, 3 * rowHeight + buttonHeight + 36 + 8 * 2 + 12);
}

bool TFormModelCheck::Run(bool waitForOK, TVELDataDictionary* checked, TVELDataDictionary* mapping) {
  checked_ = checked;
  mapping_ = mapping;
  show();
  const bool ok = Check();
  if (!ok && OnErrors) OnErrors(this);
  hide();
  if (waitForOK) RunModal(*this);
  return ok;
}

bool TFormModelCheck::Check() {
  tally_.Start();
  const TVELProject* project = AppContext().ActiveProject;
  SetModelCheckRowText(*lblProject, QStringLiteral("Project: ") + (project ? ToQPath(project->FileName()) : QString()));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  checked_->OnProgress = [this](TVELNamedObject* object) { Progress(object); };
  checked_->OnMessage = [this](TVELObject* sender, TVELMessageKind kind, const std::string& text,
                               TVELNamedObject* object) { Message(sender, kind, text, object); };
  const TScopeExit unhook([this] {
    checked_->OnProgress = nullptr;
    checked_->OnMessage = nullptr;
    SetModelCheckRowText(*lblObject, QStringLiteral("Model checked"));
  });
  checked_->ValidateForTarget();
  return tally_.Counts[2] == 0;
}

void TFormModelCheck::Progress(TVELNamedObject* object) {
  if (const std::optional<std::string> name = tally_.StepObject(object); name && isVisible())
    SetModelCheckRowText(*lblObject, ToQString(*name));
  ShowCounts();
}

void TFormModelCheck::ShowCounts() {
  const auto changed = tally_.TakeChangedCounts();
  for (std::size_t i = 0; i < 3; ++i)
    if (changed[i] && isVisible()) lblCounts[i]->setText(QString::number(*changed[i]));
}

void TFormModelCheck::Message(TVELObject* sender, TVELMessageKind kind, const std::string& text,
                              TVELNamedObject* object) {
  tally_.Count(kind);
  if (!OnMessage) return;
  OnMessage(sender, kind, TModelCheckTally::MessageText(*checked_, text, PrefixWithTarget),
            TModelCheckTally::MapObject(*checked_, mapping_, object));
}
