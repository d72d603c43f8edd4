#pragma once
// After a comparison: how many objects are identical, different, or found
// on one side only. Only OK shows.
#include <string>

#include "ui/controls/frmSimple.h"

class TVELInfoLabel;

class TFormComparisonSummary : public TFormSimple {
public:
  explicit TFormComparisonSummary(QWidget* owner);

  std::string SourceName, DestinationName;
  int LeftOnlyCount = 0, RightOnlyCount = 0, IdenticalCount = 0, DifferentCount = 0;

  TVELInfoLabel* VELInfoLabel1 = nullptr;
  TVELInfoLabel* VELInfoLabel2 = nullptr;
  QWidget* pCounters = nullptr;
  QWidget* pCounters2 = nullptr;
  TVELInfoLabel* lIdentical = nullptr;
  TVELInfoLabel* lDifferent = nullptr;
  TVELInfoLabel* lOnlyInSource = nullptr;
  TVELInfoLabel* lOnlyInDestination = nullptr;

  void InitControls() override;
};

void ShowComparisonSummary(QWidget* owner, const std::string& sourceName, const std::string& destinationName,
                           int leftOnlyCount, int rightOnlyCount, int identicalCount, int differentCount);
