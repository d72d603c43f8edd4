#pragma once
// "Smart relationship finder": lists the relationships a model seems to
// lack and adds the ones the user checks. A plain dialog of fixed size whose
// title bar has no buttons; only "&Continue" keeps the checks.
#include <QDialog>
#include <string>

#include "model/zSmartRelationships.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;
class TVELDataDictionary;

class TFormSmartRelationshipFinder : public QDialog {
public:
  static constexpr int kAddColumn = 4;

  explicit TFormSmartRelationshipFinder(QWidget* parent);
  ~TFormSmartRelationshipFinder() override;

  // Not owned; set by the caller before FindCandidates.
  TVELDataDictionary* DataDictionary = nullptr;
  TPotentialRelationships Candidates;

  QLabel* lInfo = nullptr;
  QTableWidget* sgRelationships = nullptr;
  QToolButton* sbSelectAll = nullptr;
  QToolButton* sbUnselectAll = nullptr;
  QLabel* pNumber = nullptr;
  QPushButton* bContinue = nullptr;
  QPushButton* bCancel = nullptr;
  QPushButton* bHelp = nullptr;

  void FindCandidates();
  // The checked candidates become relationships with the active project's
  // name templates. Returns how many.
  int CreateRelationships();
  // Every way out but "&Continue" (Cancel, Escape, the close box) unchecks
  // every candidate first, so that the callers create nothing.
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FillGrid();
  void SetAll(bool add);
  void CellClicked(int row, int column);
};

// After an import: nothing to offer gives the message "Smart Relationship
// Finder did not find any potential relationship." and no window; otherwise
// the window runs and the checked candidates are added (message empty).
// Returns how many relationships were added.
int FindRelationshipsAfterImport(TVELDataDictionary& model, std::string& message);
