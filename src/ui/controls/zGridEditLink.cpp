#include "ui/controls/zGridEditLink.h"

#include <QAbstractItemView>
#include <exception>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include "model/zNamedObject.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zCaseFold.h"
#include "utils/zGraphicUtils.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"
#include "utils/zStringUtils.h"

// ---------------------------------------------------------------- editors

bool TGridCombobox::DroppedDown() const { return view() != nullptr && view()->isVisible(); }

TGridCheckListEdit::TGridCheckListEdit(QWidget* parent) : TGridEditorT<QComboBox>(parent) {
  setEditable(true);
  lineEdit()->setReadOnly(true);
  setModel(new QStandardItemModel(this));
  // A click checks or unchecks a choice and keeps the list open; a choice
  // picked by the keyboard is checked or unchecked too. The edit shows the
  // checked choices, never the picked one.
  view()->viewport()->installEventFilter(this);
  connect(this, &QComboBox::activated, this, GuardedSlot([this](int item) { Toggle(item); }));
  connect(this, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { ShowText(); }));
}

void TGridCheckListEdit::SetChoices(const std::vector<std::string>& choices) {
  auto* items = static_cast<QStandardItemModel*>(model());
  items->clear();
  for (const std::string& choice : choices) {
    auto* item = new QStandardItem(ToQString(choice));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    items->appendRow(item);
  }
}

void TGridCheckListEdit::SetText(const std::string& value) {
  given_ = value;
  touched_ = false;
  TStringList named;
  SplitFields(named, value, ",");
  auto* items = static_cast<QStandardItemModel*>(model());
  for (int i = 0; i < items->rowCount(); ++i) {
    const std::string choice = FromQString(items->item(i)->text());
    bool checked = false;
    for (const std::string& name : named) checked = checked || SameText(name, choice);
    items->item(i)->setData(checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  }
  ShowText();
}

std::string TGridCheckListEdit::Text() const {
  if (!touched_) return given_;
  std::string text;
  const auto* items = static_cast<const QStandardItemModel*>(model());
  for (int i = 0; i < items->rowCount(); ++i) {
    if (!IsChecked(i)) continue;
    if (!text.empty()) text += ",";
    text += FromQString(items->item(i)->text());
  }
  return text;
}

bool TGridCheckListEdit::IsChecked(int item) const {
  const auto* items = static_cast<const QStandardItemModel*>(model());
  return item >= 0 && item < items->rowCount() && items->item(item)->checkState() == Qt::Checked;
}

void TGridCheckListEdit::Toggle(int item) {
  auto* items = static_cast<QStandardItemModel*>(model());
  if (item < 0 || item >= items->rowCount()) return;
  items->item(item)->setCheckState(IsChecked(item) ? Qt::Unchecked : Qt::Checked);
  touched_ = true;
  ShowText();
}

bool TGridCheckListEdit::DroppedDown() const { return view() != nullptr && view()->isVisible(); }

void TGridCheckListEdit::ShowText() { lineEdit()->setText(ToQString(Text())); }

bool TGridCheckListEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    Toggle(view()->indexAt(mouse->position().toPoint()).row());
    return true;
  }
  return TGridEditorT<QComboBox>::eventFilter(watched, event);
}

// ---------------------------------------------------------------- link

TGridEditLink::TGridEditLink(TVELGrid& grid, TVELGridNode* node, int column)
    : QObject(&grid), grid_(grid), node_(node), column_(column) {}

TGridEditLink::~TGridEditLink() {
  Detach();
  delete editor_.data();
}

namespace {

template <class Editor>
Editor* NewEditor(QWidget* parent, const std::function<bool(QKeyEvent&)>& keyDown) {
  auto* editor = new Editor(parent);
  editor->KeyDown = keyDown;
  editor->hide();
  return editor;
}

}  // namespace

QWidget* TGridEditLink::CreateEditor(int kind, const std::string& value, const std::string& choices) {
  QWidget* parent = grid_.View()->viewport();
  const auto keyDown = [this](QKeyEvent& event) { return EditKeyDown(event); };
  TStringList items;
  SplitFields(items, choices, ",");
  QWidget* editor = nullptr;
  switch (kind) {
    case gekText:
      editor = NewEditor<TGridEdit>(parent, keyDown);
      break;
    case gekComboBox:
    case gekDropDownList: {
      auto* combo = NewEditor<TGridCombobox>(parent, keyDown);
      combo->setEditable(kind == gekComboBox);
      for (const std::string& item : items) combo->addItem(ToQString(item));
      connect(combo, &QComboBox::activated, this, GuardedSlot([this] { WriteBack(); }));
      editor = combo;
      break;
    }
    case gekInteger:
      editor = NewEditor<TGridIntegerEdit>(parent, keyDown);
      break;
    case gekCheckBox:
      editor = NewEditor<TGridCheckBox>(parent, keyDown);
      break;
    case gekButtonEdit:
      editor = NewEditor<TGridButtonEdit>(parent, keyDown);
      break;
    case gekCheckList: {
      auto* list = NewEditor<TGridCheckListEdit>(parent, keyDown);
      list->SetChoices(items);
      QPalette p = list->palette();
      p.setColor(QPalette::Base, ToQColor(clBtnFace));
      list->setPalette(p);
      editor = list;
      break;
    }
    case gekColor: {
      auto* picker = NewEditor<TGridColorPicker>(parent, keyDown);
      picker->setReadOnly(true);
      editor = picker;
      break;
    }
    default:
      return nullptr;
  }
  editor_ = editor;
  kind_ = kind;
  LoadValue(value);
  editor->installEventFilter(this);
  return editor;
}

void TGridEditLink::LoadValue(const std::string& value) {
  QWidget* editor = editor_;
  switch (kind_) {
    case gekComboBox:
      static_cast<QComboBox*>(editor)->setEditText(ToQString(value));
      break;
    case gekDropDownList: {
      auto* combo = static_cast<QComboBox*>(editor);
      int found = -1;
      for (int i = 0; i < combo->count() && found < 0; ++i)
        if (SameText(FromQString(combo->itemText(i)), value)) found = i;
      combo->setCurrentIndex(found);
      break;
    }
    case gekCheckBox:
      static_cast<QCheckBox*>(editor)->setChecked(IsYesText(value));
      break;
    case gekCheckList:
      static_cast<TGridCheckListEdit*>(editor)->SetText(value);
      break;
    case gekColor:
      loadedColour_ = TextToColor(value);
      static_cast<TGridColorPicker*>(editor)->SetColor(loadedColour_);
      break;
    default:
      static_cast<QLineEdit*>(editor)->setText(ToQString(value));
      break;
  }
}

bool TGridEditLink::PrepareEdit() {
  if (node_ == nullptr || column_ < 0 || column_ >= static_cast<int>(grid_.ColumnProperties.size())) return false;
  std::string value;
  if (node_->Object != nullptr) value = node_->Object->GetPropertyValue(grid_.ColumnProperties[column_]);
  return CreateEditor(grid_.ColumnKinds[column_], value, grid_.ColumnChoices[column_]) != nullptr;
}

void TGridEditLink::SetBounds(const QRect& cell) {
  if (editor_ == nullptr) return;
  QRect r = cell;
  const QHeaderView* header = grid_.View()->header();
  r.setRight(header->sectionViewportPosition(column_) + header->sectionSize(column_) - 1);
  if (kind_ == gekCheckBox)
    editor_->setGeometry(r.left(), r.top(), grid_.CheckWidth, 0);
  else
    editor_->setGeometry(r);
}

void TGridEditLink::BeginEdit() {
  if (editor_ == nullptr) return;
  editor_->show();
  if (editor_->isEnabled() && editor_->focusPolicy() != Qt::NoFocus) editor_->setFocus(Qt::OtherFocusReason);
}

bool TGridEditLink::EndEdit() {
  if (editor_ == nullptr) return true;
  if (refused_ && EditorText() == refused_) return false;
  if (!GuardedWriteBack()) return false;
  grid_.InvalidateNode(node_);
  Detach();
  if (editor_->hasFocus() && grid_.View()->isEnabled()) grid_.View()->setFocus(Qt::OtherFocusReason);
  editor_->hide();
  return true;
}

void TGridEditLink::CancelEdit() {
  if (editor_ == nullptr) return;
  Detach();
  if (!exiting_ && editor_->hasFocus() && grid_.View()->isEnabled()) grid_.View()->setFocus(Qt::OtherFocusReason);
  editor_->hide();
  exiting_ = false;
}

void TGridEditLink::Detach() {
  if (editor_ == nullptr) return;
  editor_->removeEventFilter(this);
  if (auto* combo = qobject_cast<QComboBox*>(editor_.data())) combo->disconnect(this);
  if (auto* keys = dynamic_cast<TGridEditorKeys*>(editor_.data())) keys->KeyDown = nullptr;
}

std::optional<std::string> TGridEditLink::EditorText() const {
  QWidget* editor = editor_;
  if (editor == nullptr) return std::nullopt;
  switch (kind_) {
    case gekComboBox:
      return FromQString(static_cast<QComboBox*>(editor)->currentText());
    case gekDropDownList: {
      // Passing through a cell whose text is no choice keeps the text.
      auto* combo = static_cast<QComboBox*>(editor);
      if (combo->currentIndex() < 0) return std::nullopt;
      return FromQString(combo->currentText());
    }
    case gekCheckBox: {
      // The box is toggled through the grid, which stores the value itself;
      // leaving it must not rewrite "yes" as "Yes".
      const bool checked = static_cast<QCheckBox*>(editor)->isChecked();
      if (node_ != nullptr && node_->Object != nullptr &&
          IsYesText(node_->Object->GetPropertyValue(grid_.ColumnProperties[column_])) == checked)
        return std::nullopt;
      return BoolToYesNo(checked);
    }
    case gekCheckList:
      return static_cast<TGridCheckListEdit*>(editor)->Text();
    case gekColor: {
      // An empty or unknown colour text shows as a colour too; passing
      // through must not store that colour in its place.
      const TColor colour = static_cast<TGridColorPicker*>(editor)->Color();
      if (colour == loadedColour_) return std::nullopt;
      return ColorToText(colour);
    }
    default:
      return FromQString(static_cast<QLineEdit*>(editor)->text());
  }
}

void TGridEditLink::WriteBack() {
  const std::optional<std::string> newText = EditorText();
  if (!newText || node_ == nullptr || node_->Object == nullptr) return;
  TVELNamedObject* object = node_->Object;
  const std::string& property = grid_.ColumnProperties[column_];
  bool differed = false;
  try {
    differed = object->GetPropertyValue(property) != *newText;
    if (differed && grid_.OnBeforeChange) grid_.OnBeforeChange(&grid_, object, property, *newText);
    object->SetPropertyValue(property, *newText);
  } catch (...) {
    FocusEditorLater();
    throw;
  }
  if (differed && grid_.OnChange) grid_.OnChange(&grid_);
}

void TGridEditLink::FocusEditorLater() {
  // The focus has moved on already; it comes back once that is over.
  QPointer<QWidget> target(editor_);
  QTimer::singleShot(0, &grid_, [target]() noexcept {
    if (target != nullptr && target->isVisible() && target->isEnabled()) target->setFocus(Qt::OtherFocusReason);
  });
}

bool TGridEditLink::GuardedWriteBack() {
  // The refusal is known before its message box takes the focus, so the
  // grid keeps this edit while the box is up.
  const std::optional<std::string> text = EditorText();
  std::exception_ptr error;
  const TScopedFlag busy(busy_);
  try {
    WriteBack();
  } catch (...) {
    error = std::current_exception();
    refused_ = text;
  }
  return error == nullptr || Guarded([&] { std::rethrow_exception(error); });
}

void TGridEditLink::EditExit() {
  exiting_ = true;
  if (!GuardedWriteBack()) return;
  // The row object may have normalised what it stored. The check list
  // keeps what the user checked.
  if (kind_ != gekCheckList && node_->Object != nullptr)
    LoadValue(node_->Object->GetPropertyValue(grid_.ColumnProperties[column_]));
  grid_.InvalidateNode(node_);
}

namespace {

// The caret at the start, or (for Right) the whole text selected or the
// caret at the end.
bool MayLeaveText(const QLineEdit& edit, int key, bool leave) {
  if (key == Qt::Key_Left) return leave && edit.cursorPosition() == 0;
  if (key == Qt::Key_Right) {
    if (edit.selectedText() == edit.text()) return true;
    return leave && edit.cursorPosition() == edit.text().size();
  }
  return leave;
}

}  // namespace

bool TGridEditLink::EditKeyDown(QKeyEvent& event) {
  int key = event.key();
  const Qt::KeyboardModifiers shift = event.modifiers() & ~Qt::KeypadModifier;
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
    grid_.PostKey(key, shift);
    return true;
  }
  if (key == Qt::Key_Escape && shift == Qt::NoModifier) {
    // Escape ends the smallest thing being edited: the cell, its typed text
    // dropped. Only an Escape with no cell open reaches the window.
    grid_.CancelEditing();
    return true;
  }
  if (kind_ == gekCheckBox && key == Qt::Key_Space) {
    grid_.DoColumnClick(column_);
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) key = Qt::Key_Return;
  if (key != Qt::Key_Return && key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Right &&
      key != Qt::Key_Down)
    return false;
  bool leave = shift == Qt::NoModifier && QApplication::mouseButtons() == Qt::NoButton;
  switch (kind_) {
    case gekCheckBox:
      if (key != Qt::Key_Return) leave = true;
      break;
    case gekText:
    case gekInteger:
    case gekButtonEdit:
    case gekColor:
      if (key == Qt::Key_Return) {
        leave = true;
        key = Qt::Key_Down;
      } else {
        leave = MayLeaveText(*static_cast<QLineEdit*>(editor_.data()), key, leave);
      }
      break;
    case gekComboBox:
    case gekDropDownList: {
      auto* combo = static_cast<TGridCombobox*>(editor_.data());
      leave = leave && !combo->DroppedDown();
      if (leave && kind_ == gekComboBox && combo->lineEdit() != nullptr)
        leave = MayLeaveText(*combo->lineEdit(), key, leave);
      if (leave && key == Qt::Key_Return) key = Qt::Key_Down;
      break;
    }
    default:
      break;
  }
  if (!leave) return false;
  grid_.PostKey(key, Qt::NoModifier);
  return true;
}

bool TGridEditLink::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ && event->type() == QEvent::FocusIn) refused_.reset();
  if (watched == editor_ && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // A message box, a menu, a popup or another window is not leaving the
    // editor.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      QWidget* now = QApplication::focusWidget();
      if (now == nullptr || !editor_->isAncestorOf(now)) EditExit();
    }
  }
  return QObject::eventFilter(watched, event);
}
