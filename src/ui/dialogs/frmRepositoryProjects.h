#pragma once
// The repository's projects and a project's version history: the windows
// that open, delete and compare what the repository holds.
#include <string>

#include "repository/zRepository.h"
#include "ui/controls/frmSTD.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class TRepositoryRowsTable;

class TFormRepositoryProjects : public TFormSTDDialog {
public:
  TFormRepositoryProjects(QWidget* parent, TVELRepository& repository);
  ~TFormRepositoryProjects() override;

  QLabel* lInfo = nullptr;
  TRepositoryRowsTable* Grid = nullptr;
  QPushButton* bOpenProject = nullptr;
  QPushButton* bProjectHistory = nullptr;
  QPushButton* bDeleteProject = nullptr;
  // The grid's menu (right click) offers the buttons' commands and this one.
  QAction* acClearOwnLock = nullptr;
  // Set only by "Open project".
  std::string ChosenFileName;

  void LoadProjects();
  void OpenSelected();
  void DeleteSelected();
  // Clears the selected project's lock when it is held under the user's
  // own name (a commit that was killed midway leaves one), after a question.
  void ClearOwnLockOfSelected();

protected:
  void InitControls() override;

private:
  TVELNamedObject* RequireFocusedProject() const;

  TVELRepository& repository_;
  TVELRepositoryRows rows_;
};

class TFormRepositoryProjectHistory : public TFormSTDDialog {
public:
  TFormRepositoryProjectHistory(QWidget* parent, TVELRepository& repository, const std::string& fileName);
  ~TFormRepositoryProjectHistory() override;

  QLabel* lInfo = nullptr;
  TRepositoryRowsTable* Grid = nullptr;
  QPushButton* bDifferences = nullptr;
  QPushButton* bRollBack = nullptr;
  QPushButton* bDeleteProjectVersion = nullptr;
  QPlainTextEdit* memComments = nullptr;

  void LoadVersions();
  void CompareSelected();
  void CompareVersions(int32_t a, int32_t b);
  void RollBack();
  void DeleteSelectedVersion();
  // Stores a changed comment of the focused version.
  void StoreComment();

protected:
  void InitControls() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FocusChanged();
  TVELNamedObject* RequireFocusedVersion() const;
  bool IsLatestVersionSelected();

  TVELRepository& repository_;
  std::string fileName_;
  TVELRepositoryRows rows_;
  TVELNamedObject* focused_ = nullptr;
};

class TFormCompareRepositoryProjectVersions : public TFormSTDDialog {
public:
  TFormCompareRepositoryProjectVersions(QWidget* parent, int32_t highest, int32_t lowest, int32_t selected);

  QLabel* lCompare = nullptr;
  QRadioButton* rbPreviousVersion = nullptr;
  QRadioButton* rbVersionNumber = nullptr;
  QSpinBox* eVersionNumber = nullptr;

  int32_t GetChosenVersion() const;

private:
  void UpdateControls();

  int32_t selected_;
};

// The chosen project's file name; empty when none was chosen.
std::string ShowRepositoryProjects(TVELRepository& repository);
void ShowRepositoryProjectHistory(TVELRepository& repository, const std::string& fileName);
