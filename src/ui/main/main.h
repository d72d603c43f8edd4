#pragma once
// The main window: owner of the open project, the target catalogue and the
// undo list for the whole run; its dockable panels, the start-up that runs
// once it is on screen, the command line, opening and closing projects and
// the orderly close. Commands run guarded: their exceptions reach the
// program's message box and the window goes on.
#include <QList>
#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/zNamedObject.h"
#include "utils/zGraphicUtils.h"

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QMimeData;
class QTabWidget;
class QWheelEvent;
class QToolBar;
class QToolButton;
class TDGPanel;
class TDGObject;
class TVELEntity;
class QPoint;
class TDiagramView;
class IVELCommitWindows;
class TVELRepository;
class TVELSecretHooks;
class TVELDataDictionary;
class TVELDiagram;
class TFormNewMessagesList;
class TFormNewObjectBrowser;
class TFormNewPackageBrowser;
class TFormNewPanAndZoom;
class TVELMessagesPanel;
class TVELObjectBrowserTree;
class TVELPackageBrowserTree;
struct TVELTreeNode;
class TTargetDatabases;
class TVELMRU;
class TVELProject;
class TVELProjects;
class TVELQtPrompter;
class TVELSettingsList;
class TVELUndoList;
class IVELPrompter;
struct TCommandStates;
struct TVELUpdateRunHost;
struct TVELMergeRunHost;

// The drawing tools in the order of their buttons.
enum class TDrawingTool {
  Pointer, Highlight, Hand, Entity, IdentifyingRelationship, NonIdentifyingRelationship,
  ManyToManyRelationship, SubCategory, TextArea, GroupBox
};

// The docking panels: object names are their keys, which stored layouts hold.
struct TVELDockPanel {
  const char* Name;
  const char* Caption;
  const char* Key;
};
inline constexpr TVELDockPanel kDockPanels[] = {
    {"aqDockingMessagesList", "Messages list", "{12E809F2-B248-4666-8663-4B003AEA4C7C}"},
    {"aqDockingObjectBrowser", "Object browser", "{191BD0CB-3947-4369-A796-0ACABC85944E}"},
    {"aqDockingPackageBrowser", "Package browser", "{B01B0E6E-FB7B-455A-B479-49E7CDD2A25B}"},
    {"aqDockingPanAndZoom", "Pan and zoom", "{A97E2573-A29B-43D2-AAB0-06AE28B6BC87}"},
    {"aqDockingDiagramWindow", "Diagram window", "{8C555CEB-3BBD-4235-BE35-12A7E9DCCB27}"},
};
inline constexpr int kDiagramDockIndex = 4;
inline constexpr const char* kDefaultDockingFile = "defaultdockingsettings.txt";
inline constexpr const char* kOrphanedAttributesQuestion =
    "The project contains attributes linked to non existing packages or non existing package items. "
    "Would you like to delete these attributes?";

class TFormMain : public QMainWindow {
public:
  // The arguments after the program's name.
  explicit TFormMain(std::vector<std::string> arguments, QWidget* parent = nullptr);
  ~TFormMain() override;

  // Set while a project file is read: the window refuses to close.
  bool IsOpening = false;
  // Set after a generation run of the command line: the window closes without questions.
  bool BatchFinished = false;
  // The application's title as the task bar would show it; kept here, not in
  // Qt's display name, which some window systems append to every caption.
  std::string ApplicationTitle;

  QMenu* mnuReopen = nullptr;
  QAction* mnuNewProject = nullptr;
  QAction* mnuOpenProject = nullptr;
  QAction* mnuCloseProject = nullptr;
  QAction* mnuSaveProject = nullptr;
  QAction* mnuSaveProjectAs = nullptr;
  QAction* mnuUndo = nullptr;
  // The Drawing Tools buttons in the order of TDrawingTool, one of them checked.
  std::vector<QAction*> ToolButtons;
  // The "&Insert" items: pointer, entity, identifying, non identifying,
  // many-to-many, sub category, text area, group box.
  std::vector<QAction*> mnuInsertItems;
  TDrawingTool DrawingTool = TDrawingTool::Pointer;
  // The "Toolbars" items in the order of ToolBars; the panel items in the order of kDockPanels' first four.
  std::vector<QAction*> mnuToolbarItems;
  std::vector<QAction*> mnuPanelItems;
  // The status bar's fields.
  QLabel* pProgressBarText = nullptr;
  QLabel* pDatabaseType = nullptr;
  QLabel* Panel2 = nullptr;
  QLabel* pZoomPercentage = nullptr;
  QAction* mnuExit = nullptr;
  QAction* mnuRestoreDockableWindows = nullptr;
  QAction* mnuPlaceToolbarsonDefaultPositions = nullptr;
  QAction* mnuHelpIndex = nullptr;
  QAction* mnuAlignToGrid = nullptr;
  // Built from the target catalogue by RefreshTargetMenus.
  QMenu* mnuImportDatabase = nullptr;
  QMenu* mnuManageDataTypes = nullptr;
  // The View tool bar's attribute display level of the active diagram.
  QComboBox* cbDisplayLevel = nullptr;
  // The diagram window: its caption strip with the button that names the
  // active diagram and drops down the others, and a page per diagram.
  QLabel* pDiagram = nullptr;
  QToolButton* bDiagram = nullptr;
  QTabWidget* DiagramPages = nullptr;
  std::vector<QToolBar*> ToolBars;
  // The tool windows, each the widget of its docking panel; made on the first show.
  TFormNewMessagesList* MessagesList = nullptr;
  TFormNewObjectBrowser* ObjectBrowser = nullptr;
  TFormNewPackageBrowser* PackageBrowser = nullptr;
  TFormNewPanAndZoom* PanAndZoom = nullptr;
  QMenu* PopupMessagesList = nullptr;
  QMenu* PopupTreeview = nullptr;
  QMenu* PopupPackages = nullptr;
  // The shape popup, the diagram window's popup, bDiagram's list of diagrams
  // and the highlight tool's drop-down.
  QMenu* PopupMenu = nullptr;
  QMenu* PopupDiagramWindow = nullptr;
  QMenu* PopupDiagrams = nullptr;
  QMenu* PopupHighlightRelatedObjects = nullptr;
  // The cursor slot the diagram window shows; 0 the default pointer.
  int CursorSlot = 0;

  TVELProjects& Projects() { return *projects_; }
  TTargetDatabases& TargetDatabases() { return *targets_; }
  TVELUndoList& UndoList() { return *undo_; }
  TVELMRU& RecentFiles() { return *mru_; }
  // The repository connection the start-up loaded; empty without a repository.
  const TVELSettingsList& RepositorySettings() const { return *repositorySettings_; }
  QDockWidget* DockPanel(int index) const { return docks_.at(static_cast<std::size_t>(index)); }
  // The page that shows the diagram; none when it has none.
  TDiagramView* DiagramView(int index) const;
  TDiagramView* CurrentDiagramView() const;
  // True once the start-up found no definitions folder and ended the program.
  bool Terminated() const { return terminated_; }
  bool StartedUp() const { return startedUp_; }

  // The start-up queued after the first show (public for tests that show no window).
  void StartUp();
  void ProcessCommandLine();

  // The repository commands (mainRepository.cpp). The fetch writes the
  // latest version into the working folder and opens it; it asks before it
  // overwrites local work and refuses a file name that would leave the folder.
  void FetchRepositoryProject(TVELRepository& repository, const std::string& fileName);
  void OpenFromRepository();
  void AddProjectToRepository();

  // An empty name makes a new project on the target the user picks.
  void OpenProject(const std::filesystem::path& fileName);
  bool CloseProject();
  // Under the project's name while its file exists, else as SaveProjectAs.
  void SaveProject();
  // Under a name the user picks; a repository project becomes a file project.
  void SaveProjectAs();
  // Asks for a name and saves the project there; whether it was saved.
  bool SaveProjectAs(TVELProject& project);
  void ProjectLoaded(TVELProject* project);

  void SaveAndHideDocking();
  // Panels, tool bars and the window's own place and size, to the settings.
  void SaveWindowLayout();
  void LoadWindowGeometry();
  void LoadDocking();
  void LoadDefaultDocking();
  void RestoreToolbars();
  void ApplyOptionsToDiagrams();
  void RefreshUserInterface();
  // Forgets every undo step: after a run that replaces or rewrites the model
  // past what the recorded steps know.
  void ClearUndoList();
  // The tool's button down, the diagram's modes set for it, the insert items checked to match.
  void SetDrawingTool(TDrawingTool tool);
  // The newest action undone; the window follows the model even when the undo fails.
  void UndoLastAction();
  // The item of the main menu under its caption path ("&File/&Save project"); none when absent.
  QAction* MenuItem(const std::string& path) const;
  // The item of a popup under its caption path; none when absent.
  static QAction* PopupMenuItem(QMenu* popup, const std::string& path);
  static QAction* FindItemByPath(const QList<QAction*>& actions, std::string_view path);
  // The catalogue rescanned, the data types and import menus rebuilt, and the
  // files a catalogue entry lacks made empty.
  void RefreshTargetMenus();
  // The caption strip's button: the active diagram's name; clicked, the list of diagrams.
  void UpdateDiagramButton();
  void bDiagramClick();
  // The popup for what was right-clicked: the shape's items, or the diagram
  // window's popup for the empty place.
  void ShowShapePopup(TDGObject* shape, const QPoint& at);
  // The diagram's right click: the popup at the diagram's last press point.
  void ShowShapePopup(TDGObject* shape);
  // The entity popup's "In diagrams" items (mainDiagramCommands.cpp): the
  // n-th diagram that shows the object made active with its shape selected;
  // the manager's choice applied to every diagram but the main one.
  void DoClickInDiagramsMenu(int32_t objectId, int position);
  void DoClickManageDiagramOccurrencesMenu(int32_t objectId);
  // The diagram's pan state: 0 pressed, 1 moved, 2 released.
  void DiagramPanStateChanged(TDGPanel* panel, int state);
  // Into the messages panel, which scrolls to the new line and selects it.
  void AddEngineMessage(TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object);
  TVELMessagesPanel& MessagesPanel() const;
  // The model check window over the model, its findings into the messages
  // panel (cleared first when asked), the undo list cleared after; true
  // without errors, else raises with the messages list shown (mainGenerate.cpp).
  bool CheckModel(bool waitForOK, TVELDataDictionary* model, bool clearMessages, bool prefixWithTarget);
  void mnuCheckModelClick();
  // "S&witch target DBMS...": the model converted to the target the user
  // picks, checked, and the undo list emptied (mainModelCommands.cpp).
  void SwitchTargetDbms();
  void mnuGenerateDatabaseClick();
  void mnuViewLastGeneratedClick();
  TVELObjectBrowserTree& ObjectTree() const;
  TVELPackageBrowserTree& PackageTree() const;

  // The browsers bound to the active project (or emptied without one) and rebuilt.
  void BindBrowsers();
  // The zoom commands on the active diagram; nothing without one.
  void ZoomIn();
  void ZoomOut();
  void ZoomTo100();
  void FitToView();
  // The to-do list of the active project; editText opens a to-do text.
  void ShowToDoList(const std::function<std::string(const std::string&)>& editText);
  // A report of the active project's model (mainReports.cpp).
  void RunReport();
  // One diagram's picture for the report, in the folder; empty when the user
  // cancelled the size asked for.
  std::filesystem::path CreateReportDiagramImage(TVELDiagram& diagram, const std::filesystem::path& folder,
                                                 bool askSize, const TVELSettingsList& documentSettings,
                                                 std::string_view extension, int& height, int& width);
  // The layout dialog on the active diagram.
  void LayoutActiveDiagram();
  // The key index update of the active model as the dialog chose (mainKeyIndexes.cpp).
  void UpdateKeyIndexes();
  // The smart relationship finder on the active model; only its "Continue"
  // creates, on an emptied undo list (mainSmartFinder.cpp).
  void FindMissingRelationships();
  // The "Compare to database and update ..." and archived-models runs
  // (mainUpdateRuns.cpp): the model updated from a database or script, or
  // the database altered from the model or between two versions.
  void CompareAndUpdateModel(bool fromScript);
  void CompareAndUpdateDatabase(bool fromScript);
  void CompareVersionsAndUpdateDatabase();
  // The versions window; a version chosen there goes to SwitchToVersion.
  void mnuVersionsClick();
  // The run that puts the archived version in place of the project's model
  // and diagrams; the versions item only hands it the number it was given.
  std::function<void(const std::string& number)> SwitchToVersion;
  // "Compare and merge projects...": the wizard's choices merged into the
  // active project (mainMergeRuns.cpp).
  void MergeProjects();

  // The runs that replace the active project's model end here (mainReload.cpp):
  // the project's settings, the model, labels and diagrams written as one
  // current-version record and loaded back through the project loader, so the
  // window is as after opening a file. The undo list is emptied; handlers,
  // undo binding and browsers come back also when the load fails.
  void ReloadActiveProject(TVELDataDictionary& model);
  // Progress callbacks of the import routines: the object's name in the
  // progress window; anything but a database object is ignored.
  void ShowImportProgress(TVELNamedObject* object);
  void ShowLoadProgress(TVELNamedObject* object);
  // Relationships read without a name template get the project's RELNAMETEMPLATE.
  void ApplyRelationshipNameTemplates(TVELDataDictionary& model);
  // The import run of an "&Import database" item (mainImport.cpp): a live
  // database, or a script file, of the target into the empty model of the
  // open project, or of a new one.
  void ImportDatabase(const std::string& targetId, bool fromScript);

  // The tool windows' reactions (public for tests that call them directly).
  // The selected message's object is selected in the browser and on the diagram.
  void SelectMessageObject();
  // A click on the object browser: a diagram is activated, the object's shape selected.
  void ObjectBrowserClick();
  // Shows the popup items that suit the node and hides the others.
  void PrepareTreePopup(const TVELTreeNode* node);
  void PreparePackagesPopup(const TVELTreeNode* node);
  void SaveMessagesToFile();
  void PrintMessages();
  // The popup's item of the caption; none when it has none.
  static QAction* PopupItem(QMenu* menu, const char* caption);

  // The object commands (mainObjectCommands.cpp). The shape popup's items act
  // on the shape it opened for, while that is still on the active diagram.
  TDGObject* PopupTarget = nullptr;
  TDGObject* PopupShape() const;
  // The diagram's insert click and finished connection with the tool that is
  // down; the pointer tool follows, also after a failure.
  void DiagramInsert();
  void DiagramConnect(TDGPanel* panel);
  // A new object of the kind at the insert position with its editor; the
  // kinds of the entity editor open the owner's editor to add one, those of
  // the grid editor that editor in add mode, a stamp goes to the view centre.
  void AddModelObject(TVELObjectType kind, TVELEntity* owner);
  // The insert position becomes the centre of the visible area.
  void SetInsertPointToViewCenter();
  void AddStamp();
  void NewDiagram();
  void NewDiagramFromSelection();
  // "Select a diagram": the chosen one becomes the active diagram.
  void ListDiagrams();
  void ActivateDiagram(TVELDiagram* diagram);
  // The pick list of the kind's objects (kind 13: the diagrams); -1 when none was chosen.
  int32_t PickObject(TVELObjectType kind, const std::string& caption, const std::string& helpTopic);
  void PickAndEditObject(TVELObjectType kind);
  bool PickAndDeleteObject(TVELObjectType kind, const std::string& helpTopic);
  // The browser's double click, "New...", its sub-object items and "Delete".
  void ObjectBrowserDblClick();
  void ObjectBrowserNew();
  void ObjectBrowserNewChild(TVELObjectType kind);
  void ObjectBrowserDelete();
  // The messages panel's double click and "View object": selected, then edited.
  void ViewMessageObject();
  // The browser's folders of the grid editor's kinds sorted again.
  void ResortGridFolders();

  // The package commands (mainPackages.cpp). "Attributes packages..." on the
  // active model's target; the package browser's popup item of the caption
  // on its focused node.
  void mnuAttributePackagesClick();
  void PopupPackagesClick(const std::string& caption);
  // Whether a drag of the browsers' data may drop on the diagram, and the drop
  // at the point (client pixels of the diagram page).
  bool DiagramDragOver(const QMimeData* data) const;
  void DiagramDragDrop(const QMimeData* data, const QPoint& at);
  // The entity's main-diagram shape copied to the diagram at left and top
  // (units) as one "add object to diagram" action; nothing when it is there.
  void AddEntityToDiagram(TVELEntity* entity, TVELDiagram* diagram, int32_t left, int32_t top);
  // The object browser popup's diagram folder commands on its focused node.
  void putvNewDiagramFolderClick();
  void putvRenameDiagramFolderClick();
  void putvDeleteDiagramFolderClick();

  // The selection commands (mainSelection.cpp). An item of a "Related
  // objects" menu: of the diagram popup's, the object's shape selected on
  // the active diagram (the main one when the active shows none); of the
  // object browser's, the object selected there and edited.
  void DoClickRelatedObjectMenu(int32_t objectId, bool fromDiagramPopup);
  // "Add label(s)..." (add) and "Delete label(s)..." on the active diagram's selection.
  void ChangeLabelsOfSelection(bool add);
  // "Select using a filter..." and "Highlight using a filter...".
  void SelectUsingFilter(bool highlight);
  // The objects the object browser lists, selected or highlighted.
  void SelectListedObjects(bool highlight);

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void CreateMenus();
  // Standard keys on the commands and icons on the tool bar buttons
  // (mainKeys.cpp), once every item is made.
  void ApplyKeysAndIcons();
  void CreateCutItem();
  // The first size: a share of the screen (InitialMainWindowSize).
  void ApplyInitialSize();
  void CreatePopupMenus();
  void CreateDisplaySettingItems();
  void CreateLauncherItems();
  void CreateCommandItems();
  void CreateKeyIndexItems();
  void CreateFormatItems();
  // The shape popup's own commands (mainPopups.cpp).
  void CreateShapePopupItems();
  // "&Align" with its button and the diagram window popup's item (mainDiagramCommands.cpp).
  void CreateDiagramCommandItems();
  void CreateSmartFinderItems();
  void CreateModelCommandItems();
  void CreateGenerateItems();
  void CreateUpdateRunItems();
  void RunUpdateRun(const std::function<void(TVELProject&, const TVELUpdateRunHost&)>& run);
  void CreateRepositoryItems();
  // The merge item, and the version switch behind SwitchToVersion.
  void CreateMergeRunItems();
  TVELMergeRunHost MergeRunHost();
  void CreatePackageItems();
  void CreateSelectionItems();
  // The secret store and the commit windows, in place while the window lives.
  void InstallRepositoryHooks();
  void RemoveRepositoryHooks();
  // Connects the item to its command and lets the command states enable it.
  void WireItem(QAction* item, std::function<void()> work);
  void ApplyStatesToMenu(QMenu* menu, const std::string& prefix, const TCommandStates& states);
  void ApplyStatesToPopups(const TCommandStates& states);
  void ShowHighlightDropDown(QAction* button);
  void ApplyCursorSlot(int slot);
  // The wheel over a diagram page: true when it was taken.
  bool DiagramWheel(QWheelEvent* event);
  void HookProjectDialogue(TVELProject* project);
  TVELDiagram* ActiveDiagram() const;
  // Fills the "Related objects" and "In diagrams" submenus of either popup
  // that offers them (the diagram's shape popup or the object browser's).
  void FillEntityPopupLists(TVELProject& project, TVELEntity& entity, QMenu& relatedMenu, QMenu& diagramsMenu,
                            bool fromDiagramPopup);
  void CreateStatusBar();
  void ApplyCommandStates(const TCommandStates& states);
  void OpenProjectWithDialog();
  void CreateDrawingTools();
  void CreateObjectCommandItems();
  void CheckInsertItems();
  void CreateDockPanels();
  // The model search and data-type replacement items (mainSearch.cpp).
  void CreateSearchItems();
  void ArrangeDockPanels();
  void CreateToolWindows();
  void DoShow();
  bool FormCloseQuery();
  void SaveStateOnClose();
  void ActiveProjectChanged(TVELProject* project);
  void ShowProjectDiagrams(TVELProject* project);
  static QString DiagramTabCaption(const TVELDiagram& diagram);
  void ShowActiveDiagram();
  void CreatePopups();
  void UnbindBrowsers();
  void HookProjectEvents(TVELProject* project);
  void HookDiagramPaint(TVELDiagram* diagram);
  void NewProject();
  // A failed save, raised or reported, is told to the user: false then.
  bool SaveWithMessage(TVELProject& project);

  std::vector<std::string> arguments_;
  std::unique_ptr<TVELProjects> projects_;
  std::unique_ptr<TTargetDatabases> targets_;
  std::unique_ptr<TVELUndoList> undo_;
  std::unique_ptr<TVELSettingsList> repositorySettings_;
  std::unique_ptr<TVELSecretHooks> secretHooks_;
  std::unique_ptr<IVELCommitWindows> commitWindows_;
  IVELCommitWindows* previousCommitWindows_ = nullptr;
  std::unique_ptr<TVELMRU> mru_;
  std::unique_ptr<TVELQtPrompter> prompter_;
  IVELPrompter* previousPrompter_ = nullptr;
  std::vector<QDockWidget*> docks_;
  // The size across its area of each docked panel, noted while the window
  // had dockSizesWindow_; a window resize gives them back (see KeepDockSizes).
  std::vector<int> keptDockSizes_;
  QSize dockSizesWindow_;
  void NoteDockSize(QDockWidget* dock);
  void KeepDockSizes();
  bool shown_ = false;
  bool terminated_ = false;
  bool startedUp_ = false;
  // Set while SetDrawingTool switches the diagram's modes itself.
  bool settingTool_ = false;
};

// The colour dialog with the custom colours kept in the settings; the given
// colour when cancelled.
TColor PickColor(TColor color);
// The same dialog; none when it was cancelled.
std::optional<TColor> TryPickColor(TColor color);

// The main window's first size on a screen of that free area.
QSize InitialMainWindowSize(const QSize& available);

class TVELDataDictionary;
// The kinds of key index a key index update takes part in.
struct TKeyIndexChoice {
  bool PK = false;
  bool FK = false;
  bool AK = false;
};
struct TKeyIndexCounts {
  int Added = 0;
  int Deleted = 0;
  int Updated = 0;
};
// Every entity of the model by identifier, its foreign keys, alternate keys
// and primary key in that order; mode 0 keeps the old indexes' settings, 1
// rebuilds from the templates, 2 deletes. Counts as it goes, so a failure
// leaves what was done so far counted.
void UpdateModelKeyIndexes(TVELDataDictionary& model, const TVELSettingsList& templates, const TKeyIndexChoice& choice,
                           int mode, TKeyIndexCounts& counts);
std::string KeyIndexReport(int mode, const TKeyIndexCounts& counts);
