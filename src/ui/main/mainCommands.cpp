// The main window's file commands, "Undo", the tool bar and panel items and
// the status bar, and how the computed command states reach the widgets.
#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <filesystem>

#include "diagram/zDiagram.h"
#include "elements/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zUIApplication.h"
#include "ui/main/frmPanAndZoom.h"
#include "ui/main/main.h"
#include "ui/main/zCommandStates.h"
#include "utils/zAppOptions.h"
#include "utils/zFileUtils.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"

namespace {

// Items whose command no part of the program runs yet: they stay disabled
// whatever the state allows.
constexpr const char* kUnwired = "unwired";

QAction* AddItem(QMenu* menu, const char* caption) { return menu->addAction(caption); }

// The caption path below the top-level menu, the key the command states use.
void ApplyToMenu(QMenu* menu, const std::string& prefix, const TCommandStates& states) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    // The states name an item by its first caption, which some of them replace.
    if (!action->property("caption").isValid()) action->setProperty("caption", action->text());
    const std::string caption = FromQString(action->property("caption").toString());
    const std::string key = prefix.empty() ? caption : prefix + "/" + caption;
    const TCommandState state = states.Item(key);
    action->setEnabled(state.Enabled && !action->property(kUnwired).toBool());
    if (states.Items.count(key) != 0) {
      action->setVisible(state.Visible);
      if (action->isCheckable()) action->setChecked(state.Checked);
      if (!state.Caption.empty()) action->setText(ToQString(state.Caption));
    }
    if (QMenu* submenu = action->menu()) ApplyToMenu(submenu, key, states);
  }
}

}  // namespace

void TFormMain::CreateCommandItems(QMenu* file, QMenu* edit, QMenu* view) {
  mnuNewProject = AddItem(file, "&New project...");
  mnuOpenProject = AddItem(file, "&Open project...");
  mnuCloseProject = AddItem(file, "&Close project");
  file->addSeparator();
  mnuSaveProject = AddItem(file, "&Save project");
  mnuSaveProjectAs = AddItem(file, "Save project &as...");
  file->addSeparator();
  mnuReopen = file->addMenu("&Reopen");
  file->addSeparator();
  mnuExit = AddItem(file, "E&xit");
  connect(mnuNewProject, &QAction::triggered, this, GuardedSlot([this] { OpenProject({}); }));
  connect(mnuOpenProject, &QAction::triggered, this, GuardedSlot([this] { OpenProjectWithDialog(); }));
  connect(mnuCloseProject, &QAction::triggered, this, GuardedSlot([this] {
            CloseProject();
            RefreshUserInterface();
          }));
  connect(mnuSaveProject, &QAction::triggered, this, GuardedSlot([this] { SaveProject(); }));
  connect(mnuSaveProjectAs, &QAction::triggered, this, GuardedSlot([this] { SaveProjectAs(); }));
  connect(mnuExit, &QAction::triggered, this, GuardedSlot([this] { close(); }));

  mnuUndo = AddItem(edit, "Undo");
  connect(mnuUndo, &QAction::triggered, this, GuardedSlot([this] { UndoLastAction(); }));
  undo_->OnChange = [this](TVELUndoList*) { RefreshUserInterface(); };

  QToolBar* standard = ToolBars[0];
  for (auto [name, hint, command] :
       {std::tuple<const char*, const char*, QAction*>{"sbNewProject", "New project", mnuNewProject},
        {"sbOpen", "Open project", mnuOpenProject},
        {"sbSave", "Save project", mnuSaveProject}}) {
    QAction* button = standard->addAction(hint);
    button->setObjectName(name);
    connect(button, &QAction::triggered, this, GuardedSlot([command] { command->trigger(); }));
  }

  view->addSeparator();
  const char* panelItems[] = {"Messages window", "Object browser", "Package browser", "Pan and zoom window"};
  for (int i = 0; i < 4; ++i) {
    QAction* item = AddItem(view, panelItems[i]);
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, GuardedSlot([this, i](bool checked) {
              DockPanel(i)->setVisible(checked);
              RefreshUserInterface();
            }));
    mnuPanelItems.push_back(item);
  }
  QMenu* toolbars = view->addMenu("Toolbars");
  for (std::size_t i = 0; i < ToolBars.size(); ++i) {
    QToolBar* toolBar = ToolBars[i];
    QAction* item = toolbars->addAction(toolBar->windowTitle());
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, GuardedSlot([this, toolBar](bool checked) {
              toolBar->setVisible(checked);
              RefreshUserInterface();
            }));
    connect(toolBar, &QToolBar::visibilityChanged, this, GuardedSlot([this] { RefreshUserInterface(); }));
    mnuToolbarItems.push_back(item);
  }
}

void TFormMain::CreateStatusBar() {
  QStatusBar* status = statusBar();
  status->setObjectName("pStatus");
  for (auto [field, name, stretch] : {std::tuple<QLabel**, const char*, int>{&pProgressBarText, "pProgressBarText", 2},
                                      {&pDatabaseType, "pDatabaseType", 1},
                                      {&Panel2, "Panel2", 3},
                                      {&pZoomPercentage, "pZoomPercentage", 0}}) {
    *field = new QLabel(status);
    (*field)->setObjectName(name);
    status->addPermanentWidget(*field, stretch);
  }
  for (std::size_t i = 0; i < 4 && i < docks_.size(); ++i)
    connect(docks_[i], &QDockWidget::visibilityChanged, this, GuardedSlot([this] { RefreshUserInterface(); }));
}

void TFormMain::OpenProjectWithDialog() {
  QFileDialog dialog(this, "Open Project");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({"Varlo file (*.vlz)", "All files (*)"});
  dialog.setDefaultSuffix("vlz");
  const std::filesystem::path folder = ProgramOptions().LastDirectory;
  if (!folder.empty()) dialog.setDirectory(ToQPath(folder));
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  OpenProject(FromQPath(dialog.selectedFiles().first()));
}

void TFormMain::UndoLastAction() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr || undo_->Count() == 0) return;
  try {
    UndoLastActionQuietly(*undo_, *project);
  } catch (...) {
    // The model may be partly restored: the window shows what it now holds.
    RefreshUserInterface();
    throw;
  }
  BindBrowsers();
  RefreshUserInterface();
}

QAction* TFormMain::MenuItem(const std::string& path) const {
  QList<QAction*> actions = menuBar()->actions();
  std::size_t start = 0;
  QAction* found = nullptr;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    found = nullptr;
    for (QAction* action : actions)
      if (!action->isSeparator() && FromQString(action->text()) == part) found = action;
    if (found == nullptr) return nullptr;
    if (slash == std::string::npos) return found;
    if (found->menu() == nullptr) return nullptr;
    actions = found->menu()->actions();
    start = slash + 1;
  }
  return found;
}

void TFormMain::ApplyCommandStates(const TCommandStates& states) {
  for (QAction* top : menuBar()->actions())
    if (QMenu* menu = top->menu()) ApplyToMenu(menu, "", states);
  for (QToolBar* toolBar : ToolBars)
    for (QAction* button : toolBar->actions()) {
      const std::string name = FromQString(button->objectName());
      if (!name.empty()) button->setEnabled(states.Item(name).Enabled && !button->property(kUnwired).toBool());
    }
  for (std::size_t i = 0; i < mnuPanelItems.size(); ++i) mnuPanelItems[i]->setChecked(!docks_[i]->isHidden());
  for (std::size_t i = 0; i < mnuToolbarItems.size(); ++i) mnuToolbarItems[i]->setChecked(!ToolBars[i]->isHidden());
  mnuUndo->setText(undo_->Count() > 0 ? ToQString("Undo " + undo_->GetAction(0)->Description) : QString("Undo"));
  pDatabaseType->setText(ToQString(states.DatabaseType));
  pZoomPercentage->setText(ToQString(states.ZoomText));
  if (Panel2->text() != ToQString(states.Panel2)) Panel2->setText(ToQString(states.Panel2));
  if (projects_->ActiveProject == nullptr) pProgressBarText->setText("No active project");
  setWindowTitle(ToQString(states.Caption));
  ApplicationTitle = states.ApplicationTitle;
}

void TFormMain::RefreshUserInterface() {
  if (projects_ == nullptr || mnuUndo == nullptr || pDatabaseType == nullptr) return;
  TVELProject* project = projects_->ActiveProject;
  TUiStateSnapshot state;
  state.ProjectOpen = project != nullptr;
  state.IsOpening = IsOpening;
  state.RepositorySettingsEmpty = TrimBlanksAndBreaks(repositorySettings_->GetAsText()).empty();
  state.UndoAvailable = undo_->Count() > 0;
  if (project != nullptr) {
    state.FileName = PathForMessage(project->FileName());
    state.RepositoryVersion = project->GetRepositoryVersionNumber();
    state.RepositoryPermission = project->Settings.RepositorySettings.GetValue("REPOSITORYPROJECTPERMISSION");
    state.DownloadDate = project->GetRepositoryLatestVersionDate();
    state.HasLastGeneratedFiles = !project->LastGeneratedFiles().empty();
    if (const TVELDatabaseSettings* target = project->DataDictionary.DatabaseSettings.get()) {
      state.DbmsName = target->dbmsname;
      state.TargetType = target->targettype;
      state.SeqsLabel = target->seqslabel;
      state.EnableSequences = target->enablesequences;
      state.EnableProcedures = target->enableprocedures;
      state.EnableRules = target->enablerules;
      state.EnableViews = target->enableviews;
      state.EnableSchemas = target->enableschemas;
      state.EnableUpdateModel = target->enableupdatemodel;
      state.EnableUpdateDatabase = target->enableupdatedatabase;
      state.NativeImporter = target->renativeimporteravailable;
      const bool names[7] = {target->enablepkconstraintnames,          target->enablefkconstraintnames,
                             target->enablechecktableconstraintnames,  target->enablecheckcolumnconstraintnames,
                             target->enableuniqueconstraintnames,      target->enablenotnullconstraintnames,
                             target->enabledefaultconstraintnames};
      std::copy(std::begin(names), std::end(names), state.ConstraintNames);
    }
    if (TVELDiagram* diagram = project->GetActiveDiagram()) {
      state.HasDiagram = true;
      state.DiagramName = diagram->Name;
      state.IsMainDiagram = diagram->IsMainDiagram;
      state.Notation = diagram->Notation;
      state.ZoomPercent = diagram->Zoom;
    }
  }
  const TCommandStates states = ComputeCommandStates(state);
  ApplyCommandStates(states);
  if (PanAndZoom != nullptr && PanAndZoom->isVisible()) PanAndZoom->RefreshFromDiagram();
}
