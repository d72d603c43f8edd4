#pragma once
// The base of the step-by-step windows: one step shown at a time under a
// header that counts the steps, a picture strip at the left, and Previous /
// Next buttons in place of OK. A descendant checks a step before the user
// leaves it forward (LeaveStep raising keeps the user there) and prepares a
// step when it is entered (EnterStep, on every entry).
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <string>
#include <vector>

#include "ui/controls/frmSTD.h"

class TFormSTDWizard : public TFormSTD {
public:
  explicit TFormSTDWizard(QWidget* parent, const char* formName = "FormSTDWizard");

  QWidget* pHeader = nullptr;
  QLabel* lblHeader = nullptr;
  QLabel* imgStrip = nullptr;
  QWidget* pMain = nullptr;
  // The pages of the steps; never shows tabs.
  QStackedWidget* Pages = nullptr;
  QPushButton* bPrevious = nullptr;
  QPushButton* bNext = nullptr;

  int CurrentStep = 0;
  std::string FinishCaption = "&Finish";

  // A new last step "pStep<n>" with the page caption the header shows.
  QWidget* AddStep(const std::string& caption);
  int StepCount() const { return Pages->count(); }
  std::string StepCaption(int index) const;
  // The child named "pstep<index>" in any case; none when there is none.
  QWidget* FindStepPanel(int index) const;
  // Shows the step; with the check, moving forward runs LeaveStep of the
  // current step first, whose exception ends the change and goes on to the
  // caller. A target past the last step changes nothing.
  void GoToStep(int target, bool check);
  void PreviousClick();
  // On the last step: LeaveStep, then the window closes with OK.
  void NextClick();

  void ArrangeButtons() override;

protected:
  void FormShow() override;
  virtual void LeaveStep(int /*step*/) {}
  virtual void EnterStep(int /*step*/) {}

private:
  std::vector<std::string> captions_;
  bool changingStep_ = false;
};
