#pragma once
// "Manage occurrences in diagrams": on which diagrams an object has a shape.
// The dialog only gathers the choice; the caller adds and deletes shapes.
#include "ui/controls/frmSTD.h"
#include "utils/zStringUtils.h"

class TCheckListView;
class TVELNamedObject;
class TVELProject;

class TFormManageOccurrencesInDiagrams : public TFormSTDDialog {
public:
  TFormManageOccurrencesInDiagrams(QWidget* parent, TVELProject& project, const TVELNamedObject& object);

  TVELProject& Project;
  const TVELNamedObject& Object;
  TCheckListView* lb = nullptr;

  TStringList CheckedDiagramNames() const;
  void InitControls() override;
};

// True on OK; the checked diagrams' names are then appended to names.
bool ManageDiagramOccurrences(const TVELNamedObject& object, TStringList& names);
