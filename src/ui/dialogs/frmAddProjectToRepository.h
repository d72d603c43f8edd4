#pragma once
// Adding the active project to the repository: the window that names and
// describes it, and the command around it.
#include <string>

#include "ui/controls/frmSTD.h"

class QLabel;
class QPlainTextEdit;
class TVELLabeledEdit;
class TVELProject;
class TVELRepository;

class TFormAddProjectToRepository : public TFormSTDDialog {
public:
  TFormAddProjectToRepository(QWidget* parent, TVELProject& project);

  QLabel* lInfo = nullptr;
  QLabel* lNote = nullptr;
  TVELLabeledEdit* eProjectFileName = nullptr;
  TVELLabeledEdit* eProjectName = nullptr;
  QLabel* lProjectDescription = nullptr;
  QPlainTextEdit* eProjectDescription = nullptr;

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  TVELProject& project_;
};

// The repository file name the active project was added under; empty when it
// was not added (no log-in, no project, a refusal answered by the user).
std::string AddActiveProjectToRepository(TVELRepository& repository);
