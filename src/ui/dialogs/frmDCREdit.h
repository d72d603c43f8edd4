#pragma once
// The conversion rules from one source target to one destination: a grid of
// the rules and the properties of the focused one; OK writes the
// destination's rule file with every other source's rules kept.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/zNamedObjectsList.h"
#include "targets/zSLDatatypes.h"
#include "ui/controls/frmSTD.h"
#include "ui/controls/zGrid.h"
#include "ui/dialogs/zDCREditing.h"

class QLabel;
class TPropertiesEditor;

class TDCRGrid : public TVELGrid {
public:
  using TVELGrid::TVELGrid;
};

class TFormDCREdit : public TFormSTD {
public:
  TFormDCREdit(QWidget* parent, std::string sourceId, std::string destinationId, std::string sourceName,
               std::string destinationName);
  ~TFormDCREdit() override;

  QLabel* lInfo = nullptr;
  QLabel* lSourceName = nullptr;
  QLabel* lDestinationName = nullptr;
  TDCRGrid* Grid = nullptr;
  QLabel* lPropertiesHeading = nullptr;
  TPropertiesEditor* Properties = nullptr;

  // The edited rules in the grid's order.
  const std::vector<std::unique_ptr<TDCRRuleObject>>& Rules() const { return rules_; }
  void AddRule();
  void DeleteRule();

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  void ShowRules(const TDCRRuleObject* focus);
  void FocusChanged();
  // Offscreen windows get no focus-out: what the panel holds is taken here.
  void CommitPendingProperties();
  void SortRules();
  std::filesystem::path RuleFile() const;

  std::string sourceId_, destinationId_, sourceName_, destinationName_;
  TSLDatatypes sourceTypes_, destinationTypes_;
  std::vector<std::unique_ptr<TDCRRuleObject>> rules_;
  TVELObjectRefs rows_;
  TStringList kept_;
};
