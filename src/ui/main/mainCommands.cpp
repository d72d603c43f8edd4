// The main window's file commands, "Undo", the tool bar and panel items and
// the status bar, and how the computed command states reach the widgets.
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <filesystem>
#include <memory>

#include "diagram/zDiagram.h"
#include "elements/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zMenuUtils.h"
#include "ui/controls/zUIApplication.h"
#include "ui/main/frmPanAndZoom.h"
#include "ui/main/main.h"
#include "ui/main/zCommandStates.h"
#include "ui/main/zOpeningDialogue.h"
#include "project/zFileConverter.h"
#include "ui/dialogs/frmSelectTarget.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zFileUtils.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"

namespace {

// Items whose command no part of the program runs yet: they stay disabled
// whatever the state allows.
constexpr const char* kUnwired = "unwired";

}  // namespace

// Finds the File, Edit and View items by caption path in the menu bar, so the menus, ToolBars,
// undo_ and the dock panels' titles must be in place first. Panel and tool bar items are
// dereferenced without a null test, so a caption changed in the menu must be changed here too. The
// item lists are appended to, so a second call would double them.
void TFormMain::CreateCommandItems() {
  mnuNewProject = MenuItem("&File/&New project...");
  mnuOpenProject = MenuItem("&File/&Open project...");
  mnuCloseProject = MenuItem("&File/&Close project");
  mnuSaveProject = MenuItem("&File/&Save project");
  mnuSaveProjectAs = MenuItem("&File/Save project &as...");
  WireItem(mnuNewProject, [this] { OpenProject({}); });
  WireItem(mnuOpenProject, [this] { OpenProjectWithDialog(); });
  // The result of CloseProject is not looked at: the window is refreshed whether or not the
  // project was closed.
  WireItem(mnuCloseProject, [this] {
    CloseProject();
    RefreshUserInterface();
  });
  WireItem(mnuSaveProject, [this] { SaveProject(); });
  WireItem(mnuSaveProjectAs, [this] { SaveProjectAs(); });
  WireItem(MenuItem("&File/E&xit"), [this] { close(); });

  // The pointer is kept because the item's text later becomes "Undo" plus an action's description,
  // and a lookup by "&Edit/Undo" would then fail.
  mnuUndo = MenuItem("&Edit/Undo");
  WireItem(mnuUndo, [this] { UndoLastAction(); });
  // Every change the undo list reports refreshes the window, which keeps the Undo item's caption
  // and enabled state in step with the list.
  undo_->OnChange = [this](TVELUndoList*) { RefreshUserInterface(); };

  QToolBar* standard = ToolBars[0];
  for (auto [name, hint, command] :
       {std::tuple<const char*, const char*, QAction*>{"sbNewProject", "New project", mnuNewProject},
        {"sbOpen", "Open project", mnuOpenProject},
        {"sbSave", "Save project", mnuSaveProject}}) {
    // The object name, not the text, is the key under which ApplyCommandStates looks up the
    // button's state.
    QAction* button = standard->addAction(hint);
    button->setObjectName(name);
    // The button triggers the menu item instead of running the command itself, so both share one
    // handler. The init capture copies the pointer out of the structured binding.
    connect(button, &QAction::triggered, this, GuardedSlot([action = command] { action->trigger(); }));
  }

  const char* panelItems[] = {"Messages window", "Object browser", "Package browser", "Pan and zoom window"};
  for (int i = 0; i < 4; ++i) {
    QAction* item = MenuItem(std::string("&View/") + panelItems[i]);
    // These items are connected directly and not through WireItem, so they clear the mark
    // themselves. While it is true, ApplyStatesToMenu keeps an item disabled whatever its state
    // says.
    item->setProperty(kUnwired, false);
    connect(item, &QAction::triggered, this, GuardedSlot([this, i](bool checked) {
              DockPanel(i)->setVisible(checked);
              RefreshUserInterface();
            }));
    // The position in this list is the panel's index in docks_; ApplyCommandStates pairs the two
    // by index.
    mnuPanelItems.push_back(item);
  }
  for (QToolBar* toolBar : ToolBars) {
    // The tool bar's window title is the last part of the path, so it must equal the caption in
    // the Toolbars menu.
    QAction* item = MenuItem("&View/Toolbars/" + FromQString(toolBar->windowTitle()));
    item->setProperty(kUnwired, false);
    connect(item, &QAction::triggered, this, GuardedSlot([this, toolBar](bool checked) {
              toolBar->setVisible(checked);
              RefreshUserInterface();
            }));
    // A tool bar can also be hidden or shown without its menu item, for instance by restoring a
    // layout; the signal brings the check mark up to date then too.
    connect(toolBar, &QToolBar::visibilityChanged, this, GuardedSlot([this] { RefreshUserInterface(); }));
    mnuToolbarItems.push_back(item);
  }
}

// Must run after the dock panels are made, or the last loop finds nothing to connect. Until
// pDatabaseType is set here, RefreshUserInterface returns at once.
void TFormMain::CreateStatusBar() {
  QStatusBar* status = statusBar();
  status->setObjectName("pStatus");
  // The table holds the addresses of the label members, so one loop creates and stores all four.
  // The last number is the stretch: spare width is shared 2 : 1 : 3 among the first three, and the
  // zoom field gets none.
  for (auto [field, name, stretch] : {std::tuple<QLabel**, const char*, int>{&pProgressBarText, "pProgressBarText", 2},
                                      {&pDatabaseType, "pDatabaseType", 1},
                                      {&Panel2, "Panel2", 3},
                                      {&pZoomPercentage, "pZoomPercentage", 0}}) {
    *field = new QLabel(status);
    (*field)->setObjectName(name);
    status->addPermanentWidget(*field, stretch);
  }
  // The widest zoom text fits from the start, so the field is never cut.
  pZoomPercentage->setMinimumWidth(pZoomPercentage->fontMetrics().horizontalAdvance("200%") + 8);
  pZoomPercentage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Stops before index 4, the diagram window, which has no item in the View list.
  for (std::size_t i = 0; i < 4 && i < docks_.size(); ++i)
    connect(docks_[i], &QDockWidget::visibilityChanged, this, GuardedSlot([this] { RefreshUserInterface(); }));
}

// The item's caption path from its top-level menu is the key the command states use.
void TFormMain::ApplyStatesToMenu(QMenu* menu, const std::string& prefix, const TCommandStates& states) {
  for (QAction* action : menu->actions()) {
    // A marked item is passed over together with its submenu: neither its state nor its text
    // changes here.
    if (action->property("copiedMenu").toBool()) continue;
    if (action->isSeparator()) {
      // A named separator goes with the items it stands before.
      const std::string name = FromQString(action->objectName());
      // A separator named "x" under "&File" has the key "&File/-x". One without a name or without
      // an entry keeps its visibility.
      if (const TCommandState* listed = name.empty() ? nullptr : states.Find(prefix + "/-" + name))
        action->setVisible(listed->Visible);
      continue;
    }
    // The states name an item by its first caption, which some of them replace.
    if (!action->property("caption").isValid()) action->setProperty("caption", action->text());
    // The key comes from the saved first caption, not the current text. After the Undo item reads
    // "Undo" plus a description, its key is still "&Edit/Undo".
    const std::string caption = FromQString(action->property("caption").toString());
    const std::string key = prefix.empty() ? caption : prefix + "/" + caption;
    const TCommandState state = states.Item(key);
    action->setEnabled(state.Enabled && !action->property(kUnwired).toBool());
    // An item the table does not list still gets its enabled state from Item, but its visibility,
    // check mark and text stay as they are.
    if (states.Find(key) != nullptr) {
      action->setVisible(state.Visible);
      // setChecked emits toggled but not triggered, so the handlers connected to triggered do not
      // run and the refresh does not start itself again.
      if (action->isCheckable()) action->setChecked(state.Checked);
      // An empty caption means no replacement: the text shown last stays, which may be an earlier
      // replacement.
      if (!state.Caption.empty()) action->setText(ToQString(state.Caption));
    }
    // The submenu's keys are built on this item's first caption, so renaming a parent does not
    // change the keys below it.
    if (QMenu* submenu = action->menu()) ApplyStatesToMenu(submenu, key, states);
  }
}

void TFormMain::OpenProjectWithDialog() {
  QFileDialog dialog(this, "Open Project");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({"Varlo file (*.vlz)", "All files (*)"});
  // A name typed without an extension gets this one: "orders" becomes "orders.vlz".
  dialog.setDefaultSuffix("vlz");
  // A stored folder of blanks only counts as none, and the dialog then starts in its own default
  // folder.
  const std::filesystem::path folder = TrimBlanksAndBreaks(ProgramOptions().LastDirectory.string());
  if (!folder.empty()) dialog.setDirectory(ToQPath(folder));
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::filesystem::path fileName = FromQPath(dialog.selectedFiles().first());
  // Noted before the project is opened, so the folder is remembered even when opening fails.
  ProgramOptions().LastDirectory = fileName.parent_path();
  OpenProject(fileName);
}

void TFormMain::UndoLastAction() {
  TVELProject* project = projects_->ActiveProject;
  // Without an open project or a recorded action this does nothing, and the browsers are not
  // rebuilt.
  if (project == nullptr || undo_->Count() == 0) return;
  try {
    UndoLastActionQuietly(*undo_, *project);
  } catch (...) {
    // The model may be partly restored: the window shows what it now holds.
    RefreshUserInterface();
    // Passed on after the refresh so that the guarded command can still report the failure.
    throw;
  }
  // The undo may have added or removed objects the trees show, so they are rebuilt from the model.
  BindBrowsers();
  RefreshUserInterface();
}

// Matches one caption per level and searches the submenu for the rest. For "A/B/C" with menus "A"
// and "A/B", it looks for "B/C" in the first and, if that fails, for "C" in the second.
QAction* TFormMain::FindItemByPath(const QList<QAction*>& actions, std::string_view path) {
  // Captions may hold "/" themselves ("Add/remove objects..."): every item
  // whose caption begins the path is tried.
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    // Compares the text shown now, not the saved first caption, so an item whose caption was
    // replaced is found only under the new one.
    const std::string caption = FromQString(action->text());
    if (path == caption) return action;
    // The path must be longer than the caption, which keeps the index of the following "/" in
    // range and leaves at least that character to split at.
    if (action->menu() != nullptr && path.size() > caption.size() && path.compare(0, caption.size(), caption) == 0 &&
        path[caption.size()] == '/')
      if (QAction* found = FindItemByPath(action->menu()->actions(), path.substr(caption.size() + 1))) return found;
  }
  return nullptr;
}

QAction* TFormMain::MenuItem(const std::string& path) const { return FindItemByPath(menuBar()->actions(), path); }

void TFormMain::ApplyCommandStates(const TCommandStates& states) {
  // The top-level menus stay open to the user: only their items follow the state.
  for (QAction* top : menuBar()->actions())
    if (QMenu* menu = top->menu()) ApplyStatesToMenu(menu, FromQString(top->text()), states);
  ApplyStatesToPopups(states);
  // The recent files open in every state; their items are no command of the table.
  if (states.RecentFilesEnabled && mru_ != nullptr) mru_->EnableItems();
  for (QToolBar* toolBar : ToolBars)
    for (QAction* button : toolBar->actions()) {
      const std::string name = FromQString(button->objectName());
      // Buttons without an object name have no key and keep the state they have.
      if (!name.empty()) button->setEnabled(states.Item(name).Enabled && !button->property(kUnwired).toBool());
    }
  // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
  // main window is not yet on screen and would clear the marks. docks_ must hold at least as many
  // entries as this list.
  for (std::size_t i = 0; i < mnuPanelItems.size(); ++i) mnuPanelItems[i]->setChecked(!docks_[i]->isHidden());
  for (std::size_t i = 0; i < mnuToolbarItems.size(); ++i) mnuToolbarItems[i]->setChecked(!ToolBars[i]->isHidden());
  // Comes after the menu pass, which must first save plain "Undo" as the item's key. Action 0 is
  // the newest one, and the count is tested because an empty list has none.
  mnuUndo->setText(undo_->Count() > 0 ? ToQString("Undo " + undo_->GetAction(0)->Description) : QString("Undo"));
  pDatabaseType->setText(ToQString(states.DatabaseType));
  pZoomPercentage->setText(ToQString(states.ZoomText));
  if (Panel2->text() != ToQString(states.Panel2)) Panel2->setText(ToQString(states.Panel2));
  // With a project open the field is left alone, so the last progress text stays.
  if (projects_->ActiveProject == nullptr) pProgressBarText->setText("No active project");
  setWindowTitle(ToQString(states.Caption));
  ApplicationTitle = states.ApplicationTitle;
  UpdateDiagramButton();
  if (cbDisplayLevel != nullptr) {
    // Showing the diagram's level is no choice of the user's.
    cbDisplayLevel->setEnabled(states.AllEnabled);
    const QSignalBlocker quiet(cbDisplayLevel);
    TVELDiagram* diagram = ActiveDiagram();
    // Index -1 leaves the box blank, without a diagram and also while a file is being read. The
    // diagram's level serves directly as the row number.
    cbDisplayLevel->setCurrentIndex(diagram != nullptr && !IsOpening ? diagram->DisplayLevel : -1);
  }
}

// Collects plain values into a snapshot, lets ComputeCommandStates decide from them alone, and
// hands the result to the widgets. A new condition for a command therefore needs a snapshot field
// filled here.
void TFormMain::RefreshUserInterface() {
  // Signals can arrive while the window is still being built; those calls end here.
  // repositorySettings_ and undo_ are not tested, so they must exist before the menu and status
  // bar are complete.
  if (projects_ == nullptr || mnuUndo == nullptr || pDatabaseType == nullptr) return;
  TVELProject* project = projects_->ActiveProject;
  TUiStateSnapshot state;
  state.ProjectOpen = project != nullptr;
  state.IsOpening = IsOpening;
  state.RepositorySettingsEmpty = TrimBlanksAndBreaks(repositorySettings_->GetAsText()).empty();
  state.UndoAvailable = undo_->Count() > 0;
  state.DisplayGrid = AppContext().Options.DisplayGrid;
  state.SnapToGrid = AppContext().Options.SnapToGrid;
  if (project != nullptr) {
    state.FileName = PathForMessage(project->FileName());
    state.RepositoryVersion = project->GetRepositoryVersionNumber();
    state.RepositoryPermission = project->Settings.RepositorySettings.GetValue("REPOSITORYPROJECTPERMISSION");
    state.DownloadDate = project->GetRepositoryLatestVersionDate();
    state.HasLastGeneratedFiles = !project->LastGeneratedFiles().empty();
    // A project without target settings leaves the target fields at their defaults.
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
      // Only the position links a flag to its meaning: primary key, foreign key, table check,
      // column check, unique, not null, default. The order must match the readers of
      // ConstraintNames, which needs room for seven.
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
      // Here too the order is the contract: DisplaySettings is read by position, starting with the
      // display level at 0.
      const int settings[6] = {diagram->DisplayLevel,       diagram->IndexesToDisplay,
                               diagram->VisibleAttributes,  diagram->EntityCaptionStyle,
                               diagram->EntityLabelDisplayType, diagram->CaptionStyle};
      std::copy(std::begin(settings), std::end(settings), state.DisplaySettings);
      const bool indicators[4] = {diagram->ShowPKIndicator, diagram->ShowFKIndicator, diagram->ShowNotNullIndicator,
                                  diagram->ShowIndexIndicator};
      std::copy(std::begin(indicators), std::end(indicators), state.Indicators);
    }
  }
  const TCommandStates states = ComputeCommandStates(state);
  ApplyCommandStates(states);
  // Runs last, and a hidden panel is skipped.
  if (PanAndZoom != nullptr && PanAndZoom->isVisible()) PanAndZoom->RefreshFromDiagram();
}

// Gives the project its questions and notices as callbacks, so the project code needs no window.
// Several capture this window, so the project must not call them after the window is gone.
void TFormMain::HookProjectDialogue(TVELProject* project) {
  project->OnProgress = [this](TVELProject*, int32_t percent) {
    pProgressBarText->setText(ToQString(OpeningProgressText(percent)));
    // Draws at once: a load running in this thread does not return to the event loop, so a queued
    // update would show only afterwards.
    pProgressBarText->repaint();
  };
  project->OnNewerVersion = [](TVELProject*) { ShowInfo(kNewerVersionWarning); };
  project->OnSaveAs = [this](TVELProject* changed) { return SaveProjectAs(*changed); };
  // The backup's name is known before the conversion writes it; asked
  // afterwards, the converter would name the next free one.
  auto backup = std::make_shared<std::filesystem::path>();
  // Both callbacks hold the shared path, which keeps it alive after this method returns. The
  // question stores the name and the target prompt reads it, so the question must come first or
  // the text shows an empty name.
  project->OnConversionQuestion = [backup](TVELProject* converted, const std::string& question) {
    *backup = TVELFileConverter(*converted).BackupName();
    // The callback returns nothing, so an exception is how a "no" stops the conversion.
    if (!Confirm(question)) throw EVELError(kConversionCancelled);
  };
  project->OnAskTargetDbms = [backup](TVELProject* converted, std::string& targetId) {
    ShowInfo(Version2ConversionText(converted->FileName(), *backup));
    // The choice goes back through the reference parameter.
    targetId = SelectTargetDbms("Select new target DBMS", true);
  };
  project->OnConversionStart = [](TVELProject*) {
    ShowProgress(
        "Converting file to the latest file format version. Please note that this may take a while for larger "
        "project because all archived versions of your data model will be converted also.");
  };
  project->OnConversionEnd = [](TVELProject*) { HideProgress(); };
  project->OnConverted = [this](TVELProject* converted) {
    FinishConversion(
        *converted, converted->FileFormat,
        [this](TVELNamedObject* object, const std::string& text) {
          // Each text becomes a warning line tied to its object, which lets the messages panel
          // lead the user to that object.
          AddEngineMessage(nullptr, TVELMessageKind::Warning, text, object);
        },
        [](const std::string& text) { ShowInfo(text); });
  };
}
