#pragma once
// Picks the objects of a model that take part in a comparison, kind by kind
// on tabs, each tab a filter grid. The dialog works on a copy of the model;
// only OK hands the choice back, in the Selected flags of the model's
// top-level objects.
#include <QLabel>
#include <QTabWidget>
#include <array>
#include <memory>
#include <string>

#include "elements/zObjectTypes.h"
#include "model/zNamedObjectsList.h"
#include "ui/controls/frmSTD.h"

class TVELDataDictionary;
class TVELFilterGrid;

// The filters text the pickers share while the program runs; never saved.
std::string& SelectObjectsFiltersText();

class TFormSelectObjectsFromDD : public TFormSTDDialog {
public:
  // The tabs in their order.
  enum TTab { tabTables, tabViews, tabProcedures, tabSequences, tabDomains, tabRelationships, kTabCount };

  TFormSelectObjectsFromDD(QWidget* parent, const TVELDataDictionary& model, const std::string& caption,
                           const std::string& information, bool collectionNames, TVELObjectTypes kinds);
  ~TFormSelectObjectsFromDD() override;

  QLabel* lblInformation = nullptr;
  QTabWidget* Pages = nullptr;
  TVELFilterGrid* Grid(int tab) const { return grids_[static_cast<std::size_t>(tab)]; }
  // Whether the tab's list was filled (its kind offered and supported).
  bool TabFilled(int tab) const { return filled_[static_cast<std::size_t>(tab)]; }

  // The identifiers of the listed objects that are not chosen: filtered
  // out of view or not ticked.
  std::vector<int32_t> UnchosenIDs() const;

protected:
  void InitControls() override;

private:
  void TabChanged(int tab);

  std::unique_ptr<TVELDataDictionary> copy_;
  std::array<TVELObjectRefs, kTabCount> lists_;
  std::array<TVELFilterGrid*, kTabCount> grids_{};
  std::array<bool, kTabCount> filled_{};
  bool collectionNames_;
  TVELObjectTypes kinds_;
};

// On OK every top-level object of the model is selected, then those not
// chosen are cleared, and true is returned; Cancel changes nothing.
bool ShowSelectObjectsFromDD(TVELDataDictionary& model, const std::string& caption, const std::string& information,
                             bool collectionNames, TVELObjectTypes kinds);
