/*
 * Builds and runs the panel's editors. AddProperty appends to Items, Labels, Controls and touched_
 * together, so one index addresses the same property in all four. Relayout places and shows what
 * applies to the current object and calls LoadControl for each placed editor; whatever it did not
 * place is hidden. In the other direction, eventFilter notices that focus has left a control and
 * calls ControlChanged, which takes the text from ControlText, stores it in the object and lays
 * out again if the value differed. The flags loading_ and relayingOut_ keep changes made by the
 * panel itself from being taken for the user's.
 */
#include "ui/controls/zPropertiesEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

#include "model/zNamedObject.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zButtonEdit.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zCaseFold.h"
#include "utils/zDateUtils.h"
#include "utils/zGraphicUtils.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"
#include "utils/zStringUtils.h"

namespace {

// Draws an image combo's entries indented by their level.
class TIndentDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Four pixels per indent unit, and only the left edge moves: an entry with two dots has indent 4
  // and is drawn 16 pixels further in.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shifted = option;
    shifted.rect.adjust(index.data(TPropertiesEditor::kIndentRole).toInt() * 4, 0, 0, 0);
    QStyledItemDelegate::paint(painter, shifted, index);
  }
};

// Carries whole seconds only; FromQDateTime likewise drops any milliseconds.
QDateTime ToQDateTime(TDateTime value) {
  const TVELDateTime d = DecodeDateTime(value);
  return QDateTime(QDate(d.Year, d.Month, d.Day), QTime(d.Hour, d.Minute, d.Second));
}

TDateTime FromQDateTime(const QDateTime& value) {
  const QDate date = value.date();
  const QTime time = value.time();
  return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
}

// Edits (and what derives from them), spin edits, memos and the two plain
// combos follow the read-only state; check boxes, image combos, date
// pickers and paint boxes do not.
bool FollowsReadOnlyState(TPropertiesEditorType type) {
  switch (type) {
    case petCheckBox:
    case petDateTime:
    case petDate:
    case petTime:
    case petPaintBox:
    case petImageComboBox:
      return false;
    default:
      return true;
  }
}

// Relayout narrows these editors by 24 pixels so that their button fits beside them.
bool HasBoundButton(TPropertiesEditorType type) {
  return type == petFilePicker || type == petButtonEdit || type == petDirectoryPicker;
}

// Each choice is a dotted path whose last part is shown, with "*" asking for the glyph. "A.*B" has
// one dot, so its indent is 2; without the star it is "A.B", and the entry reads "B" with the
// glyph.
void FillImageCombo(QComboBox& combo, const std::string& choices) {
  TStringList pieces;
  SplitFields(pieces, choices, ",");
  for (const std::string& choice : pieces) {
    const int indent = 2 * static_cast<int>(std::count(choice.begin(), choice.end(), '.'));
    std::string caption;
    for (char c : choice)
      if (c != '*') caption += c;
    const std::size_t dot = caption.rfind('.');
    if (dot != std::string::npos) caption = caption.substr(dot + 1);
    if (choice.find('*') != std::string::npos)
      combo.addItem(ControlGlyph("CHOICE"), ToQString(caption));
    else
      combo.addItem(ToQString(caption));
    combo.setItemData(combo.count() - 1, indent, TPropertiesEditor::kIndentRole);
  }
}

}  // namespace

// The caption is set here so that a panel painted before its first Relayout already shows the
// empty text.
TPropertiesEditor::TPropertiesEditor(QWidget* parent) : QWidget(parent) { caption_ = ToQString(EmptyText); }

TPropertiesEditor::~TPropertiesEditor() {
  // The controls go with the panel; their focus changes must not reach it.
  for (QWidget* control : Controls) {
    control->removeEventFilter(this);
    // AddProperty filters the widgets nested in a control as well, so they have to be released
    // too.
    for (QWidget* child : control->findChildren<QWidget*>()) child->removeEventFilter(this);
  }
}

// The widget class chosen here must match the casts in LoadControl and ControlText, which go by
// EditorType alone and use static_cast for most types. The panel is the parent and so owns the
// widget.
QWidget* TPropertiesEditor::MakeControl(const TEditItem& item) {
  TStringList choices;
  SplitFields(choices, item.Choices, ",");
  switch (item.EditorType) {
    case petComboBox:
    case petDropDownList: {
      auto* combo = new QComboBox(this);
      // Both types share the class but not the way of loading: the editable one takes any text,
      // the other only selects among its entries.
      combo->setEditable(item.EditorType == petComboBox);
      for (const std::string& choice : choices) combo->addItem(ToQString(choice));
      return combo;
    }
    case petSpinEdit:
      return new TVELSpinEdit(this);
    case petMemo:
      return new QPlainTextEdit(this);
    case petFilePicker:
      return new TVELFilePicker(this);
    case petButtonEdit: {
      auto* edit = new TVELButtonEdit(this);
      edit->BoundButton()->setText(QStringLiteral("..."));
      // The name makes the button findable by property: for the property "Path" it is "btnPath".
      edit->BoundButton()->setObjectName(QStringLiteral("btn") + ToQString(item.PropertyName));
      return edit;
    }
    case petCheckBox:
      return new QCheckBox(ToQString(item.Caption), this);
    case petDirectoryPicker:
      return new TVELDirectoryPicker(this);
    case petDateTime: {
      auto* edit = new QDateTimeEdit(this);
      edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      return edit;
    }
    case petDate: {
      auto* edit = new QDateEdit(this);
      edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      return edit;
    }
    case petTime: {
      auto* edit = new QTimeEdit(this);
      edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
      return edit;
    }
    // A bare widget without a value: LoadControl leaves it alone and ControlText returns nullopt
    // for it.
    case petPaintBox:
      return new QWidget(this);
    case petImageComboBox: {
      auto* combo = new QComboBox(this);
      combo->setItemDelegate(new TIndentDelegate(combo));
      FillImageCombo(*combo, item.Choices);
      return combo;
    }
    case petButtonEditEx:
      return new TVELButtonEditEx(this);
    case petEdit:
      break;
  }
  // Plain edits end here, and so would a type that has no case above.
  return new TVELCustomEdit(this);
}

void TPropertiesEditor::AddProperty(int column, int row, int extra, const std::string& caption,
                                    const std::string& propertyName, TPropertiesEditorType editorType,
                                    const std::string& choices) {
  // Relayout returns at once while Adding is set, so it cannot run over arrays that are only
  // partly extended.
  const TScopedFlag adding(Adding);
  auto item = std::make_unique<TEditItem>();
  item->Caption = caption;
  item->PropertyName = propertyName;
  item->Choices = choices;
  item->Row = row;
  item->Column = column;
  item->EditorType = editorType;
  item->Extra = extra;
  auto* label = new QLabel(this);
  label->hide();
  QWidget* control = MakeControl(*item);
  control->hide();
  control->installEventFilter(this);
  // In a composite control the focus may sit on an inner widget, such as the line edit of an
  // editable combo. Its focus loss has to be seen too; IndexOfControl leads from there back to the
  // control.
  for (QWidget* child : control->findChildren<QWidget*>()) child->installEventFilter(this);
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so loading a
    // combo does not write it back. A choice is stored at once, without waiting for the focus to
    // leave.
    QObject::connect(combo, &QComboBox::activated, this, GuardedSlot([this, control] { ControlChanged(control); }));
  }
  if (auto* dates = qobject_cast<QDateTimeEdit*>(control)) {
    // Taken before the push_back below, this is the index the new item is about to get. The slot
    // keeps it for good, so items must not be reordered or removed afterwards.
    const int index = static_cast<int>(Items.size());
    QObject::connect(dates, &QDateTimeEdit::dateTimeChanged, this, [this, index]() noexcept {
      if (!loading_) touched_[index] = true;
    });
  }
  Items.push_back(std::move(item));
  Labels.push_back(label);
  Controls.push_back(control);
  touched_.push_back(false);
}

bool TPropertiesEditor::IsPropertyApplicable(const TEditItem& item) const {
  return object_ == nullptr || object_->GetPropertyState(item.PropertyName) != TVELPropertyState::NotApplicable;
}

// Rebuilds the whole layout from the object's current property states and reloads every placed
// control. Hiding or disabling a control can move the focus and so reach ControlChanged;
// relayingOut_ makes that call, and a nested Relayout, return without effect.
void TPropertiesEditor::Relayout() {
  if (Adding || relayingOut_) return;
  const TScopedFlag relayingOut(relayingOut_);
  std::vector<bool> placed(Items.size(), false);
  std::vector<bool> labelPlaced(Items.size(), false);
  if (object_ == nullptr) {
    caption_ = ToQString(EmptyText);
  } else {
    caption_.clear();
    // Starting at 1 keeps the division below valid when there are no items.
    int columns = 1;
    for (const auto& item : Items) columns = std::max(columns, item->Column);
    // Columns are separated by 8 pixels, and editors take 12/20 of a column. With a width of 408
    // and two columns, cw is 200 and ew is 120; the second column starts at 208 and its editors at
    // 208 + 200 - 120 = 288.
    const int cw = (width() - 8 * (columns - 1)) / columns;
    const int ew = static_cast<int>(HalfToEven(static_cast<int64_t>(cw) * 12, 20));
    for (int c = 1; c <= columns; ++c) {
      const int left = (c - 1) * (cw + 8);
      // Rows follow the order in which they first occur in Items, not their numbers: row 5 added
      // before row 2 stands above it.
      std::vector<int> rows;
      for (const auto& item : Items)
        if (item->Column == c && std::find(rows.begin(), rows.end(), item->Row) == rows.end()) rows.push_back(item->Row);
      int y = 0;
      for (int row : rows) {
        std::vector<int> members;
        for (std::size_t i = 0; i < Items.size(); ++i)
          if (Items[i]->Column == c && Items[i]->Row == row && IsPropertyApplicable(*Items[i]))
            members.push_back(static_cast<int>(i));
        // y has not advanced yet, so a row with nothing applicable leaves no gap.
        if (members.empty()) continue;
        // The row's label belongs to its first applicable member, so it changes with the object.
        // Captions "Length" and "Scale" in one row give "Length, scale:"; an empty second caption
        // adds nothing.
        QLabel* label = Labels[members[0]];
        std::string text = Items[members[0]]->Caption;
        if (members.size() > 1 && !Items[members[1]]->Caption.empty())
          text += ", " + LowerCase(Items[members[1]]->Caption);
        if (!text.empty()) text += ":";
        label->setText(ToQString(text));
        label->adjustSize();
        label->move(left, y + (24 - label->height()) / 2);
        label->show();
        labelPlaced[members[0]] = true;
        const int count = static_cast<int>(members.size());
        for (int k = 0; k < count; ++k) {
          const int i = members[k];
          const TEditItem& item = *Items[i];
          QWidget* control = Controls[i];
          // Two editors in a row share the editor width: with ew at 120 each gets 60, and the
          // second starts 60 pixels after the first.
          int controlWidth = ew / count;
          if (HasBoundButton(item.EditorType)) controlWidth -= 24;
          // A check box carries its caption itself, so it starts at the column's left edge, and
          // the row's label is hidden below.
          const int x = item.EditorType == petCheckBox ? left : left + cw - ew + k * (ew / 2);
          control->setGeometry(x, y, controlWidth, control->height());
          control->show();
          if (auto* edit = dynamic_cast<TVELButtonEdit*>(control)) edit->PlaceBoundButton();
          LoadControl(i);
          if (FollowsReadOnlyState(item.EditorType))
            control->setEnabled(object_->GetPropertyState(item.PropertyName) != TVELPropertyState::ReadOnly);
          if (item.EditorType == petCheckBox) label->hide();
          placed[i] = true;
        }
        QWidget* last = Controls[members.back()];
        // The last member decides the row's height: a memo takes its own height plus 2, anything
        // else 24.
        y += Items[members.back()]->EditorType == petMemo ? last->height() + 2 : 24;
      }
    }
  }
  // Without an object nothing was marked as placed, so this hides every control and label.
  for (std::size_t i = 0; i < Items.size(); ++i) {
    if (!placed[i]) Controls[i]->hide();
    if (!labelPlaced[i]) Labels[i]->hide();
  }
  update();
}

// Shows the object's current value in the control. Most cases compare first and set only on a
// difference, because setting a text anew would move the cursor and drop the undo history.
void TPropertiesEditor::LoadControl(int index) {
  const TEditItem& item = *Items[index];
  QWidget* control = Controls[index];
  const std::string value = object_ != nullptr ? object_->GetPropertyValue(item.PropertyName) : std::string();
  const QString text = ToQString(value);
  const TScopedFlag loading(loading_);
  switch (item.EditorType) {
    case petComboBox: {
      auto* combo = static_cast<QComboBox*>(control);
      if (combo->currentText() != text) combo->setEditText(text);
      break;
    }
    case petDropDownList: {
      auto* combo = static_cast<QComboBox*>(control);
      // A value that is not in the list leaves -1, which clears the selection; ControlText then
      // returns nullopt, and the stored value survives.
      int found = -1;
      for (int i = 0; i < combo->count() && found < 0; ++i)
        if (SameText(FromQString(combo->itemText(i)), value)) found = i;
      if (combo->currentIndex() != found) combo->setCurrentIndex(found);
      break;
    }
    case petSpinEdit: {
      auto* spin = static_cast<TVELSpinEdit*>(control);
      if (spin->Text() != text) spin->SetText(text);
      break;
    }
    case petMemo: {
      auto* memo = static_cast<QPlainTextEdit*>(control);
      QString lines = text;
      // The memo works with "\n" alone. Without this the comparison would differ each time for a
      // text with "\r\n"; ControlText turns the breaks back.
      lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      if (memo->toPlainText() != lines) memo->setPlainText(lines);
      break;
    }
    case petCheckBox: {
      auto* check = static_cast<QCheckBox*>(control);
      if (check->isChecked() != TextToBool(value)) check->setChecked(TextToBool(value));
      break;
    }
    case petDateTime:
    case petDate:
    case petTime: {
      auto* dates = static_cast<QDateTimeEdit*>(control);
      QDateTime shown = QDateTime::currentDateTime();
      if (!value.empty()) {
        try {
          shown = ToQDateTime(TextToDateTime(value));
        } catch (...) {
          // A stored text that is no date shows today; it is kept unless
          // the user changes the control.
        }
      }
      if (dates->dateTime() != shown) dates->setDateTime(shown);
      // The control now shows what was loaded, so an earlier change by the user no longer counts.
      touched_[index] = false;
      break;
    }
    case petPaintBox:
      break;
    case petImageComboBox: {
      auto* combo = static_cast<QComboBox*>(control);
      const int found = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
      if (found >= 0 && combo->currentIndex() != found) combo->setCurrentIndex(found);
      break;
    }
    default:
      if (auto* edit = qobject_cast<QLineEdit*>(control); edit != nullptr && edit->text() != text) edit->setText(text);
      break;
  }
}

std::optional<std::string> TPropertiesEditor::ControlText(int index) const {
  const TEditItem& item = *Items[index];
  QWidget* control = Controls[index];
  switch (item.EditorType) {
    case petComboBox:
      return FromQString(static_cast<QComboBox*>(control)->currentText());
    case petDropDownList:
    case petImageComboBox: {
      // Passing through a list without a choice must not empty the value.
      auto* combo = static_cast<QComboBox*>(control);
      if (combo->currentIndex() < 0) return std::nullopt;
      return FromQString(combo->currentText());
    }
    case petSpinEdit: {
      const QString text = static_cast<TVELSpinEdit*>(control)->Text();
      bool ok = false;
      // A number is written in its plain form, so " 007 " becomes "7". Text that is no int is
      // passed on as typed, which leaves it to OnBeforeChange or the object to refuse it.
      const int value = text.trimmed().toInt(&ok);
      return ok ? std::to_string(value) : FromQString(text);
    }
    case petMemo: {
      QString text = static_cast<QPlainTextEdit*>(control)->toPlainText();
      text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
      return FromQString(text);
    }
    case petCheckBox:
      return BoolToDigit(static_cast<QCheckBox*>(control)->isChecked());
    case petDateTime:
    case petDate:
    case petTime:
      // Only a date the user set is written: loading shows today for an
      // empty value, and passing through must not store it.
      if (!touched_[index]) return std::nullopt;
      return DateTimeToText(FromQDateTime(static_cast<QDateTimeEdit*>(control)->dateTime()));
    case petPaintBox:
      return std::nullopt;
    default:
      if (auto* edit = qobject_cast<QLineEdit*>(control)) return FromQString(edit->text());
      return std::nullopt;
  }
}

// Climbs from the widget through its parents up to the panel, so an inner widget yields the index
// of its control. Null, the panel itself and widgets outside it give -1.
int TPropertiesEditor::IndexOfControl(const QObject* control) const {
  for (const QObject* o = control; o != nullptr && o != this; o = o->parent()) {
    const auto it = std::find(Controls.begin(), Controls.end(), o);
    if (it != Controls.end()) return static_cast<int>(it - Controls.begin());
  }
  return -1;
}

void TPropertiesEditor::ControlChanged(QWidget* control) {
  // During a layout the controls are being reloaded, so their contents are not the user's input.
  if (object_ == nullptr || relayingOut_) return;
  const int index = IndexOfControl(control);
  if (index < 0) return;
  const std::optional<std::string> newText = ControlText(index);
  if (!newText) return;
  const std::string name = Items[index]->PropertyName;
  // The callback may select another object in the panel; the local pointer keeps the comparison,
  // the callback and the write on the same one.
  TVELNamedObject* object = object_;
  bool differed = false;
  const bool stored = Guarded([&] {
    // Compared before the write, since afterwards the two would normally be equal. The setter runs
    // even for an equal text, but OnBeforeChange and the new layout are skipped then.
    differed = object->GetPropertyValue(name) != *newText;
    if (differed && OnBeforeChange) OnBeforeChange(this, object, name, *newText);
    object->SetPropertyValue(name, *newText);
  });
  if (!stored) {
    // The focus has moved on already; it comes back once that is over.
    QPointer<QWidget> target(Controls[index]);
    // The QPointer turns null if the control is destroyed before the timer fires.
    QTimer::singleShot(0, this, [target]() noexcept {
      if (target != nullptr && target->isVisible() && target->isEnabled()) target->setFocus();
    });
    return;
  }
  // Reached only after a successful write: a refused date stays marked and is tried again when the
  // control is next left.
  touched_[index] = false;
  // The new value can change which other properties apply or are read-only.
  if (differed) Relayout();
}

void TPropertiesEditor::SetFocusToFirstControl() {
  setFocus();
  for (QWidget* control : Controls) {
    // isHidden tells whether the control itself was hidden, so this also works while the panel is
    // not on screen yet. Only the first control shown is considered; if it cannot take the focus,
    // the panel keeps it.
    if (control->isHidden()) continue;
    if (control->isEnabled() && control->focusPolicy() != Qt::NoFocus) control->setFocus();
    return;
  }
}

bool TPropertiesEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Leaving the window (a message box, another program, a menu) is not
    // leaving the control.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      const int index = IndexOfControl(watched);
      // Qt has already set the new focus widget when FocusOut arrives. If it lies in the same
      // control, as when the focus moves from a combo's line edit to the combo, the control has
      // not been left.
      if (index >= 0 && IndexOfControl(QApplication::focusWidget()) != index) {
        QWidget* control = Controls[index];
        Guarded([&] { ControlChanged(control); });
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TPropertiesEditor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Column and editor widths derive from the panel's width.
  Relayout();
}

void TPropertiesEditor::paintEvent(QPaintEvent*) {
  // Relayout empties the caption while an object is set, so nothing is drawn behind the controls.
  if (caption_.isEmpty()) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), Qt::AlignCenter, caption_);
}
