#pragma once
// The commit's windows: the local changes with their conflicts and the
// comment, and the choice of which side wins each hard conflict. None of
// them owns the change list or the merger.
#include <string>

#include "repository/zCommitChanges.h"
#include "ui/controls/frmSTD.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TVELGrid;
class TVELObjectRefs;

class TFormCommitChanges : public TFormSTD {
public:
  TFormCommitChanges(QWidget* parent, TVELRepositoryChangesList& changes, TVELRepositoryMerger& merger);
  ~TFormCommitChanges() override;

  QLabel* lInfo = nullptr;
  TVELGrid* Grid = nullptr;
  QPlainTextEdit* memChangeComment = nullptr;
  QPushButton* bResolveConflicts = nullptr;

  // Commit only once every hard conflict has its resolution.
  void UpdateButtons();
  void ArrangeButtons() override;

protected:
  void InitControls() override;

private:
  TVELRepositoryChangesList& changes_;
  TVELRepositoryMerger& merger_;
};

class TFormResolveRepositoryConflicts : public TFormSTDDialog {
public:
  TFormResolveRepositoryConflicts(QWidget* parent, TVELRepositoryChangesList& changes);
  ~TFormResolveRepositoryConflicts() override;

  QLabel* lInfo = nullptr;
  TVELGrid* Grid = nullptr;
  QPushButton* bKeepAllLocal = nullptr;
  QPushButton* bKeepAllRepository = nullptr;
  QPushButton* bConflictDetails = nullptr;

  void KeepAll(const char* resolution);

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  TVELRepositoryChangesList& changes_;
  std::unique_ptr<TVELObjectRefs> conflicts_;
};

// The commit command's windows on Qt.
class TVELQtCommitWindows : public IVELCommitWindows {
public:
  bool EnsureRepositoryLogIn(TVELRepository& repository) override;
  bool ShowCommitChanges(TVELRepositoryChangesList& changes, TVELRepositoryMerger& merger,
                         std::string& comment) override;
  bool ShowResolveConflicts(TVELRepositoryChangesList& changes, TVELRepositoryMerger& merger) override;
};
