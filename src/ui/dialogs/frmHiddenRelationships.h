#pragma once
// "Show/hide relationships": which relationship lines of the active diagram
// are hidden. Not recorded for undo.
#include <memory>

#include "ui/controls/frmSTD.h"
#include "ui/controls/zGrid.h"

class QToolButton;
class TVELDiagram;
class TVELNamedObjectsList;

// Only the "Select" column can be edited.
class TVELHiddenRelationshipsGrid : public TVELGrid {
public:
  explicit TVELHiddenRelationshipsGrid(QWidget* parent);
};

class TFormHiddenRelationships : public TFormSTDDialog {
public:
  TFormHiddenRelationships(QWidget* parent, TVELDiagram& diagram);
  ~TFormHiddenRelationships() override;

  TVELDiagram& Diagram;
  QToolButton* sbSelectAll = nullptr;
  QToolButton* sbDeselectAll = nullptr;
  TVELHiddenRelationshipsGrid* Grid = nullptr;
  // One plain named object per relationship line: the relationship's name
  // and identifier, its ends' names, selected while the line shows.
  std::unique_ptr<TVELNamedObjectsList> RowObjects;

  void InitControls() override;

protected:
  void ApplyChanges() override;

private:
  void SelectAll(bool selected);
};

void ShowHiddenRelationships();
