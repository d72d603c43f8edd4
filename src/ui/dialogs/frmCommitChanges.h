#pragma once
// The commit's windows: the local changes with their conflicts and the
// comment, and the choice of which side wins each hard conflict. None of
// them owns the change list or the merger.
#include <string>

#include "repository/zCommitChanges.h"
#include "repository/zRepositoryMerger.h"
#include "ui/controls/frmSTD.h"
#include "ui/dialogs/framDifferences.h"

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

// A side of the conflict details: the focused line keeps the grid's own
// colours so the focus stays visible; the others are coloured by status.
class TVELConflictDetailsGrid : public TVELDifferencesDetailsGrid {
public:
  using TVELDifferencesDetailsGrid::TVELDifferencesDetailsGrid;
  void PaintCellBackground(QPainter& painter, const TVELGridNode* node, int column, const QRect& cell) override;
  void DrawCellItems(QPainter& painter, const TVELGridNode* node, int column, const QString& text,
                     const QRect& textRect, const QStyleOptionViewItem& option) override;
};

// The lines of one change, local and repository side by side with the
// status of each line between them. It only shows.
class TFormRepositoryConflictDetails : public TFormSTDDialog {
public:
  TFormRepositoryConflictDetails(QWidget* parent, const TVELRepositoryMergeChange& change);
  ~TFormRepositoryConflictDetails() override;

  QLabel* lLeft = nullptr;
  QLabel* lRight = nullptr;
  TVELConflictDetailsGrid* LeftGrid = nullptr;
  TVELConflictDetailsGrid* StatusGrid = nullptr;
  TVELConflictDetailsGrid* RightGrid = nullptr;

protected:
  void InitControls() override;

private:
  const TVELRepositoryMergeChange& change_;
  bool scrolling_ = false;
};

void ShowConflictDetails(const TVELRepositoryMergeChange& change);

// The commit command's windows on Qt.
class TVELQtCommitWindows : public IVELCommitWindows {
public:
  bool EnsureRepositoryLogIn(TVELRepository& repository) override;
  bool ShowCommitChanges(TVELRepositoryChangesList& changes, TVELRepositoryMerger& merger,
                         std::string& comment) override;
  bool ShowResolveConflicts(TVELRepositoryChangesList& changes, TVELRepositoryMerger& merger) override;
};
