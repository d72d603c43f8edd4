#pragma once
// The result of a comparison: the differences in a panel, a summary once the
// window is up, detail lines to copy and the whole result as an HTML page.
#include <QLabel>
#include <QPushButton>
#include <string>

#include "ui/controls/frmSimple.h"

class TVELDatabaseSettings;
class TVELDifferences;
class TVELDifferencesGrid;
class TVELDifferencesPanel;
class TVELGridBase;

// A kind filter is offered only where it can filter something: views,
// procedures and sequences where either compared target knows the kind
// (none for a model without a target), domains always.
void ShowComparedKindFilters(TVELDifferencesGrid& grid, const TVELDatabaseSettings* one,
                             const TVELDatabaseSettings* other);

class TFormCompareDifferences : public TFormSimple {
public:
  // The differences are not owned.
  TFormCompareDifferences(QWidget* owner, TVELDifferences& differences, const std::string& sourceName,
                          const std::string& destinationName);

  QLabel* lInfo = nullptr;
  TVELDifferencesPanel* Panel = nullptr;
  QPushButton* bExport = nullptr;

  // The first column of the grid, marks removed, onto the clipboard.
  void CopyDetails(TVELGridBase& grid);
  void ExportClick();

protected:
  void FormShow() override;

private:
  TVELDifferences& differences_;
  std::string sourceName_;
  std::string destinationName_;
};
