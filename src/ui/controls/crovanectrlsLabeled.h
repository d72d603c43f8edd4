#pragma once
// The labelled family: edits, combos, memos, spin edits and flat buttons that
// carry their caption label beside them, and the routines that lay such
// controls out one per row.
//
// The caption label (and a button edit's bound button) is a sibling of its
// control, not a child: forms place controls absolutely, and a sibling keeps
// the caption's coordinates in the same frame as the control's. The control
// places it on every move, resize, show, hide and parent change, and deletes
// it when it goes (the parent may have deleted it first).
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

class TVELFilteredListBox;

enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

class TVELLabelHost;

// The caption of a labelled control. Its place always comes from the
// control; its size is its own, and a new size places it again.
class TVELBoundLabel : public QLabel {
public:
  explicit TVELBoundLabel(TVELLabelHost* host, QWidget* parent);
  // Sets the text and sizes the label to it.
  void SetCaption(const QString& caption);
  QString Caption() const { return text(); }
  void Detach() { host_ = nullptr; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  TVELLabelHost* host_;
};

// The flat "..." button of the bound-button edits.
class TVELBoundButton : public QToolButton {
public:
  explicit TVELBoundButton(QWidget* parent);
};

// A part beside its control (a caption, a bound button) follows the
// control's place, visibility and parent; enabled state only when asked.
void FollowSiblingPart(QWidget* control, QWidget* part, QEvent* event, bool followEnabled,
                       const std::function<void()>& place);

// Places the label beside the control by the position rule; nothing without
// a label.
void PositionBoundLabel(const QWidget* control, QWidget* label, int spacing, int captionWidth,
                        TLabelPosition position);

// What every labelled control adds to its widget.
class TVELLabelHost {
public:
  explicit TVELLabelHost(QWidget* control);
  virtual ~TVELLabelHost();
  TVELLabelHost(const TVELLabelHost&) = delete;
  TVELLabelHost& operator=(const TVELLabelHost&) = delete;

  // None once the label was deleted on its own.
  TVELBoundLabel* BoundLabel() const { return label_; }
  TLabelPosition LabelPosition() const { return position_; }
  void SetLabelPosition(TLabelPosition position);
  int LabelSpacing() const { return spacing_; }
  void SetLabelSpacing(int spacing);
  int CaptionWidth() const { return captionWidth_; }
  void SetCaptionWidth(int width);
  void PositionLabel();
  // The label and any other part beside the control. Qt reports the moves of
  // a hidden widget only when it shows, so whoever lays out hidden controls
  // calls this.
  virtual void PlaceBoundParts() { PositionLabel(); }

  // The read-only look; each member of the family says what it means.
  virtual void SetReadOnlyEx(bool readOnly) = 0;
  virtual bool ReadOnlyEx() const = 0;

protected:
  // Called by the control after its own handling of every event.
  void FollowControl(QEvent* event);
  QWidget* Control() const { return control_; }

private:
  QWidget* control_;
  QPointer<TVELBoundLabel> label_;
  TLabelPosition position_ = lpLeft;
  int spacing_ = 3;
  int captionWidth_ = -1;
};

// The bound button beside an edit: 2 pixels right of it, 20 wide, as high as
// the edit, following its moves, visibility and enabled state.
class TVELButtonHost {
public:
  TVELButtonHost(QWidget* edit, const QString& caption);
  ~TVELButtonHost();
  TVELButtonHost(const TVELButtonHost&) = delete;
  TVELButtonHost& operator=(const TVELButtonHost&) = delete;
  TVELBoundButton* BoundButton() const { return button_; }
  void PlaceButton();
  void FollowEdit(QEvent* event);

private:
  QWidget* edit_;
  QPointer<TVELBoundButton> button_;
};

// A labelled control over a widget class.
template <class Base>
class TVELLabeled : public Base, public TVELLabelHost {
public:
  explicit TVELLabeled(QWidget* parent = nullptr) : Base(parent), TVELLabelHost(this) {}

protected:
  bool event(QEvent* event) override {
    const bool handled = Base::event(event);
    FollowControl(event);
    return handled;
  }
};

// Sets the Base palette role to the button face when read-only, back to the
// window colour otherwise.
void SetReadOnlyColor(QWidget* widget, bool readOnly);

class TVELCustomEdit : public QLineEdit {
public:
  explicit TVELCustomEdit(QWidget* parent = nullptr);

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TVELCustomComboBox : public QComboBox {
public:
  explicit TVELCustomComboBox(QWidget* parent = nullptr);

protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A spin edit that keeps whatever text it is given: the property panel
// loads values that are not numbers and writes them back unchanged. Only a
// number steps; MinValue and MaxValue both 0 mean no bounds.
class TVELSpinEdit : public QAbstractSpinBox {
public:
  explicit TVELSpinEdit(QWidget* parent = nullptr);
  int MinValue = 0;
  int MaxValue = 0;
  int Increment = 1;
  QString Text() const;
  void SetText(const QString& text);
  // The text as a number, 0 when it is none.
  int Value() const;
  void SetValue(int value);
  void SetReadOnlyEx(bool readOnly);
  bool ReadOnlyEx() const { return isReadOnly(); }
  std::function<void()> OnChange;

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;

protected:
  StepEnabled stepEnabled() const override;
};

// An edit that holds a 32-bit integer, or a lone "-" while a negative number
// is being typed. Anything else, typed or pasted, gives back the last
// accepted text.
class TVELIntegerEdit : public QLineEdit {
public:
  explicit TVELIntegerEdit(QWidget* parent = nullptr);
  // Raises EVELConvertError for a lone "-".
  int32_t Value() const;
  void SetValue(int32_t value);
  void SetReadOnlyEx(bool readOnly);
  bool ReadOnlyEx() const { return isReadOnly(); }
  std::function<void()> OnChange;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void TextChanged(const QString& text);
  QString lastAccepted_;
  bool restoring_ = false;
};

class TVELLabeledEdit : public TVELLabeled<TVELCustomEdit> {
public:
  explicit TVELLabeledEdit(QWidget* parent = nullptr);
  // Read-only in the button-face colour; the text can still be selected.
  void SetReadOnlyEx(bool readOnly) override;
  bool ReadOnlyEx() const override { return isReadOnly(); }
};

class TVELLabeledIntegerEdit : public TVELLabeled<TVELSpinEdit> {
public:
  explicit TVELLabeledIntegerEdit(QWidget* parent = nullptr);
  void SetReadOnlyEx(bool readOnly) override { TVELSpinEdit::SetReadOnlyEx(readOnly); }
  bool ReadOnlyEx() const override { return TVELSpinEdit::ReadOnlyEx(); }
};

class TVELLabeledComboBox : public TVELLabeled<TVELCustomComboBox> {
public:
  explicit TVELLabeledComboBox(QWidget* parent = nullptr);
  // Disabled in the button-face colour.
  void SetReadOnlyEx(bool readOnly) override;
  bool ReadOnlyEx() const override { return !isEnabled(); }
};

// The filter-history combo of the selection dialogs, linked to the filtered
// check list it drives.
class TVELLabeledFilterComboBox : public TVELLabeledComboBox {
public:
  static constexpr const char* kNoFilter = "[do not use a filter]";
  static constexpr int kMaxItems = 8;

  explicit TVELLabeledFilterComboBox(QWidget* parent = nullptr);
  TVELFilteredListBox* FilteredListBox = nullptr;

  // An entry chosen (or the "Filter" button): the trimmed text becomes the
  // filter, a new one the first history entry, and the linked list applies
  // it when it differs.
  void Click();
  void SetFilterHistory(const std::string& history);
  std::string GetFilterHistory() const;
};

// Word wrap, Return kept, Tab moves the focus.
class TVELLabeledMemo : public TVELLabeled<QPlainTextEdit> {
public:
  explicit TVELLabeledMemo(QWidget* parent = nullptr);
  void SetReadOnlyEx(bool readOnly) override;
  bool ReadOnlyEx() const override { return isReadOnly(); }
};

// The flat button of the family; the pickers fire OnValueChanged.
class TVELLabeledBitButton : public TVELLabeled<QToolButton> {
public:
  explicit TVELLabeledBitButton(QWidget* parent = nullptr);
  void SetReadOnlyEx(bool readOnly) override { setEnabled(!readOnly); }
  bool ReadOnlyEx() const override { return !isEnabled(); }
  std::function<void(QObject* sender)> OnValueChanged;
};

class TVELLabeledButtonEdit : public TVELLabeledEdit {
public:
  explicit TVELLabeledButtonEdit(QWidget* parent = nullptr);
  TVELBoundButton* BoundButton() const { return buttons_.BoundButton(); }
  void PlaceBoundParts() override;

protected:
  bool event(QEvent* event) override;

private:
  TVELButtonHost buttons_;
};

// ---------------------------------------------------------------- layout

// The container's visible direct children in focus-chain order, without
// bound labels, bound buttons and info labels.
void GetControlsInTabOrder(const QWidget* container, std::vector<QWidget*>& list);
// Visible direct children in child order, without bound labels and buttons.
void GetLayoutControls(const QWidget* groupBox, std::vector<QWidget*>& list);
int CountLayoutControls(const QWidget* groupBox);
// One control per row from top 18 (20 for check boxes), labelled controls at
// captionWidth + 8; the box becomes width wide and rowHeight x rows + 28 high.
void ArrangeGroupBoxControls(QWidget* groupBox, int width, int captionWidth, int rowHeight);
// One control per row from top, 24 apart (a memo's height + 3), labelled
// controls from left + captionWidth to right.
void ArrangePanelControls(QWidget* panel, int left, int top, int right, int captionWidth);
