#pragma once
// An object grid with a band of toggle buttons above it: one filter button
// per class of row object (or per grouping the owner names through
// OnGetClassName), showing or hiding the rows of that class, and two buttons
// that set or clear the Selected flag of every shown row. A row's check
// mark, when the owner shows the marks, mirrors its object's Selected flag.
#include <QIcon>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/zGrid.h"

// Checkable, so every button toggles on its own.
class TVELFilterButton : public TBoundGridButton {
public:
  explicit TVELFilterButton(QWidget* owner);
  // An extra 8 pixels follow the button in the band.
  bool GapAfter = false;
  // Rows whose class name (as OnGetClassName may give it) equals this
  // without regard to case answer to the button.
  std::string FilterClassName;
  bool Down() const { return isChecked(); }
  void SetDown(bool down) { setChecked(down); }
};

class TVELExtendedGrid : public TVELGrid {
public:
  explicit TVELExtendedGrid(QWidget* parent = nullptr);
  ~TVELExtendedGrid() override;

  QPointer<TBoundGridButton> CheckButton, UncheckButton;
  // Where the filter buttons take their glyphs; set before adding buttons.
  const std::vector<QIcon>* FilterImages = nullptr;
  // (row object, class name): may replace the name a row is matched by.
  std::function<void(TVELNamedObject* rowObject, std::string& className)> OnGetClassName;
  // (row object, accept): may change the filter's decision.
  std::function<void(TVELNamedObject* rowObject, bool& accept)> OnFilterRow;

  TVELFilterButton* AddFilterButton(const std::string& className, const std::string& hint, bool gapAfter, bool down,
                                    int imageIndex);
  TVELFilterButton* GetFilterButton(int index) const;
  int FilterButtonCount() const { return static_cast<int>(filterButtons_.size()); }
  void FreeFilterButtons();
  void SetCheckButtonsVisible(bool visible);
  bool CheckButtonsVisible() const;
  // The tri-state row marks in column 0; off until the owner switches them on.
  void SetRowChecksVisible(bool visible);
  bool RowChecksVisible() const { return rowChecks_; }

  // Sets every shown row object's Selected flag directly, without events.
  virtual void SetAllSelected(bool value);
  virtual void CheckAll() { SetAllSelected(true); }
  virtual void UncheckAll() { SetAllSelected(false); }
  void GetRowObjects(std::vector<TVELNamedObject*>& list) const;
  std::string GetRowClassName(TVELNamedObject* rowObject) const;

  bool AcceptRow(TVELNamedObject* rowObject) override;
  // Every object of Rows that the filter accepts (the row class is not
  // asked); the focused object stays focused while it is shown.
  void Refresh() override;

  std::optional<Qt::CheckState> NodeCheckState(const TVELGridNode* node) const override;
  void DoCheckClick(TVELGridNode* node, Qt::CheckState state) override;

protected:
  void LayoutControls() override;
  void HeaderClicked(int column) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::vector<std::unique_ptr<TVELFilterButton>> filterButtons_;
  bool rowChecks_ = false;
};
