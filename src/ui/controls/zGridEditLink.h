#pragma once
// The object grid's in-place editing: seven thin editor classes, one per
// column kind, and the edit link that places one of them over the focused
// cell, decides which keys go back to the grid and writes the value back to
// the row object in the one order every by-name editor keeps.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zButtonEdit.h"
#include "utils/zGraphicUtils.h"

class TVELGrid;
struct TVELGridNode;

// What every editor adds to its control: each key press goes to KeyDown
// first (true: taken), and Tab and Backtab are taken before Qt's focus
// chain sees them, so they never move the focus nor type.
class TGridEditorKeys {
public:
  virtual ~TGridEditorKeys() = default;
  std::function<bool(QKeyEvent& event)> KeyDown;
};

template <class Base>
class TGridEditorT : public Base, public TGridEditorKeys {
public:
  using Base::Base;

protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // A copy: the handler may end the edit that installed it.
      const auto keyDown = KeyDown;
      if (keyDown && keyDown(*key)) {
        key->accept();
        return true;
      }
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        key->accept();
        return true;
      }
    }
    return Base::event(event);
  }
};

class TGridEdit : public TGridEditorT<QLineEdit> {
public:
  using TGridEditorT::TGridEditorT;
};

class TGridCombobox : public TGridEditorT<QComboBox> {
public:
  using TGridEditorT::TGridEditorT;
  bool DroppedDown() const;
};

class TGridIntegerEdit : public TGridEditorT<TVELIntegerEdit> {
public:
  using TGridEditorT::TGridEditorT;
};

// Only takes the keyboard: the grid paints the mark itself.
class TGridCheckBox : public TGridEditorT<QCheckBox> {
public:
  using TGridEditorT::TGridEditorT;

protected:
  // Space toggles through the grid, never by the box's own click.
  void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }
};

class TGridButtonEdit : public TGridEditorT<TVELButtonEditEx> {
public:
  using TGridEditorT::TGridEditorT;
};

// A drop-down of check boxes, one per choice. Its text is the checked
// choices in choice order joined by "," without blanks; until the user
// checks or unchecks a choice it is the text it was given, so passing
// through a cell never rewrites a value the choices cannot spell.
class TGridCheckListEdit : public TGridEditorT<QComboBox> {
public:
  explicit TGridCheckListEdit(QWidget* parent = nullptr);
  void SetChoices(const std::vector<std::string>& choices);
  void SetText(const std::string& value);
  std::string Text() const;
  bool IsChecked(int item) const;
  void Toggle(int item);
  bool DroppedDown() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowText();
  std::string given_;
  bool touched_ = false;
};

class TGridColorPicker : public TGridEditorT<TVELColorPickerEx> {
public:
  using TGridEditorT::TGridEditorT;
};

class TGridEditLink : public QObject {
public:
  TGridEditLink(TVELGrid& grid, TVELGridNode* node, int column);
  ~TGridEditLink() override;

  // Makes the editor of the column's kind with the row object's value;
  // false for a kind without an editor.
  bool PrepareEdit();
  // Over the cell, up to the column's right edge; the check box only takes
  // the keys, so it has no height.
  void SetBounds(const QRect& cell);
  void BeginEdit();
  // Writes back and hides the editor; false (the editor kept and focused
  // again) when the value was refused, the message already shown.
  bool EndEdit();
  // Hides the editor without writing back.
  void CancelEdit();
  // Raises what OnBeforeChange or SetPropertyValue raised, after giving the
  // editor the focus back.
  void WriteBack();
  // The text the editor would write back; none for a list without a choice.
  std::optional<std::string> EditorText() const;

  QWidget* Editor() const { return editor_; }
  TVELGridNode* Node() const { return node_; }
  int Column() const { return column_; }
  bool Exiting() const { return exiting_; }
  // A value of this edit was refused and the user has not come back yet.
  bool Refused() const { return refused_.has_value(); }
  // Writing back (and showing a refusal) right now.
  bool Busy() const { return busy_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* CreateEditor(int kind, const std::string& value, const std::string& choices);
  bool EditKeyDown(QKeyEvent& event);
  void EditExit();
  // WriteBack with the refusal recorded and shown; false when refused.
  bool GuardedWriteBack();
  void LoadValue(const std::string& value);
  void FocusEditorLater();
  // Stops listening to the editor before it is hidden.
  void Detach();

  TVELGrid& grid_;
  TVELGridNode* node_;
  int column_;
  int kind_ = 0;
  QPointer<QWidget> editor_;
  bool exiting_ = false;
  bool busy_ = false;
  TColor loadedColour_ = 0;
  // The text refused when the editor was left: the move that follows the
  // exit does not write (nor show the message) again.
  std::optional<std::string> refused_;
};
