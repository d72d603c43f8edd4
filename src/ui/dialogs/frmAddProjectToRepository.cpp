#include "ui/dialogs/frmAddProjectToRepository.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "project/zProject.h"
#include "repository/zRepository.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmRepositoryLogIn.h"
#include "ui/dialogs/zRepositoryWindowParts.h"
#include "ui/dialogs/zRepositoryWindowRules.h"
#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zScopeExit.h"
#include "utils/zStringUtils.h"

namespace {

constexpr int kAddCaptionWidth = 120;

}  // namespace

TFormAddProjectToRepository::TFormAddProjectToRepository(QWidget* parent, TVELProject& project)
    : TFormSTDDialog(parent, "FormAddProjectToRepository"), project_(project) {
  setWindowTitle(QStringLiteral("Add project to repository"));
  SetSizeable(false);
  resize(460, 330);
  bHelp->hide();
  lInfo = RepositoryInfoLabel(pMain, QStringLiteral("The active project will be added to the repository. After you add a project to "
                                    "the repository, other users can retrieve a copy of it. Please describe the "
                                    "project here below."));
  lNote = new QLabel(QStringLiteral("Note that the project file name will be the identifier in the repository."), pMain);
  lNote->setObjectName(QStringLiteral("lNote"));
  lNote->setWordWrap(true);
  eProjectFileName = RepositoryLabeledEdit(pMain, "eProjectFileName", "Project file name:", kAddCaptionWidth);
  eProjectFileName->setEnabled(false);
  eProjectName = RepositoryLabeledEdit(pMain, "eProjectName", "Project name:", kAddCaptionWidth);
  lProjectDescription = new QLabel(QStringLiteral("Project description:"), pMain);
  lProjectDescription->setObjectName(QStringLiteral("lProjectDescription"));
  eProjectDescription = new QPlainTextEdit(pMain);
  eProjectDescription->setObjectName(QStringLiteral("eProjectDescription"));
  lProjectDescription->setBuddy(eProjectDescription);
}

void TFormAddProjectToRepository::InitControls() {
  const int width = this->width() - 8;
  lInfo->setGeometry(8, 8, width - 16, lInfo->heightForWidth(width - 16));
  lNote->setGeometry(8, lInfo->y() + lInfo->height() + 8, width - 16, lNote->heightForWidth(width - 16));
  const int left = 8 + kAddCaptionWidth + 3;
  int top = lNote->y() + lNote->height() + 12;
  for (TVELLabeledEdit* edit : {eProjectFileName, eProjectName}) {
    edit->setGeometry(left, top, width - left - 8, edit->sizeHint().height());
    edit->PositionLabel();
    top += edit->height() + 8;
  }
  lProjectDescription->adjustSize();
  lProjectDescription->move(8, top);
  eProjectDescription->setGeometry(left, top, width - left - 8, 80);

  eProjectFileName->setText(ToQString(FromSystemPath(project_.FileName().filename())));
  eProjectName->setText(ToQString(project_.ProjectName()));
  eProjectDescription->setPlainText(ToQString(project_.ProjectDescription()));
  eProjectName->setFocus();
}

void TFormAddProjectToRepository::ApplyChanges() {
  const std::string name = FromQString(eProjectName->text());
  CheckAddProjectEntries(name, FromQString(eProjectFileName->text()));
  project_.SetProjectName(name);
  project_.SetProjectDescription(FromQString(eProjectDescription->toPlainText()));
}

std::string AddActiveProjectToRepository(TVELRepository& repository) {
  if (!ShowRepositoryLogIn(repository)) return {};
  if (!(repository.Rights & RightBit(TVELRepositoryRight::AddProject)))
    throw EVELError("Insufficient rights to add a project. Please contact the repository administrator.");
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) return {};
  CheckProjectAddable(*project, repository.GetWorkingFolder());
  std::string fileName;
  {
    TFormAddProjectToRepository form(MainWindowWidget(), *project);
    if (RunModal(form) != mrOK) return {};
    fileName = std::string(TrimView(FromQString(form.eProjectFileName->text())));
  }
  if (!Confirm("Your active project will be added to the repository. Continue?")) return {};
  const int archived = ArchivedVersionCount(*project);
  if (archived > 0 && !Confirm(ArchivedVersionsQuestion(archived))) return {};
  ShowProgress("Adding project to the repository. Please wait...");
  {
    const TScopeExit hide([] { HideProgress(); });
    StoreProjectInRepository(repository, *project, fileName);
  }
  ShowInfo("Active project has been added to the repository.");
  return fileName;
}
