/*
 * Turns a flat list of rows into a two-column tree of editors and carries edits back into that
 * list. AddItem only records a row; the tree shows it after Rebuild, which makes the category
 * items and has ShowCategory put a cell from MakeEditor on each visible setting. An edit runs from
 * the widget's signal through CommitEditor to SetDisplayValue, which checks and stores the text,
 * calls OnChange if it differs and reloads the editor. Tree items and editors know their setting
 * only by its index in rows_, so both must be rebuilt when the rows change.
 */
#include "ui/controls/zSettingsListInspector.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "ui/controls/zUIApplication.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zGraphicUtils.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"

namespace {

// Set in column 0 of setting items only: the setting's index in rows_.
constexpr int kInspectorRowRole = Qt::UserRole + 1;

// The value cell of a colour row: a square swatch of the colour, no text.
class TColorSwatch : public QWidget {
public:
  explicit TColorSwatch(QWidget* parent) : QWidget(parent) {}
  std::string Value;
  // The swatch's square: the cell less 2 on every side, 1 more at the bottom.
  QRect SwatchRect() const {
    // A cell 20 high leaves 20 - 2 - 3 = 15, so the swatch is 15 by 15 at the left, whatever the
    // column's width.
    QRect r = rect().adjusted(2, 2, -2, -3);
    r.setWidth(r.height());
    return r;
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    TColor color = clBlack;
    // A value that is no colour shows black and stays as it is: painting
    // must not change an option the user never edited.
    if (!TryTextToColorValue(Value, color)) color = clBlack;
    const QRect r = SwatchRect();
    painter.fillRect(r, ToQColor(color));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  }
};

// The up-down arrows step the value as the inspector says.
class TInspectorUpDown : public QAbstractSpinBox {
public:
  // Keeps text and no number of its own: step gets the signed count, 1 for the up arrow and -1 for
  // the down arrow, and the new text comes back through SetText.
  TInspectorUpDown(QWidget* parent, std::function<void(int)> step) : QAbstractSpinBox(parent), step_(std::move(step)) {}
  void stepBy(int steps) override { step_(steps); }
  QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
  QString Text() const { return lineEdit()->text(); }
  void SetText(const QString& text) { lineEdit()->setText(text); }

protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
  std::function<void(int)> step_;
};

// An empty list allows everything. With "Upper,Lower" the text must match one of the two entries;
// the caller then stores the text as given, not the entry's spelling.
bool IsAllowedValue(const std::string& allowed, const std::string& text) {
  if (allowed.empty()) return true;
  TStringList values;
  SplitString(allowed, values, ",");
  return std::any_of(values.begin(), values.end(), [&](const std::string& v) { return SameText(v, text); });
}

}  // namespace

TVELSettingsListInspector::TVELSettingsListInspector(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  header()->setStretchLastSection(true);
  SetSplitter(100);
}

int TVELSettingsListInspector::Splitter() const { return header()->sectionSize(0); }

void TVELSettingsListInspector::SetSplitter(int width) { header()->resizeSection(0, width); }

void TVELSettingsListInspector::AddItem(const std::string& caption, const std::string& key,
                                        TInspectorButtonKind buttonKind, const std::string& allowedValues,
                                        TInspectorButtonStyle buttonStyle, TInspectorValueKind valueKind,
                                        const std::string& value) {
  // The initialiser follows the field order of TRow, not the parameter order. keys_ gets an entry
  // for categories too, so its indexes match those of rows_.
  rows_.push_back({caption, key, value, valueKind, buttonStyle, allowedValues, buttonKind});
  keys_.push_back(key);
}

void TVELSettingsListInspector::Clear() {
  QTreeWidget::clear();
  rows_.clear();
  keys_.clear();
}

int TVELSettingsListInspector::RowOfKey(const std::string& key) const {
  // Categories have an empty key, so without this test an empty key would find the first category.
  if (key.empty()) return -1;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].Key == key) return static_cast<int>(i);
  return -1;
}

std::string TVELSettingsListInspector::GetValue(const std::string& key) const {
  const int row = RowOfKey(key);
  return row >= 0 ? rows_[row].Value : std::string();
}

bool TVELSettingsListInspector::IsItemVisible(const std::string& key) const {
  bool visible = true;
  if (OnFilterItem) OnFilterItem(const_cast<TVELSettingsListInspector*>(this), key, visible);
  return visible;
}

bool TVELSettingsListInspector::HasVisibleItems(const std::string& categoryCaption) const {
  // Two categories of one caption are one: the first one's rows count.
  std::size_t i = 0;
  while (i < rows_.size() && !(rows_[i].Key.empty() && rows_[i].Caption == categoryCaption)) ++i;
  // For an unknown caption the search ends at rows_.size(); the increment goes one past it, the
  // loop does not run and the answer is false.
  for (++i; i < rows_.size() && !rows_[i].Key.empty(); ++i)
    if (IsItemVisible(rows_[i].Key)) return true;
  return false;
}

void TVELSettingsListInspector::Rebuild() {
  std::vector<QTreeWidgetItem*> categories;
  {
    // While the flag is up Changed stays silent, so a commit set off by the old editors going away
    // cannot reach OnChange in the middle of the rebuild.
    const TScopedFlag rebuilding(rebuilding_);
    QTreeWidget::clear();
    for (const TRow& row : rows_) {
      if (!row.Key.empty() || !HasVisibleItems(row.Caption)) continue;
      auto* item = new QTreeWidgetItem(this, QStringList{ToQString(row.Caption)});
      item->setFirstColumnSpanned(true);
      categories.push_back(item);
    }
  }
  for (QTreeWidgetItem* category : categories) ShowCategory(category);
}

// Finds the category's rows again by its caption. With rows General, Indent, Case, Colors, where
// General and Colors have no key, the loop for General visits indexes 1 and 2 and stops at 3.
void TVELSettingsListInspector::ShowCategory(QTreeWidgetItem* categoryItem) {
  const std::string caption = FromQString(categoryItem->text(0));
  std::size_t i = 0;
  while (i < rows_.size() && !(rows_[i].Key.empty() && rows_[i].Caption == caption)) ++i;
  for (++i; i < rows_.size() && !rows_[i].Key.empty(); ++i) {
    if (!IsItemVisible(rows_[i].Key)) continue;
    auto* item = new QTreeWidgetItem(categoryItem, QStringList{ToQString(rows_[i].Caption)});
    item->setData(0, kInspectorRowRole, static_cast<int>(i));
    setItemWidget(item, 1, MakeEditor(static_cast<int>(i)));
  }
  expandItem(categoryItem);
}

// Searches the tree because filtered rows have no item, so tree positions need not match row
// indexes. The result is the whole cell; the input widget is its child named "value".
QWidget* TVELSettingsListInspector::RowEditor(int row) const {
  for (int c = 0; c < topLevelItemCount(); ++c) {
    QTreeWidgetItem* category = topLevelItem(c);
    for (int k = 0; k < category->childCount(); ++k)
      if (category->child(k)->data(0, kInspectorRowRole).toInt() == row) return itemWidget(category->child(k), 1);
  }
  return nullptr;
}

// The order of the tests decides: an Edit row with a colour button gets a combo box if its style
// is DropDown, but the swatch if it is UpDown. The slots capture the row number, not r, because a
// later AddItem can move the rows in memory. The cell has no parent until setItemWidget hands it
// to the tree.
QWidget* TVELSettingsListInspector::MakeEditor(int row) {
  const TRow& r = rows_[row];
  auto* cell = new QWidget();
  auto* layout = new QHBoxLayout(cell);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QWidget* value = nullptr;
  if (r.ValueKind == TInspectorValueKind::Boolean && CheckBoxes) {
    auto* check = new QCheckBox(cell);
    // toggled also fires when code sets the box, which is why LoadEditorInto blocks signals. With
    // the cell as context the connection ends when the cell does.
    QObject::connect(check, &QCheckBox::toggled, cell, GuardedSlot([this, row, check](bool on) {
      CommitEditor(row, check, on ? "True" : "False");
    }));
    value = check;
  } else if (r.ValueKind == TInspectorValueKind::Boolean ||
             (r.ValueKind == TInspectorValueKind::Edit && r.ButtonStyle == TInspectorButtonStyle::DropDown)) {
    auto* combo = new QComboBox(cell);
    TStringList choices;
    if (r.ValueKind == TInspectorValueKind::Boolean)
      choices = {"True", "False"};
    else
      SplitString(r.AllowedValues, choices, ",");
    for (const std::string& choice : choices) combo->addItem(ToQString(choice));
    QObject::connect(combo, &QComboBox::activated, cell, GuardedSlot([this, row, combo] {
      CommitEditor(row, combo, FromQString(combo->currentText()));
    }));
    value = combo;
  } else if (r.ButtonKind == TInspectorButtonKind::Color) {
    value = new TColorSwatch(cell);
  } else if (r.ValueKind == TInspectorValueKind::Edit && r.ButtonStyle == TInspectorButtonStyle::UpDown) {
    // The step callback is a plain function called from Qt's event handling, not a connected slot,
    // so it brings its own Guarded.
    auto* upDown = new TInspectorUpDown(cell, [this, row](int steps) { Guarded([&] { StepValue(row, steps); }); });
    QObject::connect(upDown, &QAbstractSpinBox::editingFinished, cell, GuardedSlot([this, row, upDown] {
      CommitEditor(row, upDown, FromQString(upDown->Text()));
    }));
    value = upDown;
  } else if (r.ValueKind == TInspectorValueKind::Edit) {
    auto* edit = new QLineEdit(cell);
    edit->setFrame(false);
    QObject::connect(edit, &QLineEdit::editingFinished, cell, GuardedSlot([this, row, edit] {
      CommitEditor(row, edit, FromQString(edit->text()));
    }));
    value = edit;
  } else {
    value = new QLabel(cell);
  }
  value->setObjectName(QStringLiteral("value"));
  layout->addWidget(value, 1);
  if (r.ButtonKind != TInspectorButtonKind::None || r.ButtonStyle == TInspectorButtonStyle::Dialog) {
    auto* button = new QToolButton(cell);
    button->setObjectName(QStringLiteral("button"));
    button->setText(QStringLiteral("..."));
    QObject::connect(button, &QToolButton::clicked, cell, GuardedSlot([this, row] { EditButtonPressed(row); }));
    layout->addWidget(button);
  }
  LoadEditorInto(row, value);
  return cell;
}

void TVELSettingsListInspector::LoadEditor(int row) {
  QWidget* cell = RowEditor(row);
  if (cell == nullptr) return;
  if (QWidget* value = cell->findChild<QWidget*>(QStringLiteral("value"))) LoadEditorInto(row, value);
}

void TVELSettingsListInspector::LoadEditorInto(int row, QWidget* value) {
  const QString shown = ToQString(GetDisplayValue(row));
  // The two local widget classes are matched by dynamic_cast further down, because qobject_cast
  // needs a Q_OBJECT class.
  if (auto* check = qobject_cast<QCheckBox*>(value)) {
    const QSignalBlocker blocker(check);
    check->setChecked(shown == QStringLiteral("True"));
  } else if (auto* combo = qobject_cast<QComboBox*>(value)) {
    const QSignalBlocker blocker(combo);
    // findText gives -1 for a value that is not among the choices, and the box then shows no
    // selection.
    combo->setCurrentIndex(combo->findText(shown, Qt::MatchFixedString));
  } else if (auto* swatch = dynamic_cast<TColorSwatch*>(value)) {
    swatch->Value = rows_[row].Value;
    swatch->update();
  } else if (auto* upDown = dynamic_cast<TInspectorUpDown*>(value)) {
    // Setting the text moves the cursor and clears the undo history, so equal text is left alone.
    if (upDown->Text() != shown) upDown->SetText(shown);
  } else if (auto* edit = qobject_cast<QLineEdit*>(value)) {
    if (edit->text() != shown) edit->setText(shown);
  } else if (auto* label = qobject_cast<QLabel*>(value)) {
    label->setText(shown);
  }
}

// Guarded shows the message and returns false when SetDisplayValue raises, be it for a value that
// is not allowed or out of the owner's OnChange.
void TVELSettingsListInspector::CommitEditor(int row, QWidget* editor, const std::string& text) {
  const bool stored = Guarded([&] { SetDisplayValue(row, text); });
  if (!stored) {
    // The editor keeps the user's text and gets the focus back once the
    // focus change that brought us here is over.
    QPointer<QWidget> target(editor);
    // With the editor as context, Qt drops the call if the editor is destroyed before the event
    // loop gets to it. The lambda is noexcept and so needs no GuardedSlot.
    QTimer::singleShot(0, editor, [target]() noexcept {
      if (target != nullptr) target->setFocus();
    });
  }
}

std::string TVELSettingsListInspector::GetDisplayValue(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || rows_[row].Key.empty()) return {};
  const TRow& r = rows_[row];
  // Anything but "1" shows as False, an unset, empty value included.
  if (r.ValueKind == TInspectorValueKind::Boolean) return SameText(r.Value, "1") ? "True" : "False";
  return r.Value;
}

void TVELSettingsListInspector::Changed(const std::string& key) {
  if (OnChange && !rebuilding_) OnChange(this, key);
}

// The new value is in the row before OnChange runs, so a handler that calls GetValue reads the new
// one.
void TVELSettingsListInspector::SetDisplayValue(int row, const std::string& text) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || rows_[row].Key.empty()) return;
  TRow& r = rows_[row];
  const std::string old = r.Value;
  if (r.ValueKind == TInspectorValueKind::Boolean) {
    // Other text is stored as it comes, without the allowed-values check. The Event button relies
    // on this: it hands back the stored form, "1" or "0", not "True" or "False".
    if (SameText(text, "True"))
      r.Value = "1";
    else if (SameText(text, "False"))
      r.Value = "0";
    else
      r.Value = text;
    // An unset option that becomes "0" has not changed for the owner.
    if (r.Value != old && !(r.Value == "0" && old.empty())) Changed(r.Key);
  } else {
    if (!IsAllowedValue(r.AllowedValues, text)) throw EVELError("Invalid value.");
    r.Value = text;
    if (r.Value != old) Changed(r.Key);
  }
  LoadEditor(row);
}

void TVELSettingsListInspector::StepValue(int row, int delta) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  bool ok = false;
  // Text that is no integer counts as 0: "12" stepped up gives "13", "abc" stepped down gives
  // "-1".
  const int current = ToQString(rows_[row].Value).trimmed().toInt(&ok);
  // Added in 64 bits, so 2147483647 and 1 do not overflow an int. On a row with allowed values the
  // sum must be one of them, or SetDisplayValue raises.
  SetDisplayValue(row, std::to_string(static_cast<int64_t>(ok ? current : 0) + delta));
}

namespace {

TFont FontOfText(const std::string& text, const QFont& fallback) {
  TFont font;
  font.Name = FromQString(fallback.family());
  // pointSize is -1 for a font set in pixels; the size TFont starts with then stays.
  font.Size = fallback.pointSize() > 0 ? fallback.pointSize() : font.Size;
  try {
    TextToFont(text, font);
  } catch (...) {
    // The inspector's own font stands for a text that is no font.
  }
  return font;
}

}  // namespace

// Each result goes through SetDisplayValue and so meets the same check and change report as typed
// text. A cancelled dialog leaves the row alone.
void TVELSettingsListInspector::EditButtonPressed(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || rows_[row].Key.empty()) return;
  const TRow& r = rows_[row];
  switch (r.ButtonKind) {
    case TInspectorButtonKind::Color: {
      TColor start = clBlack;
      if (!TryTextToColorValue(r.Value, start)) start = clBlack;
      QColorDialog dialog(ToQColor(start), this);
      dialog.setOption(QColorDialog::DontUseNativeDialog);
      if (RunModal(dialog) == QDialog::Accepted) SetDisplayValue(row, ColorToText(FromQColor(dialog.selectedColor())));
      break;
    }
    case TInspectorButtonKind::Font: {
      TFont font = FontOfText(r.Value, this->font());
      QFontDialog dialog(ToQFont(font), this);
      dialog.setOption(QFontDialog::DontUseNativeDialog);
      if (RunModal(dialog) == QDialog::Accepted) SetDisplayValue(row, FontToText(FromQFont(dialog.selectedFont(), font)));
      break;
    }
    case TInspectorButtonKind::Event:
      if (OnEditButton) {
        // The owner edits a copy: the row still holds the old text when SetDisplayValue compares,
        // so a value handed back unchanged causes no OnChange.
        std::string value = r.Value;
        OnEditButton(this, r.Key, value);
        SetDisplayValue(row, value);
      }
      break;
    case TInspectorButtonKind::None:
      break;
  }
  viewport()->update();
}
