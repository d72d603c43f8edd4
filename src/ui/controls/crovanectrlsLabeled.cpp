#include "ui/controls/crovanectrlsLabeled.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>
#include <limits>

#include "elements/zFilterUtils.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/zFilteredListBox.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"
#include "utils/zStringUtils.h"

// ---------------------------------------------------------------- bound label and button

TVELBoundLabel::TVELBoundLabel(TVELLabelHost* host, QWidget* parent) : QLabel(parent), host_(host) {
  setObjectName(QStringLiteral("BoundLabel"));
}

void TVELBoundLabel::SetCaption(const QString& caption) {
  setText(caption);
  adjustSize();
  // A hidden label hears of its new size only when it shows.
  if (host_ != nullptr) host_->PositionLabel();
}

void TVELBoundLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (host_ != nullptr) host_->PositionLabel();
}

TVELBoundButton::TVELBoundButton(QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("BoundButton"));
  setAutoRaise(true);
  setText(QStringLiteral("..."));
  setFocusPolicy(Qt::NoFocus);
}

void PositionBoundLabel(const QWidget* control, QWidget* label, int spacing, int captionWidth,
                        TLabelPosition position) {
  if (label == nullptr) return;
  const QRect c = control->geometry();
  // Integer division truncates toward zero, as the forms' arithmetic expects.
  const int middle = c.top() + (c.height() - label->height()) / 2;
  QPoint place;
  switch (position) {
    case lpAbove:
      place = QPoint(c.left(), c.top() - label->height() - spacing);
      break;
    case lpBelow:
      place = QPoint(c.left(), c.top() + c.height() + spacing);
      break;
    case lpRight:
      place = QPoint(c.left() + c.width() + spacing, middle);
      break;
    case lpLeft:
      place = captionWidth > 0 ? QPoint(c.left() - captionWidth, middle)
                               : QPoint(c.left() - label->width() - spacing, middle);
      break;
  }
  label->move(place);
}

TVELLabelHost::TVELLabelHost(QWidget* control) : control_(control) {
  auto* label = new TVELBoundLabel(this, control->parentWidget());
  label->setBuddy(control);
  label->setText(control->objectName());
  label->adjustSize();
  label_ = label;
}

TVELLabelHost::~TVELLabelHost() {
  // The parent may have deleted the label already; the pointer then is null.
  if (label_ != nullptr) {
    label_->Detach();
    delete label_.data();
  }
}

void TVELLabelHost::SetLabelPosition(TLabelPosition position) {
  position_ = position;
  PositionLabel();
}

void TVELLabelHost::SetLabelSpacing(int spacing) {
  spacing_ = spacing;
  PositionLabel();
}

void TVELLabelHost::SetCaptionWidth(int width) {
  captionWidth_ = width;
  PositionLabel();
}

void TVELLabelHost::PositionLabel() { PositionBoundLabel(control_, label_, spacing_, captionWidth_, position_); }

void FollowSiblingPart(QWidget* control, QWidget* part, QEvent* event, bool followEnabled,
                       const std::function<void()>& place) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
      place();
      break;
    case QEvent::ShowToParent:
      // Without a parent the part would show as a window of its own.
      if (part->parentWidget() != nullptr) part->show();
      place();
      break;
    case QEvent::HideToParent:
      part->hide();
      break;
    case QEvent::EnabledChange:
      if (followEnabled) part->setEnabled(control->isEnabled());
      break;
    case QEvent::ParentChange:
      part->setParent(control->parentWidget());
      part->setVisible(part->parentWidget() != nullptr && !control->isHidden());
      place();
      break;
    default:
      break;
  }
}

void TVELLabelHost::FollowControl(QEvent* event) {
  // A disabled control leaves its caption enabled.
  if (label_ != nullptr) FollowSiblingPart(control_, label_, event, false, [this] { PositionLabel(); });
}

TVELButtonHost::TVELButtonHost(QWidget* edit, const QString& caption) : edit_(edit) {
  auto* button = new TVELBoundButton(edit->parentWidget());
  button->setText(caption);
  button_ = button;
  PlaceButton();
}

TVELButtonHost::~TVELButtonHost() { delete button_.data(); }

void TVELButtonHost::PlaceButton() {
  if (button_ == nullptr) return;
  const QRect e = edit_->geometry();
  button_->setGeometry(e.left() + e.width() + 2, e.top(), 20, e.height());
}

void TVELButtonHost::FollowEdit(QEvent* event) {
  if (button_ != nullptr) FollowSiblingPart(edit_, button_, event, true, [this] { PlaceButton(); });
}

void SetReadOnlyColor(QWidget* widget, bool readOnly) {
  QPalette palette = widget->palette();
  const QPalette standard = widget->style()->standardPalette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Base,
                     readOnly ? standard.color(group, QPalette::Button) : standard.color(group, QPalette::Base));
  widget->setPalette(palette);
}

// ---------------------------------------------------------------- bases

namespace {

bool IsSelectAllKey(const QKeyEvent* event) {
  return event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier) != 0;
}

}  // namespace

TVELCustomEdit::TVELCustomEdit(QWidget* parent) : QLineEdit(parent) {}

void TVELCustomEdit::keyPressEvent(QKeyEvent* event) {
  if (IsSelectAllKey(event)) {
    selectAll();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

TVELCustomComboBox::TVELCustomComboBox(QWidget* parent) : QComboBox(parent) {}

void TVELCustomComboBox::keyPressEvent(QKeyEvent* event) {
  if (IsSelectAllKey(event) && isEditable() && lineEdit() != nullptr) {
    lineEdit()->selectAll();
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

TVELSpinEdit::TVELSpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
  lineEdit()->setText(QStringLiteral("0"));
  connect(lineEdit(), &QLineEdit::textChanged, this, GuardedSlot([this] {
    if (OnChange) OnChange();
  }));
}

QString TVELSpinEdit::Text() const { return lineEdit()->text(); }

void TVELSpinEdit::SetText(const QString& text) { lineEdit()->setText(text); }

int TVELSpinEdit::Value() const {
  bool ok = false;
  const int value = Text().trimmed().toInt(&ok);
  return ok ? value : 0;
}

void TVELSpinEdit::SetValue(int value) { SetText(QString::number(value)); }

void TVELSpinEdit::SetReadOnlyEx(bool readOnly) {
  setReadOnly(readOnly);
  SetReadOnlyColor(this, readOnly);
}

void TVELSpinEdit::stepBy(int steps) {
  bool ok = false;
  const qint64 current = Text().trimmed().toLongLong(&ok);
  if (!ok) return;
  qint64 next = current + static_cast<qint64>(steps) * Increment;
  if (MinValue != 0 || MaxValue != 0) next = std::clamp<qint64>(next, MinValue, MaxValue);
  next = std::clamp<qint64>(next, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  SetValue(static_cast<int>(next));
}

QValidator::State TVELSpinEdit::validate(QString&, int&) const { return QValidator::Acceptable; }

QAbstractSpinBox::StepEnabled TVELSpinEdit::stepEnabled() const {
  if (isReadOnly()) return StepNone;
  return StepUpEnabled | StepDownEnabled;
}

TVELIntegerEdit::TVELIntegerEdit(QWidget* parent) : QLineEdit(parent), lastAccepted_(QStringLiteral("0")) {
  setText(lastAccepted_);
  connect(this, &QLineEdit::textChanged, this, GuardedSlot([this](const QString& text) { TextChanged(text); }));
}

int32_t TVELIntegerEdit::Value() const {
  bool ok = false;
  const int32_t value = text().toInt(&ok);
  if (!ok) throw EVELConvertError("'" + FromQString(text()) + "' is not a valid integer value");
  return value;
}

void TVELIntegerEdit::SetValue(int32_t value) { setText(QString::number(value)); }

void TVELIntegerEdit::SetReadOnlyEx(bool readOnly) {
  setReadOnly(readOnly);
  SetReadOnlyColor(this, readOnly);
}

void TVELIntegerEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  // Only printable characters are judged: shortcuts (copy, paste, select all)
  // and editing keys pass, and a paste is judged by the change it makes.
  if (typed.size() == 1 && typed[0].isPrint()) {
    const QChar c = typed[0];
    if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('-')) {
      event->accept();
      return;
    }
  }
  lastAccepted_ = text();
  QLineEdit::keyPressEvent(event);
}

void TVELIntegerEdit::TextChanged(const QString& text) {
  // Setting the text back raises this notification again.
  if (restoring_) return;
  bool ok = false;
  text.toInt(&ok);
  if (text != QStringLiteral("-") && !ok) {
    const TScopedFlag restoring(restoring_);
    setText(lastAccepted_);
  } else {
    lastAccepted_ = text;
  }
  if (OnChange) OnChange();
}

// ---------------------------------------------------------------- the family

TVELLabeledEdit::TVELLabeledEdit(QWidget* parent) : TVELLabeled<TVELCustomEdit>(parent) {}

void TVELLabeledEdit::SetReadOnlyEx(bool readOnly) {
  setReadOnly(readOnly);
  SetReadOnlyColor(this, readOnly);
}

TVELLabeledIntegerEdit::TVELLabeledIntegerEdit(QWidget* parent) : TVELLabeled<TVELSpinEdit>(parent) {}

TVELLabeledComboBox::TVELLabeledComboBox(QWidget* parent) : TVELLabeled<TVELCustomComboBox>(parent) {
  setMaxVisibleItems(8);
}

void TVELLabeledComboBox::SetReadOnlyEx(bool readOnly) {
  setEnabled(!readOnly);
  SetReadOnlyColor(this, readOnly);
}

TVELLabeledFilterComboBox::TVELLabeledFilterComboBox(QWidget* parent) : TVELLabeledComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  if (BoundLabel() != nullptr) BoundLabel()->SetCaption(QStringLiteral("Filter:"));
  connect(this, &QComboBox::activated, this, GuardedSlot([this] { Click(); }));
  // A box that inserts nothing reports no activation for Return: the typed
  // filter is applied from the edit itself.
  connect(lineEdit(), &QLineEdit::returnPressed, this, GuardedSlot([this] { Click(); }));
}

namespace {

int FindHistoryEntry(const QComboBox& combo, const std::string& text) {
  for (int i = 0; i < combo.count(); ++i)
    if (SameText(FromQString(combo.itemText(i)), text)) return i;
  return -1;
}

void CutHistory(QComboBox& combo) {
  while (combo.count() > TVELLabeledFilterComboBox::kMaxItems) combo.removeItem(combo.count() - 1);
}

}  // namespace

void TVELLabeledFilterComboBox::Click() {
  std::string filter(TrimView(FromQString(currentText())));
  if (filter == kNoFilter) filter.clear();
  // A filter that cannot be read is refused before the list or the history
  // change.
  CheckFilterText(filter);
  if (FilteredListBox != nullptr && FilteredListBox->Filter != filter) FilteredListBox->SetFilter(filter);
  if (!filter.empty() && FindHistoryEntry(*this, filter) < 0) {
    insertItem(0, ToQString(filter));
    // The typed entry is now the first one; pruning from the end keeps it.
    setCurrentIndex(0);
    CutHistory(*this);
  }
}

void TVELLabeledFilterComboBox::SetFilterHistory(const std::string& history) {
  clear();
  addItem(QString::fromLatin1(kNoFilter));
  TStringList entries;
  SplitString(history, entries, "|");
  for (const std::string& entry : entries) addItem(ToQString(entry));
  CutHistory(*this);
}

std::string TVELLabeledFilterComboBox::GetFilterHistory() const {
  TStringList entries;
  for (int i = 0; i < count(); ++i) {
    const std::string entry(TrimView(FromQString(itemText(i))));
    if (entry.empty() || entry == kNoFilter) continue;
    entries.push_back(entry);
  }
  return JoinStrings(entries, "|");
}

TVELLabeledMemo::TVELLabeledMemo(QWidget* parent) : TVELLabeled<QPlainTextEdit>(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setTabChangesFocus(true);
}

void TVELLabeledMemo::SetReadOnlyEx(bool readOnly) {
  setReadOnly(readOnly);
  SetReadOnlyColor(this, readOnly);
}

TVELLabeledBitButton::TVELLabeledBitButton(QWidget* parent) : TVELLabeled<QToolButton>(parent) {
  setAutoRaise(true);
}

TVELLabeledButtonEdit::TVELLabeledButtonEdit(QWidget* parent)
    : TVELLabeledEdit(parent), buttons_(this, QStringLiteral("...")) {}

void TVELLabeledButtonEdit::PlaceBoundParts() {
  PositionLabel();
  buttons_.PlaceButton();
}

bool TVELLabeledButtonEdit::event(QEvent* event) {
  const bool handled = TVELLabeledEdit::event(event);
  buttons_.FollowEdit(event);
  return handled;
}

// ---------------------------------------------------------------- layout

namespace {

bool IsBoundPart(const QWidget* widget) {
  return dynamic_cast<const TVELBoundLabel*>(widget) != nullptr ||
         dynamic_cast<const TVELBoundButton*>(widget) != nullptr;
}

// Edits, flat buttons, combos and spin edits: the controls whose caption
// takes the caption width.
bool IsLabeledRowControl(QWidget* widget) {
  return dynamic_cast<TVELLabeledEdit*>(widget) != nullptr || dynamic_cast<TVELLabeledBitButton*>(widget) != nullptr ||
         dynamic_cast<TVELLabeledComboBox*>(widget) != nullptr ||
         dynamic_cast<TVELLabeledIntegerEdit*>(widget) != nullptr;
}

int BoundButtonWidth(const TVELLabeledButtonEdit* edit) {
  return edit->BoundButton() != nullptr ? edit->BoundButton()->width() : 0;
}

}  // namespace

void GetControlsInTabOrder(const QWidget* container, std::vector<QWidget*>& list) {
  std::vector<QWidget*> seen;
  // Every widget stands in the focus chain; its order is the creation order
  // unless setTabOrder changed it.
  for (QWidget* w = container->nextInFocusChain(); w != nullptr && w != container; w = w->nextInFocusChain()) {
    if (w->parentWidget() != container) continue;
    if (std::find(seen.begin(), seen.end(), w) != seen.end()) break;
    seen.push_back(w);
  }
  for (QWidget* w : seen) {
    if (w->isHidden() || IsBoundPart(w) || dynamic_cast<TVELInfoLabel*>(w) != nullptr) continue;
    list.push_back(w);
  }
}

void GetLayoutControls(const QWidget* groupBox, std::vector<QWidget*>& list) {
  for (QObject* child : groupBox->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w == nullptr || w->isWindow() || w->isHidden() || IsBoundPart(w)) continue;
    list.push_back(w);
  }
}

int CountLayoutControls(const QWidget* groupBox) {
  std::vector<QWidget*> list;
  GetLayoutControls(groupBox, list);
  return static_cast<int>(list.size());
}

namespace {

// A check box or radio button never narrower than its caption needs: the
// widths were chosen for other fonts.
int CaptionedWidth(QWidget& control, int width) {
  if (qobject_cast<QAbstractButton*>(&control) == nullptr) return width;
  return std::max(width, control.sizeHint().width());
}

}  // namespace

void ArrangeGroupBoxControls(QWidget* groupBox, int width, int captionWidth, int rowHeight) {
  std::vector<QWidget*> controls;
  GetControlsInTabOrder(groupBox, controls);
  // The caption column was sized for other fonts: it grows to the widest
  // caption, so that no caption runs under its control.
  for (QWidget* w : controls) {
    if (dynamic_cast<TVELLabeledButtonEdit*>(w) == nullptr && !IsLabeledRowControl(w)) continue;
    const auto* host = dynamic_cast<TVELLabelHost*>(w);
    if (host != nullptr && host->BoundLabel() != nullptr && !host->BoundLabel()->text().isEmpty())
      captionWidth = std::max(captionWidth, host->BoundLabel()->sizeHint().width() + host->LabelSpacing());
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    QWidget* w = controls[i];
    QRect r = w->geometry();
    const int row = rowHeight * static_cast<int>(i);
    if (auto* buttonEdit = dynamic_cast<TVELLabeledButtonEdit*>(w)) {
      buttonEdit->SetCaptionWidth(captionWidth);
      r = QRect(captionWidth + 8, row + 18, width - captionWidth - 18 - (BoundButtonWidth(buttonEdit) + 2), r.height());
    } else if (IsLabeledRowControl(w)) {
      dynamic_cast<TVELLabelHost*>(w)->SetCaptionWidth(captionWidth);
      r = QRect(captionWidth + 8, row + 18, width - captionWidth - 18, r.height());
    } else {
      r = QRect(8, row + (qobject_cast<QCheckBox*>(w) != nullptr ? 20 : 18), CaptionedWidth(*w, r.width()), r.height());
    }
    w->setGeometry(r);
    if (auto* host = dynamic_cast<TVELLabelHost*>(w)) host->PlaceBoundParts();
  }
  groupBox->resize(width, rowHeight * static_cast<int>(controls.size()) + 28);
}

void ArrangePanelControls(QWidget* panel, int left, int top, int right, int captionWidth) {
  std::vector<QWidget*> controls;
  GetControlsInTabOrder(panel, controls);
  int y = top;
  for (QWidget* w : controls) {
    QRect r = w->geometry();
    auto* memo = dynamic_cast<TVELLabeledMemo*>(w);
    if (auto* buttonEdit = dynamic_cast<TVELLabeledButtonEdit*>(w)) {
      buttonEdit->SetCaptionWidth(captionWidth);
      const int x = left + captionWidth;
      r = QRect(x, y, right - x - (BoundButtonWidth(buttonEdit) + 2), r.height());
    } else if (memo != nullptr || IsLabeledRowControl(w)) {
      dynamic_cast<TVELLabelHost*>(w)->SetCaptionWidth(captionWidth);
      const int x = left + captionWidth;
      r = QRect(x, y, right - x, r.height());
    } else {
      r = QRect(left, y, CaptionedWidth(*w, r.width()), r.height());
    }
    if (qobject_cast<QCheckBox*>(w) != nullptr) r.moveTop(y + 2);
    w->setGeometry(r);
    if (auto* host = dynamic_cast<TVELLabelHost*>(w)) host->PlaceBoundParts();
    y += memo != nullptr ? r.height() + 3 : 24;
  }
}
