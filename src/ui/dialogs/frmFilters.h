#pragma once
// The windows through which a user defines object filters: the list of all
// filters, one filter with its rules, and the include and exclude name
// patterns of the select and highlight commands (plain texts, not filters).
#include <QLabel>
#include <string>

#include "compare/zObjectFilters.h"
#include "ui/controls/frmSTD.h"
#include "ui/controls/zGrid.h"
#include "utils/zStringUtils.h"

class TVELLabeledEdit;
class TVELLabeledComboBox;

// The list of filters; no cell is edited in place.
class TVELFiltersGrid : public TVELGrid {
public:
  explicit TVELFiltersGrid(QWidget* parent = nullptr);
  bool CanEditCell(const TVELGridNode* node, int column) const override;
};

class TFormFilters : public TFormSTDDialog {
public:
  // The filters are the caller's; OK leaves their text in FiltersText.
  TFormFilters(QWidget* parent, TVELNamedObjectsList& filters, const TStringList& objectTypeTexts,
               const TStringList& propertyTexts);

  QLabel* lInfo = nullptr;
  QWidget* pGrid = nullptr;
  TVELFiltersGrid* Grid = nullptr;
  std::string FiltersText;

  // A new filter in the filter window; Cancel there takes it away again.
  void AddClick();
  // The focused filter goes; the one now at its place is selected.
  void DeleteClick();
  void EditClick();

protected:
  void InitControls() override;
  // Writes the filters' text, refusing filters that cannot be stored.
  void ApplyChanges() override;

private:
  TVELNamedObjectsList& filters_;
  TStringList objectTypeTexts_;
  TStringList propertyTexts_;
};

class TFormFilter : public TFormSTDDialog {
public:
  // Rules are edited in place on the filter, so Cancel keeps rule edits; the
  // name, type and combination are taken on OK only.
  TFormFilter(QWidget* parent, const TVELNamedObjectsList& filters, TVELFilter& filter,
              const TStringList& objectTypeTexts, const TStringList& propertyTexts);

  QLabel* lInfo = nullptr;
  TVELLabeledEdit* eFilterName = nullptr;
  TVELLabeledComboBox* cbFilterType = nullptr;
  TVELLabeledComboBox* cbAndOrClause = nullptr;
  QLabel* lRules = nullptr;
  QWidget* pGrid = nullptr;
  TVELGrid* Grid = nullptr;

  // A rule with empty texts and "Contains".
  void AddRuleClick();
  void DeleteRuleClick();
  void done(int result) override;

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  const TVELNamedObjectsList& filters_;
  TVELFilter& filter_;
};

class TFormDefineIncludeAndExcludeFilter : public TFormSTDDialog {
public:
  TFormDefineIncludeAndExcludeFilter(QWidget* parent, const TStringList& includeHistory,
                                     const TStringList& excludeHistory);

  QLabel* lInfo = nullptr;
  TVELLabeledComboBox* cbIncludeFilter = nullptr;
  TVELLabeledComboBox* cbExcludeFilter = nullptr;

protected:
  void InitControls() override;
  // "No filter defined." when both texts are blank.
  void ApplyChanges() override;
};

// The filters of the text in the filters window; on OK the edited filters'
// text replaces it and true is returned. A malformed text raises before the
// window shows.
bool EditFilters(std::string& filtersText, const TStringList& objectTypeTexts, const TStringList& propertyTexts);
// One filter of the list in the filter window; true on OK.
bool EditFilter(const TVELNamedObjectsList& filters, TVELFilter& filter, const TStringList& objectTypeTexts,
                const TStringList& propertyTexts);
// On OK both histories take their chosen text first (PushFilterHistory).
bool DefineIncludeExcludeFilter(TStringList& includeHistory, TStringList& excludeHistory);
