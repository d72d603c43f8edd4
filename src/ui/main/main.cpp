/*
 * Runs the main window: it owns the projects, target databases, undo list and repository settings,
 * and builds the menus, panels and diagram tabs around them. The first show reads options and
 * geometry, then StartUp may open a sample, a project from the command line or a recent one.
 * Opening and creating a project both lead to ProjectLoaded, while ActiveProjectChanged ties the
 * undo list, browsers and tabs to the project that is now active. The panel layout is stored while
 * the panels show and comes back when a project becomes active. Closing the window first settles
 * unsaved changes.
 */
#include "ui/main/main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <system_error>
#include <utility>

#include "elements/zSettingsList.h"
#include "model/zPackages.h"
#include "project/zBatchGeneration.h"
#include "project/zCommandLine.h"
#include "project/zGenerationRun.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "project/zWindowEditCommands.h"
#include "repository/zCommitChanges.h"
#include "repository/zRepositorySettings.h"
#include "ui/controls/zSecretHooks.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zMenuUtils.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmSelectTarget.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/main/frmPanAndZoom.h"
#include "ui/main/zCommandStates.h"
#include "ui/main/zCursorSlots.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zObjectCommands.h"
#include "ui/main/zOpeningDialogue.h"
#include "project/zFileConverter.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"

namespace {

std::string DockingKey() { return std::string(kAppRegistryKey) + "\\Docking"; }

// The error_code overload does not throw: a path that cannot be examined counts as absent, and so
// does a folder.
bool FileExists(const std::filesystem::path& fileName) {
  std::error_code ec;
  return std::filesystem::is_regular_file(fileName, ec);
}


}  // namespace

TFormMain::TFormMain(std::vector<std::string> arguments, QWidget* parent)
    : QMainWindow(parent),
      arguments_(std::move(arguments)),
      projects_(std::make_unique<TVELProjects>()),
      targets_(std::make_unique<TTargetDatabases>()),
      undo_(std::make_unique<TVELUndoList>()),
      repositorySettings_(std::make_unique<TVELSettingsList>()),
      prompter_(std::make_unique<TVELQtPrompter>()) {
  setObjectName("FormMain");
  TVELAppContext& context = AppContext();
  context.SetApplicationValues();
  setWindowTitle(ToQString(kAppProductName));
  // The context holds plain pointers to this window and to objects it owns; the destructor takes
  // them back before those objects go.
  context.MainWindow = this;
  context.TargetDatabases = targets_.get();
  context.UndoList = undo_.get();
  InstallEditObjectHook(true);
  // The prompter in place until now is kept, so the destructor can put it back.
  previousPrompter_ = InstallPrompter(prompter_.get());
  InstallRepositoryHooks();

  undo_->OnUndo = [this](TVELUndoList*) {
    if (TVELProject* project = projects_->ActiveProject) project->RefreshAllDiagrams();
  };
  projects_->OnActiveChanged = [this](TVELProject* project) { ActiveProjectChanged(project); };
  projects_->OnRemoved = [this](TVELProject* project) {
    // The trees must not outlive the model they point into.
    if (ObjectBrowser != nullptr && ObjectTree().DataDictionary == &project->DataDictionary) UnbindBrowsers();
  };

  setDockNestingEnabled(true);
  CreateMenus();
  CreateDockPanels();
  CreateStatusBar();
  CreatePopups();
  CreatePopupMenus();
  CreateToolWindows();
  CreateObjectCommandItems();
  CreateFormatItems();
  CreateSmartFinderItems();
  CreatePackageItems();
  CreateSelectionItems();
  // Takes mnuReopen, so the menus must have been built by now.
  mru_ = std::make_unique<TVELMRU>(mnuReopen, kAppRegistryKey);
  mru_->OnOpenFile = [this](TVELMRU&, const std::filesystem::path& fileName) { OpenProject(fileName); };
  ApplyKeysAndIcons();
  ApplyInitialSize();
}

TFormMain::~TFormMain() {
  // Panels and bars hidden from here on must not refresh a window half gone.
  for (QDockWidget* dock : docks_) dock->disconnect(this);
  for (QToolBar* toolBar : ToolBars) toolBar->disconnect(this);
  // From here on a change to the undo list must not call back into this window.
  undo_->OnChange = nullptr;
  InstallEditObjectHook(false);
  RemoveRepositoryHooks();
  // A project still open (after a batch run) closes without any question.
  projects_->OnActiveChanged = nullptr;
  projects_->OnRemoved = nullptr;
  // The browsers let go of the model before projects_ is reset, which frees it.
  UnbindBrowsers();
  for (QDockWidget* dock : docks_) dock->hide();
  // removeTab takes a page out without deleting it, so each is deleted by hand. The views go
  // before the diagrams they show.
  while (DiagramPages->count() > 0) {
    QWidget* page = DiagramPages->widget(0);
    DiagramPages->removeTab(0);
    delete page;
  }
  mru_.reset();
  projects_.reset();
  // The dictionary it pointed to belonged to a project that is gone by now.
  undo_->DataDictionary = nullptr;
  TVELAppContext& context = AppContext();
  // Cleared only while it is still this window's own, so a pointer set by another owner is left
  // alone.
  if (context.UndoList == undo_.get()) context.UndoList = nullptr;
  if (context.TargetDatabases == targets_.get()) context.TargetDatabases = nullptr;
  if (context.MainWindow == this) context.MainWindow = nullptr;
  context.ActiveProject = nullptr;
  context.ActiveDiagram = nullptr;
  InstallPrompter(previousPrompter_);
}

void TFormMain::CreateDockPanels() {
  // docks_ takes over the order of kDockPanels; ArrangeDockPanels and kDiagramDockIndex pick
  // panels by their position in it.
  for (const TVELDockPanel& panel : kDockPanels) {
    auto* dock = new QDockWidget(panel.Caption, this);
    // The key names the panel in every stored layout.
    dock->setObjectName(panel.Key);
    dock->setProperty("panelName", panel.Name);
    dock->installEventFilter(this);
    docks_.push_back(dock);
  }
  // Runs parallel to docks_: entry i is the extent last noted for panel i, and 0 means none yet.
  keptDockSizes_.assign(docks_.size(), 0);
  auto* diagramWindow = new QWidget(docks_[kDiagramDockIndex]);
  auto* layout = new QVBoxLayout(diagramWindow);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pDiagram = new QLabel(diagramWindow);
  pDiagram->setObjectName("pDiagram");
  pDiagram->setAutoFillBackground(true);
  QPalette strip = pDiagram->palette();
  strip.setColor(QPalette::Window, QColor(32, 66, 136));
  strip.setColor(QPalette::WindowText, Qt::white);
  pDiagram->setPalette(strip);
  QFont stripFont = pDiagram->font();
  stripFont.setBold(true);
  stripFont.setPointSize(10);
  pDiagram->setFont(stripFont);
  pDiagram->setMinimumHeight(pDiagram->fontMetrics().height() + 8);
  layout->addWidget(pDiagram);
  bDiagram = new QToolButton(pDiagram);
  bDiagram->setObjectName("bDiagram");
  bDiagram->setFont(stripFont);
  bDiagram->setAutoRaise(true);
  bDiagram->setStyleSheet("QToolButton { color: white; }");
  connect(bDiagram, &QToolButton::clicked, this, GuardedSlot([this] { bDiagramClick(); }));
  DiagramPages = new QTabWidget(diagramWindow);
  DiagramPages->setObjectName("DiagramPages");
  DiagramPages->setTabPosition(QTabWidget::South);
  layout->addWidget(DiagramPages, 1);
  connect(DiagramPages, &QTabWidget::currentChanged, this, GuardedSlot([this] { ShowActiveDiagram(); }));
  docks_[kDiagramDockIndex]->setWidget(diagramWindow);

  ArrangeDockPanels();
}

void TFormMain::ArrangeDockPanels() {
  // The browsers on the left (the package browser a tab of the object
  // browser's), pan and zoom under them, the diagram window on the right and
  // the messages list along the bottom.
  QDockWidget* messages = docks_[0];
  QDockWidget* objects = docks_[1];
  QDockWidget* packages = docks_[2];
  QDockWidget* panAndZoom = docks_[3];
  QDockWidget* diagram = docks_[kDiagramDockIndex];
  // Taking a panel out also hides it, hence the show() for each one further down.
  for (QDockWidget* dock : docks_) removeDockWidget(dock);
  addDockWidget(Qt::LeftDockWidgetArea, objects);
  tabifyDockWidget(objects, packages);
  objects->raise();
  addDockWidget(Qt::LeftDockWidgetArea, panAndZoom);
  addDockWidget(Qt::RightDockWidgetArea, diagram);
  addDockWidget(Qt::BottomDockWidgetArea, messages);
  for (QDockWidget* dock : docks_) dock->show();
  // Sizes take only on shown panels.
  const int width = std::max(this->width(), 600);
  const int height = std::max(this->height(), 400);
  // In a window of 1200 by 800 the browsers get a width of 300 and the diagram 900; the object
  // browser gets a height of 400 and pan and zoom 200; the diagram gets 600 and the messages 133.
  resizeDocks({objects, diagram}, {width / 4, width - width / 4}, Qt::Horizontal);
  resizeDocks({objects, panAndZoom}, {height / 2, height / 4}, Qt::Vertical);
  resizeDocks({diagram, messages}, {height * 3 / 4, height / 6}, Qt::Vertical);
}

namespace {

// Panels at the sides are measured by their width, those at the top or bottom by their height.
bool DockAreaAcross(Qt::DockWidgetArea area) {
  return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

}  // namespace

// Notes a panel's extent as the one KeepDockSizes goes back to after a window resize. Floating or
// hidden panels keep their former entry.
void TFormMain::NoteDockSize(QDockWidget* dock) {
  // Resizes during a window resize are the layout's sharing, not a size the
  // user chose.
  if (size() != dockSizesWindow_ || dock->isFloating() || !dock->isVisible()) return;
  const auto found = std::find(docks_.begin(), docks_.end(), dock);
  if (found == docks_.end()) return;
  const Qt::DockWidgetArea area = dockWidgetArea(dock);
  if (area == Qt::NoDockWidgetArea) return;
  keptDockSizes_[static_cast<std::size_t>(found - docks_.begin())] =
      DockAreaAcross(area) ? dock->width() : dock->height();
}

void TFormMain::KeepDockSizes() {
  // The dock layout shares a window's growth evenly among the panels, which
  // gave the browsers half of a wide window. The other panels keep the size
  // they had and the diagram window takes the change: each area of panels
  // goes back to its noted extent and the diagram gets what that frees.
  QDockWidget* diagram = docks_[kDiagramDockIndex];
  const Qt::DockWidgetArea diagramArea = dockWidgetArea(diagram);
  // Needs an earlier window size to compare with; without one the call merely records the present
  // size. A hidden or floating diagram window cannot take up the change, so the panels then stay
  // as the layout left them.
  if (dockSizesWindow_.isValid() && dockSizesWindow_ != size() && diagram->isVisible() && !diagram->isFloating() &&
      diagramArea != Qt::NoDockWidgetArea) {
    std::map<Qt::DockWidgetArea, std::pair<int, int>> areas;  // area: (now, kept)
    for (std::size_t i = 0; i < docks_.size(); ++i) {
      QDockWidget* dock = docks_[i];
      const Qt::DockWidgetArea area = dockWidgetArea(dock);
      if (dock == diagram || area == diagramArea || area == Qt::NoDockWidgetArea || keptDockSizes_[i] <= 0 ||
          dock->isFloating() || !dock->isVisible())
        continue;
      // A new entry starts as 0 and 0. Panels in one area share its extent, so the largest stands
      // for the area; adding them up would count it twice.
      auto& [now, kept] = areas[area];
      now = std::max(now, DockAreaAcross(area) ? dock->width() : dock->height());
      kept = std::max(kept, keptDockSizes_[i]);
    }
    // Widths and heights are settled in separate rounds, because resizeDocks works in one
    // orientation at a time.
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
      const bool across = orientation == Qt::Horizontal;
      QList<QDockWidget*> docks;
      QList<int> sizes;
      int freed = 0;
      for (const auto& [area, extent] : areas) {
        if (DockAreaAcross(area) != across) continue;
        // With a left area now 500 wide and kept at 300, 200 is freed and a diagram of 700 becomes
        // 900. Where an area has shrunk below its kept extent the difference is negative and the
        // diagram gives up space.
        freed += extent.first - extent.second;
        for (QDockWidget* dock : docks_)
          if (dock != diagram && dockWidgetArea(dock) == area && dock->isVisible() && !dock->isFloating()) {
            docks.append(dock);
            sizes.append(extent.second);
          }
      }
      if (docks.isEmpty()) continue;
      docks.append(diagram);
      // Held at 1 or more, since a small diagram may be asked to give up more than it has.
      sizes.append(std::max(1, (across ? diagram->width() : diagram->height()) + freed));
      resizeDocks(docks, sizes, orientation);
    }
  }
  // Set last: while it still holds the old size NoteDockSize ignores panel resizes, so the sizes
  // the layout dealt out do not replace the noted ones.
  dockSizesWindow_ = size();
}

void TFormMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  Guarded([this] { KeepDockSizes(); });
}

TDiagramView* TFormMain::DiagramView(int index) const {
  // Null for an index out of range and for a page that is no TDiagramView.
  return dynamic_cast<TDiagramView*>(DiagramPages->widget(index));
}

TDiagramView* TFormMain::CurrentDiagramView() const {
  return dynamic_cast<TDiagramView*>(DiagramPages->currentWidget());
}

void TFormMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events come again after the window was hidden, but the work of the first show must run
  // once.
  if (shown_) return;
  shown_ = true;
  Guarded([this] { DoShow(); });
}

void TFormMain::DoShow() {
  // Hidden first, so that SaveAndHideDocking below finds no visible diagram window and leaves the
  // stored panel layout as it is; only the geometry is written.
  for (QDockWidget* dock : docks_) dock->hide();
  ReadApplicationOptions();
  LoadWindowGeometry();
  TVELProgramOptions& options = ProgramOptions();
  if (options.UseAppFont) setFont(QFont(ToQString(options.AppFont.Name), options.AppFont.Size));
  RefreshTargetMenus();
  SaveAndHideDocking();
  try {
    RegisterFileType(".vlz", "Varlo Project File");
  } catch (const std::exception&) {
    // The desktop registration is a convenience; the program works without it.
  }
  RestoreToolbars();
  // Runs from the event loop once this show event is done, so projects and message boxes do not
  // open in the middle of it.
  QTimer::singleShot(0, this, GuardedSlot([this] { StartUp(); }));
}

void TFormMain::StartUp() {
  if (startedUp_) return;
  startedUp_ = true;
  if (!CheckDefinitionsFolder()) {
    // Nothing else runs and nothing is written: the close steps are skipped.
    terminated_ = true;
    // The close that may follow finds terminated_ set, and closeEvent accepts it at once.
    QCoreApplication::exit(1);
    return;
  }
  CreateApplicationDataFolders();
  RemoveAbandonedProjectWorkingFiles();
  PrepareLocalRepository();
  LoadRepositorySettings(*repositorySettings_);
  CheckOptionFolders();
  // Brings the window into its state without a project, panels hidden and no diagram tabs, before
  // one may be opened below.
  ActiveProjectChanged(nullptr);

  TVELProgramOptions& options = ProgramOptions();
  // At most one of three happens: the sample on a first run, else the command line, else the
  // newest recent file if AutoOpen is set.
  if (options.FirstRun) {
    options.FirstRun = false;
    ResetOptionFolders();
    const std::filesystem::path samples = AppContext().DataRoot() / "sample models/";
    options.LastDirectory = samples;
    const std::filesystem::path sample = samples / ToSystemPath(options.FirstRunModel);
    if (!options.FirstRunModel.empty() && FileExists(sample)) OpenProject(sample);
  } else if (!arguments_.empty()) {
    ProcessCommandLine();
  } else if (options.AutoOpen) {
    if (TVELMRUFile* newest = mru_->GetFirstItem()) newest->trigger();
  }
}

void TFormMain::ProcessCommandLine() {
  // The leading :: picks the free function, which turns the arguments into a decision; the member
  // of the same name acts on it.
  const TCommandLineDecision decision = ::ProcessCommandLine(arguments_);
  switch (decision.Action) {
    case TCommandLineAction::Nothing:
      return;
    case TCommandLineAction::Error:
      throw EVELError(decision.ErrorText);
    case TCommandLineAction::Open:
      OpenProject(decision.FileName);
      return;
    case TCommandLineAction::Generate: {
      OpenProject(decision.FileName);
      TVELProject* project = projects_->ActiveProject;
      // OpenProject can come back with no project active, as when the target choice for a new one
      // is cancelled.
      if (project == nullptr) return;
      TVELGenerationHost host;
      host.Batch = true;
      host.OnMessage = [this](TVELObject* sender, TVELMessageKind kind, const std::string& text,
                              TVELNamedObject* object) { AddEngineMessage(sender, kind, text, object); };
      host.RefreshUserInterface = [this] { RefreshUserInterface(); };
      std::string archived;
      // With a result other than Generated the window and the project stay open.
      if (GenerateDatabase(*project, host, &archived) != TVELGenerationResult::Generated) return;
      // The window closes without questions: an archived version must be in the file first.
      if (!archived.empty() && !project->Save()) {
        ShowInfo(Fmt("\"%s\" not saved.", PathForMessage(project->FileName())));
        return;
      }
      // Must be set before close(): FormCloseQuery then agrees without asking, and the project
      // stays open until the destructor.
      BatchFinished = true;
      close();
      return;
    }
  }
}

void TFormMain::OpenProject(const std::filesystem::path& fileName) {
  // A close refused by Cancel or by a failed save leaves the present project open, and nothing new
  // is opened.
  if (!CloseProject()) return;
  if (fileName.empty()) {
    NewProject();
    return;
  }
  pProgressBarText->setText("Opening project...");
  pProgressBarText->repaint();
  // FormCloseQuery turns down closing the window while this is set. It is cleared on success and
  // on failure alike; otherwise the window could not be closed any more.
  IsOpening = true;
  TVELProject* project = projects_->NewProject();
  try {
    // The handlers are put in place before Open, so that what it reports on the way reaches this
    // window.
    HookProjectDialogue(project);
    project->DataDictionary.Packages->OnMessage = [this](TVELObject* sender, TVELMessageKind kind,
                                                        const std::string& text, TVELNamedObject* object) {
      AddEngineMessage(sender, kind, text, object);
    };
    project->OnLoaded = [this](TVELProject* loaded) { ProjectLoaded(loaded); };
    project->Open(fileName);
    IsOpening = false;
  } catch (...) {
    IsOpening = false;
    // A project that failed to open is closed again before the exception goes on to the caller.
    project->Close();
    pProgressBarText->clear();
    RefreshUserInterface();
    throw;
  }
  pProgressBarText->clear();
  RefreshUserInterface();
  // Reached only after a successful open, so a file that failed does not enter the list here.
  mru_->AddFile(fileName);
}

// True means the way is free: no project, nothing modified, No answered, or the save worked.
// Cancel and a failed save give false and keep the project open.
bool TFormMain::CloseProject() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return true;
  if (project->IsModified()) {
    const std::string name = PathForMessage(project->FileName());
    const int answer = ConfirmYesNoCancel(Fmt("Save changes to project \"%s\" ?", name));
    if (answer == mrCancel) return false;
    if (answer == mrYes) {
      // Tested before the save, which creates the file and would turn the answer round.
      if (!FileExists(project->FileName())) mru_->AddFile(project->FileName());
      if (!SaveWithMessage(*project)) return false;
    }
  }
  project->Close();
  return true;
}

void TFormMain::NewProject() {
  const std::string targetId = SelectTargetDbms("Select target DBMS", false);
  if (targetId.empty()) return;
  TVELProject* project = projects_->NewProject();
  try {
    project->DataDictionary.Packages->OnMessage = [this](TVELObject* sender, TVELMessageKind kind,
                                                        const std::string& text, TVELNamedObject* object) {
      AddEngineMessage(sender, kind, text, object);
    };
    project->DataDictionary.SetTargetDBMS(targetId);
    project->Diagrams.AddMainDiagram();
    pProgressBarText->clear();
  } catch (...) {
    // A target whose files cannot be read leaves no half-made project behind.
    project->Close();
    RefreshUserInterface();
    throw;
  }
  // This path sets no OnLoaded handler, so the steps after loading are called directly. They lie
  // outside the try block, so an exception in them does not close the project.
  ProjectLoaded(project);
}

bool TFormMain::SaveWithMessage(TVELProject& project) {
  const std::string name = PathForMessage(project.FileName());
  // Stays false when Save throws, so the user sees the error and then the "not saved" notice.
  bool saved = false;
  pProgressBarText->setText("Saving Project...");
  pProgressBarText->repaint();
  try {
    saved = project.Save();
    // A crash later in the session keeps the layout the user worked in.
    if (saved) Guarded([this] { SaveWindowLayout(); });
  } catch (const std::exception& e) {
    // The save keeps the former file whole; the user learns why, and that it was not saved.
    pProgressBarText->clear();
    ShowError(e.what());
  }
  pProgressBarText->clear();
  if (!saved) ShowInfo(Fmt("\"%s\" not saved.", name));
  return saved;
}

void TFormMain::SaveProject() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  // A project whose file is not on disk, never saved or deleted since, goes through the file
  // dialog instead.
  if (!FileExists(project->FileName())) {
    SaveProjectAs();
    return;
  }
  SaveWithMessage(*project);
  RefreshUserInterface();
}

void TFormMain::SaveProjectAs() {
  TVELProject* project = projects_->ActiveProject;
  if (project == nullptr) return;
  SaveProjectAs(*project);
  RefreshUserInterface();
}

// False when the user cancels the dialog, declines to leave the repository, or the save fails.
bool TFormMain::SaveProjectAs(TVELProject& chosen) {
  TVELProject* project = &chosen;
  const std::filesystem::path fileName =
      SaveFileDialog(project->FileName(), project->FileName().parent_path(),
                     "Varlo file (*.vlz)|*.vlz|All files (*.*)|*.*", "vlz");
  if (fileName.empty()) return false;
  ProgramOptions().LastDirectory = fileName.parent_path();
  if (project->IsRepositoryProject()) {
    if (!Confirm("This is a repository project. Save as will save the project as a stand-alone project. Do you "
                 "wish to continue?"))
      return false;
    // Emptied only after the user agreed, and before the save writes the project under its new
    // name.
    project->Settings.RepositorySettings.SetValue("REPOSITORYVERSIONNUMBER", "");
  }
  mru_->AddFile(fileName);
  // Save takes no path, so the new name has to be set first; SaveWithMessage also reads it for its
  // message.
  project->SetFileName(fileName);
  return SaveWithMessage(*project);
}

void TFormMain::ProjectLoaded(TVELProject* project) {
  // Lets pending paints and other events run while mouse and keyboard input waits, so the user
  // cannot start a command on a project still being set up.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // The main diagram is made active first, because the next line and ShowProjectDiagrams take
  // whichever diagram is active.
  if (TVELDiagram* main = project->Diagrams.GetMainDiagram()) project->Diagrams.SetActiveDiagram(main);
  AppContext().ActiveDiagram = project->GetActiveDiagram();
  PrepareOpenedProject(
      *project,
      [this](TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
        AddEngineMessage(sender, kind, text, object);
      },
      [] {
        return Confirm(kOrphanedAttributesQuestion);
      });
  project->RefreshAllDiagrams();
  ShowProjectDiagrams(project);
  BindBrowsers();
  RefreshUserInterface();
  if (TargetsLocalRepository(*project)) ShowInfo(kRepositoryTargetMessage);
}

void TFormMain::ClearUndoList() { undo_->Clear(); }

void TFormMain::ActiveProjectChanged(TVELProject* project) {
  // The recorded steps belong to the former model, so they go before the list is tied to another
  // one.
  ClearUndoList();
  undo_->DataDictionary = project ? &project->DataDictionary : nullptr;
  MessagesPanel().ClearAll();
  HookProjectEvents(project);
  // A search typed for the project that closed does not filter the next one.
  ObjectBrowser->ClearSearch();
  BindBrowsers();
  if (project == nullptr) {
    // The layout is saved while the panels still show, then they are hidden; LoadDocking brings
    // them back with the next project.
    SaveAndHideDocking();
    ShowProjectDiagrams(nullptr);
  } else {
    ShowProjectDiagrams(project);
    LoadDocking();
  }
  RefreshUserInterface();
}

// A "&" in a diagram's name is part of the name, not a mnemonic.
QString TFormMain::DiagramTabCaption(const TVELDiagram& diagram) {
  // "R&D" becomes "R&&D", which the tab shows as "R&D".
  return ToQString(diagram.Name).replace("&", "&&");
}

void TFormMain::ShowProjectDiagrams(TVELProject* project) {
  // Without the block the first tab added would become current and, through ShowActiveDiagram,
  // make its diagram the project's active one. ShowActiveDiagram is called once at the end
  // instead.
  const QSignalBlocker block(DiagramPages);
  while (DiagramPages->count() > 0) {
    QWidget* page = DiagramPages->widget(0);
    DiagramPages->removeTab(0);
    delete page;
  }
  if (project == nullptr) return;
  TVELDiagram* active = project->GetActiveDiagram();
  for (int i = 0; i < project->Diagrams.Count(); ++i) {
    TVELDiagram* diagram = project->Diagrams.Get(i);
    auto* view = new TDiagramView(DiagramPages);
    view->SetPanel(diagram);
    view->viewport()->installEventFilter(this);
    // Entities, views and packages dragged from the browsers land here.
    view->viewport()->setAcceptDrops(true);
    HookDiagramPaint(diagram);
    DiagramPages->addTab(view, DiagramTabCaption(*diagram));
    if (diagram == active) DiagramPages->setCurrentWidget(view);
  }
  ShowActiveDiagram();
}

void TFormMain::ShowActiveDiagram() {
  TDiagramView* view = CurrentDiagramView();
  TVELProject* project = projects_->ActiveProject;
  if (view == nullptr || project == nullptr) return;
  auto* diagram = dynamic_cast<TVELDiagram*>(view->Panel());
  if (diagram == nullptr) return;
  // Skipped when the tab already shows the active diagram, as it does after ShowProjectDiagrams
  // selected that tab.
  if (project->GetActiveDiagram() != diagram) project->Diagrams.SetActiveDiagram(diagram);
  AppContext().ActiveDiagram = diagram;
  UpdateDiagramButton();
  // Another diagram starts with the pointer.
  SetDrawingTool(TDrawingTool::Pointer);
}

void TFormMain::SaveAndHideDocking() {
  // The order matters: once the panels are hidden, SaveWindowLayout leaves "State" out.
  SaveWindowLayout();
  for (QDockWidget* dock : docks_) dock->hide();
}

void TFormMain::SaveWindowLayout() {
  TVELRegistry registry;
  if (!registry.OpenKey(DockingKey(), true)) return;
  // The panels' layout only while they show: hidden ones would be stored hidden.
  if (docks_[kDiagramDockIndex]->isVisible())
    registry.WriteString("State", saveState().toBase64().toStdString());
  // Stored whether or not the panels show, since LoadWindowGeometry applies it before a project is
  // open. Base64 turns Qt's binary data into text for a string value.
  registry.WriteString("Geometry", saveGeometry().toBase64().toStdString());
  registry.CloseKey();
}

void TFormMain::LoadWindowGeometry() {
  try {
    TVELRegistry registry;
    if (registry.OpenKey(DockingKey(), false) && registry.ValueExists("Geometry"))
      restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(registry.ReadString("Geometry"))));
  } catch (const std::exception&) {
    // A damaged value leaves the first window's size.
  }
}

void TFormMain::LoadDocking() {
  bool loaded = false;
  try {
    TVELRegistry registry;
    if (registry.OpenKey(DockingKey(), false) && registry.ValueExists("State"))
      loaded = restoreState(QByteArray::fromBase64(QByteArray::fromStdString(registry.ReadString("State"))));
  } catch (const std::exception&) {
    loaded = false;
  }
  // Falls back in steps: the stored layout, the default file, then ArrangeDockPanels. A layout
  // that leaves the diagram window hidden counts as failed. isVisibleTo asks about the panel
  // within this window, even while the window itself is not on screen.
  if (!loaded || !docks_[kDiagramDockIndex]->isVisibleTo(this)) LoadDefaultDocking();
}

void TFormMain::LoadDefaultDocking() {
  bool loaded = false;
  const std::filesystem::path file = AppContext().DataRoot() / kDefaultDockingFile;
  if (FileExists(file)) {
    try {
      loaded = restoreState(QByteArray::fromBase64(QByteArray::fromStdString(ReadFileBytes(file))));
    } catch (const std::exception&) {
      loaded = false;
    }
  }
  // The default file has to pass the same test; if it is missing, unreadable or rejected, the
  // fixed arrangement is used.
  if (!loaded || !docks_[kDiagramDockIndex]->isVisibleTo(this)) {
    ArrangeDockPanels();
  }
}

void TFormMain::RestoreToolbars() {
  // One row from the left: Standard, Edit, View, Drawing Tools, Database, Help.
  for (QToolBar* toolBar : ToolBars) {
    // Read before removeToolBar, which hides the bar. A bar without actions stays hidden even if
    // it was visible.
    const bool visible = toolBar->isVisibleTo(this);
    removeToolBar(toolBar);
    addToolBar(Qt::TopToolBarArea, toolBar);
    toolBar->setVisible(visible && !toolBar->actions().isEmpty());
  }
}

void TFormMain::ApplyOptionsToDiagrams() {
  const TVELApplicationOptions& options = AppContext().Options;
  if (TVELProject* project = projects_->ActiveProject) ApplyViewOptionsToDiagramsCommand(project->Diagrams, options);
  // "Align to grid" follows the grid options.
  RefreshUserInterface();
  const TVELProgramOptions& program = ProgramOptions();
  // Starts from the application's font, so switching the option off also takes back a font set
  // earlier.
  QFont font = QApplication::font();
  if (program.UseAppFont) font = QFont(ToQString(program.AppFont.Name), program.AppFont.Size);
  setFont(font);
}

bool TFormMain::FormCloseQuery() {
  if (BatchFinished) return true;
  // While a project is opening the close is turned down without a question; otherwise CloseProject
  // may ask and save.
  return !IsOpening && CloseProject();
}

void TFormMain::closeEvent(QCloseEvent* event) {
  // Set by StartUp when the definitions folder check fails; the window then closes with no
  // question and without writing options.
  if (terminated_) {
    event->accept();
    return;
  }
  // False until FormCloseQuery has returned true, so an exception in it does not let the window
  // close.
  bool mayClose = false;
  Guarded([&] { mayClose = FormCloseQuery(); });
  if (!mayClose) {
    event->ignore();
    return;
  }
  Guarded([this] { SaveStateOnClose(); });
  event->accept();
}

void TFormMain::SaveStateOnClose() {
  WriteApplicationOptions();
  // With a project still open, as after a batch run, the layout is not stored here.
  if (projects_->ActiveProject == nullptr) SaveAndHideDocking();
}

// Cancel gives back the colour passed in; a caller that must tell Cancel from choosing the same
// colour uses TryPickColor.
TColor PickColor(TColor color) { return TryPickColor(color).value_or(color); }

// Loads the custom colours before the dialog is built and stores them only after it was accepted.
// An exception in either step costs the custom colours, not the choice. Cancel gives no value.
std::optional<TColor> TryPickColor(TColor color) {
  const std::string key = std::string(kAppRegistryKey) + "\\CustomColors";
  try {
    TVELRegistry registry;
    if (registry.OpenKey(key, true)) {
      // The value names run from ColorA to at most ColorP ('A' + 15). One that is missing falls
      // back to 000000, black.
      for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i) {
        const std::string name = std::string("Color") + static_cast<char>('A' + i);
        const std::string value = ReadRegString(registry, name, "000000");
        QColorDialog::setCustomColor(i, QColor(ToQString("#" + value)));
      }
    }
  } catch (const std::exception&) {
    // Custom colours are a convenience.
  }
  QColorDialog dialog(ToQColor(color), MainWindowWidget());
  if (RunModal(dialog) != QDialog::Accepted) return std::nullopt;
  try {
    TVELRegistry registry;
    if (registry.OpenKey(key, true)) {
      for (int i = 0; i < QColorDialog::customCount() && i < 16; ++i) {
        const std::string name = std::string("Color") + static_cast<char>('A' + i);
        // name() gives text such as "#204288"; mid(1) drops the "#", which loading puts back.
        registry.WriteString(name, FromQString(QColorDialog::customColor(i).name().mid(1)));
      }
      registry.CloseKey();
    }
  } catch (const std::exception&) {
    // As above.
  }
  return FromQColor(dialog.selectedColor());
}
