#pragma once
// Which target a new project is made for, or which one a project switches
// to; the last choice is remembered for the next new project.
#include <string>

#include "ui/controls/frmSimple.h"

class QFrame;
class QLabel;
class QListWidget;
class QRadioButton;
class TTargetDatabases;

class TFormSelectTarget : public TFormSimple {
public:
  // Switch mode leaves out the database-independent choice.
  TFormSelectTarget(QWidget* parent, TTargetDatabases& catalogue, bool switchMode);

  QFrame* pTarget = nullptr;
  QRadioButton* rbSpecificTarget = nullptr;
  QLabel* lSelectTarget = nullptr;
  QListWidget* lbTargets = nullptr;
  QFrame* pIndependent = nullptr;
  QRadioButton* rbIndependent = nullptr;
  QLabel* lIndependentInfo = nullptr;

  // The target the list opens on; empty: the last one chosen.
  std::string OpenOnId;

  // The database-independent id when that choice is checked, else the id of
  // the selected name; empty when nothing is selected.
  std::string ChosenId() const;

  void done(int result) override;

protected:
  void InitControls() override;

private:
  void ApplyRadioState();
  TTargetDatabases& catalogue_;
  bool switchMode_;
};

// The chosen id on OK, else empty. The list opens on currentId when one is
// given (a project's own target when it switches), else on the last choice.
std::string SelectTargetDbms(const std::string& caption, bool switchMode, const std::string& currentId = {});
