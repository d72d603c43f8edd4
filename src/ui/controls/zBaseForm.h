#pragma once
// What the two base forms (frmSimple, frmSTD) share: the content panel, the
// button panel with OK, Cancel and Help laid out from the right, the show
// sequence that runs before the window maps, and the stored place of a form
// under "Forms\<form name>". The form name is the object name, so every
// instance of one dialog class shares one stored place.
//
// Results are the message box's: OK 1, Cancel 2. The close box and Esc take
// the Cancel path.
#include <QDialog>
#include <string>

class QPushButton;
class QVBoxLayout;
class TVELRegistry;

class TVELBaseForm : public QDialog {
public:
  // Client sizes of the designed forms.
  static constexpr int kButtonPanelHeight = 41;
  static constexpr int kButtonWidth = 75;
  static constexpr int kButtonHeight = 25;

  ~TVELBaseForm() override;

  // The descendants' content area (4 pixels of border) and its layout.
  QWidget* Panel1 = nullptr;
  QVBoxLayout* Panel1Layout = nullptr;
  QWidget* pButtons = nullptr;
  // Children of pButtons in this order; a descendant may add buttons after.
  QPushButton* bHelp = nullptr;
  QPushButton* bCancel = nullptr;
  QPushButton* bOK = nullptr;

  std::string FormName() const;
  // A sizeable form keeps its size in the settings; a fixed one cannot be
  // resized and stores its place only.
  bool Sizeable() const { return sizeable_; }
  void SetSizeable(bool sizeable) { sizeable_ = sizeable; }

  // OK, Cancel and Help from the right edge less 8, 5 apart, skipping hidden
  // ones; every visible button of the panel vertically at height / 2 -
  // button height / 2 - 2.
  virtual void ArrangeButtons();
  // Keeps the stored place when a 50 x 20 strip at its corner overlaps a
  // screen, else centres the form on the main window. Nothing while the form
  // is not in its normal state or there is no main window.
  void EnsureOnScreen();
  // Fills the controls from the edited object; runs on every show.
  virtual void InitControls() {}

  void setVisible(bool visible) override;
  void reject() override;

protected:
  TVELBaseForm(QWidget* parent, const char* formName, int clientWidth, int clientHeight,
               const char* okCaption, const char* cancelCaption, const char* helpCaption);

  // Runs before the window maps, on every show.
  virtual void DoShow() = 0;
  // A descendant's handler at the end of the show sequence, where the
  // framework's own show handler would run.
  virtual void FormShow() {}
  virtual void LoadPosition() = 0;
  virtual void SavePosition() = 0;

  // "<program key>\Forms\<form name>".
  std::string PositionKey() const;
  bool NormalState() const;
  // Reads Left, Top (and Width, Height when sizeable) into the form, each
  // kept as read even when a later one fails.
  void ReadPlace(TVELRegistry& registry);
  void WritePlace(TVELRegistry& registry) const;

  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool sizeable_ = true;
  bool showing_ = false;
};
