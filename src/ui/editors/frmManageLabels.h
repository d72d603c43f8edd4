#pragma once
// The project's labels in a grid: added, renamed, recoloured and deleted on a
// working copy that OK carries over to the project and its objects.
#include <memory>

#include "ui/controls/frmSTD.h"

class TVELGrid;
class TVELLabels;

class TFormManageLabels : public TFormSTDDialog {
public:
  TFormManageLabels(QWidget* parent, TVELLabels& labels);
  ~TFormManageLabels() override;

  TVELGrid* Grid = nullptr;
  TVELLabels& Working() { return *working_; }

  void InitControls() override;
  void AddClick();
  void DeleteClick();
  void done(int result) override;

protected:
  void ApplyChanges() override;

private:
  TVELLabels& labels_;
  std::unique_ptr<TVELLabels> working_;
};

// OK applies the changes; renames and removals on objects empty the undo
// list, since no action describes them.
void ManageLabels(TVELLabels& labels);
