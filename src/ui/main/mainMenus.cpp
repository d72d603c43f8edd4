// The main window's menu bar, its tool bar buttons and the diagram's popups,
// laid out from tables. Every item starts out marked as not connected, so it
// stays disabled whatever the state allows; the code that brings its command
// connects it through WireItem.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <string_view>

#include "diagram/zDiagram.h"
#include "project/zProject.h"
#include "project/zWindowEditCommands.h"
#include "ui/controls/zMenuUtils.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/dialogs/frmApplyNameTemplates.h"
#include "ui/dialogs/frmCreateDiagramsForEachSchema.h"
#include "ui/dialogs/frmCreateNewTarget.h"
#include "ui/dialogs/frmGenerationScripts.h"
#include "ui/dialogs/frmHiddenAttributes.h"
#include "ui/dialogs/frmHiddenRelationships.h"
#include "ui/dialogs/frmPageSetup.h"
#include "ui/dialogs/frmProjectProperties.h"
#include "ui/dialogs/frmSchema.h"
#include "ui/dialogs/frmDCRSelectDBTypes.h"
#include "ui/dialogs/frmDisplayPreferences.h"
#include "ui/dialogs/frmNamingTools.h"
#include "ui/dialogs/frmOptions.h"
#include "ui/dialogs/frmPrintPreview.h"
#include "ui/dialogs/frmVersions.h"
#include "ui/editors/frmDiagramProperties.h"
#include "ui/editors/frmGrid.h"
#include "ui/editors/frmManageLabels.h"
#include "ui/main/main.h"
#include "ui/main/zCommandStates.h"
#include "ui/main/zDiagramImageCommands.h"
#include "utils/zAppContext.h"
#include "utils/zQtText.h"

namespace {

// One line per item: a leading '>' per level below the menu it opens, '*' a
// checkable item, '+' a submenu filled at run time, "-" a separator; a line
// followed by deeper lines is a submenu.
const char* const kMainMenuLines[] = {
    "&File",
    ">&New project...", ">&Open project...", ">&Close project", ">-", ">&Save project", ">Save project &as...",
    ">-", ">+&Import database", ">Compare and merge projects...", ">&Versions...", ">Repor&ts...", ">-",
    ">Pro&ject options...", ">&Display preferences...", ">Page setup...", ">&Print...", ">&Export as image...",
    ">-", ">+&Reopen", ">-", ">E&xit",

    "&Edit",
    ">Undo", ">-", ">&Copy", ">Copy as image", ">&Paste", ">D&uplicate", ">&Delete", ">-", ">Select &all",
    ">Select", ">>Select transitive", ">>Select parents", ">>Select children", ">>Select parents and children",
    ">>Select using a filter...", ">>Select objects listed in Object Browser",
    ">Highlight", ">>Highlight transitive", ">>Highlight parents", ">>Highlight children",
    ">>Highlight parents and children", ">>Highlight selected objects", ">>Highlight using a filter...",
    ">>Highlight objects listed in Object Browser",
    ">-", ">&Insert", ">>*Pointer", ">>*Entity", ">>*Identifying relationship", ">>*Non identifying relationship",
    ">>*Many-to-many relationship", ">>*Sub category", ">>*Text area", ">>*Groupbox", ">&Align", ">-", ">S&earch",
    ">Search and replace",

    "&View",
    ">Zoom in", ">Zoom out", ">Zoom to 100%", ">Fit diagram to view", ">-", ">Align to &grid", ">-",
    ">*Messages window", ">*Object browser", ">*Package browser", ">*Pan and zoom window", ">Toolbars",
    ">>*Standard", ">>*Edit", ">>*View", ">>*Drawing Tools", ">>*Database", ">>*Help", ">Restore",
    ">>Restore dockable windows", ">>Restore toolbars",

    "D&ictionary",
    ">New entity...", ">Entities...", ">Delete entity...", ">-", ">New relationship...", ">Relationships...",
    ">Delete relationship...", ">-", ">Domains...", ">Sequences...", ">Procedures...", ">Views...", ">Rules...",
    ">-", ">Attributes packages...", ">Manage schemas/owners...", ">Pre/post generation scripts...",
    ">-Update indexes on keys...", ">Update indexes on keys...", ">-", ">Check model...",
    ">S&witch target DBMS...", ">Smart relationship finder...", ">Sort attributes...", ">To Do list...",

    "&Diagram",
    ">Diagram properties...", ">Add/remove objects...", ">Object properties...", ">-", ">New subdiagram...",
    ">New diagram from selection", ">Delete subdiagram...", ">List of diagrams...",
    ">Create (or update) diagrams for each schema...", ">-", ">Notation", ">>*Relational", ">>*IDEF1X",
    ">Entity display options", ">>Attribute display level", ">>>*All attributes", ">>>*Keys", ">>>*Primary keys",
    ">>>*Entity (no attributes)", ">>Index display level", ">>>*None", ">>>*All indexes", ">>>*Non key indexes",
    ">>Data type display setting", ">>>*Do not display data types", ">>>*Data type", ">>>*Data type or domain",
    ">>>*Physical data type", ">>>*Physical data type or domain", ">>Entity caption style", ">>>*Simple name",
    ">>>*Qualified name (includes schema)", ">>Label display style", ">>>*No labels",
    ">>>*Show labels with names", ">>>*Show labels with names (Aligned)", ">>>*Show labels without names",
    ">>>*Show labels without names (Aligned)", ">>Indicators", ">>>*Show primary key indicator",
    ">>>*Show foreign key indicator", ">>>*Show not null indicator", ">>>*Show index indicator",
    ">Relationship caption style", ">>*None", ">>*Parent and child phrase", ">>*Relationship name", ">-",
    ">Background color...", ">Layout diagram...", ">Show/hide relationships...",
    ">Globally hidden attributes...", ">-", ">Labels", ">>Manage labels...",
    ">>Add label(s) to selected objects...", ">>Delete label(s) from selected objects...",

    "F&ormat",
    ">Color...", ">Line color...", ">Line style", ">>Solid", ">>Dash", ">>Dot", ">>Dash dot", ">Line width",
    ">>0", ">>1", ">>2", ">>3", ">>4", ">Font...", ">Transparency", ">>On", ">>Off", ">-", ">Straighten all",

    "D&atabase",
    ">Generate database...", ">View last generated files...", ">-", ">Compare to database and update model",
    ">>Connect to database...", ">>Load from SQL file...", ">Compare to database and update database",
    ">>Connect to database...", ">>Load from SQL file...", ">Compare archived models and update database...",

    "&Repository",
    ">Open project from repository...", ">Repository projects...", ">Add active project to repository...", ">-",
    ">Commit project changes...", ">Get latest version from repository...", ">Show project history...", ">-",
    ">Change password...", ">Set up repository database connection...",

    "&Tools",
    ">Options...", ">Resources", ">>+Manage data types", ">>Edit data type conversion rules...",
    ">>Create new database definition file...", ">-", ">Naming tools", ">>Change case of names...",
    ">>Apply name templates", ">>>Primary key", ">>>Foreign key", ">>>Not null constraints",
    ">>>Default constraints", ">>>Unique constraints", ">>>Check table constraints",
    ">>>Check column constraints", ">>>Relationship names", ">Search && replace data types...",

    "&Help",
    ">Help index...", ">Check for updates...", ">-", ">About",
};

// The shape popup: every item of every kind of shape; which show is decided
// when it opens.
const char* const kShapePopupLines[] = {
    "Properties...", "Attributes...", "Indexes...", "Triggers...", "Edit text...", "*Word wrap", "Padding",
    ">*0", ">*1", ">*2", ">*3", ">*4", ">*5", ">*10", ">*15", ">*20", ">*25", "Alignment", ">*Left", ">*Right",
    ">*Center", "-puSeperator1", "Copy", "Copy as image", "Delete", "Duplicate", "Copy attributes...",
    "-puSeperator2", "Table SQL", ">Select", ">Insert", ">Update", "-puSeperator3", "Format", ">*Auto size",
    ">Color...", ">Line color...", ">Attribute color settings...", ">Line style", ">>*Solid", ">>*Dash", ">>*Dot",
    ">>*Dash dot", ">Line width", ">>*0", ">>*1", ">>*2", ">>*3", ">>*4", ">Font...", ">*Transparency",
    ">Alignment", ">>Left top", ">>Right top", ">>Center top", ">>Left bottom", ">>Right bottom",
    ">>Center bottom", ">Level", ">>Bring to front", ">>Send to back", "Hide relationship",
    "Show/hide attributes...", "Recalculate size", "Straighten", "Routing", ">*Auto", ">*C-style", ">*U-style",
    "Select", ">Select &all", ">Select transitive", ">Select parents", ">Select children",
    ">Select parents and children", "Highlight", ">Highlight selected objects", ">Highlight transitive",
    ">Highlight parents", ">Highlight children", ">Highlight parents and children", "-puSeparator4",
    "+Related objects", "+In diagrams",
};

// The diagram window's popup; its "Diagram" takes a copy of the Diagram menu
// each time it opens.
const char* const kDiagramWindowPopupLines[] = {
    "+Diagram", "Insert", ">*Pointer", ">*Entity", ">*Identifying relationship", ">*Non identifying relationship",
    ">*Many-to-many relationship", ">*Sub category", ">*Text area", ">*Groupbox", "Select", ">Select &all",
    ">Select transitive", ">Select parents", ">Select children", ">Select parents and children", "Highlight",
    ">Highlight selected objects", ">Highlight transitive", ">Highlight parents", ">Highlight children",
    ">Highlight parents and children", "-", "Export as image...", "Print...", "Align...",
};

// The highlight tool's drop-down and the kind each item gives the tool.
struct THighlightDropDownItem {
  const char* Caption;
  TDGRelatedKind Kind;
};
constexpr THighlightDropDownItem kHighlightDropDown[] = {
    {"Highlight transitive", TDGRelatedKind::AllConnected},
    {"Highlight parents", TDGRelatedKind::Parents},
    {"Highlight children", TDGRelatedKind::Children},
    {"Highlight parents and children", TDGRelatedKind::ParentsAndChildren},
};

// The tool bars' buttons besides the Standard ones and the drawing tools:
// bar index, object name, hint.
struct TToolBarButton {
  std::size_t Bar;
  const char* Name;
  const char* Hint;
};
constexpr TToolBarButton kToolBarButtons[] = {
    {0, "sbPrint", "Print"},           {0, "sbExportAsImage", "Export as image"},
    {1, "sbCopy", "Copy"},             {1, "sbPaste", "Paste"},
    {1, "sbDelete", "Delete"},         {1, "sbSearch", "Search"},
    {1, "sbAlign", "Align"},           {2, "sbZoomIn", "Zoom in"},
    {2, "sbZoomOut", "Zoom out"},      {2, "sbZoomTo100", "Zoom to 100%"},
    {2, "sbFitToView", "Fit to view"}, {4, "sbGenerateDatabase", "Generate Database"},
    {4, "sbCheckModel", "Check model"}, {5, "sbHelp", "Help"},
};

constexpr const char* kUnwiredItem = "unwired";

constexpr const char* kToolBarNames[] = {"ToolBarStandard", "ToolBarEdit",     "ToolBarView",
                                         "ToolBarDrawingTools", "ToolBarDatabase", "ToolBarHelp"};
constexpr const char* kToolBarCaptions[] = {"Standard", "Edit", "View", "Drawing Tools", "Database", "Help"};

int LineDepth(std::string_view line) {
  int depth = 0;
  while (depth < static_cast<int>(line.size()) && line[static_cast<std::size_t>(depth)] == '>') ++depth;
  return depth;
}

// Adds the lines from `index` on that lie at `depth` (and their submenus) to
// the menu; returns the index of the first line that does not.
std::size_t AddMenuLines(QMenu* menu, const char* const* lines, std::size_t count, std::size_t index, int depth) {
  while (index < count) {
    const std::string_view line = lines[index];
    const int lineDepth = LineDepth(line);
    if (lineDepth < depth) break;
    std::string_view caption = line.substr(static_cast<std::size_t>(lineDepth));
    const bool submenu = index + 1 < count && LineDepth(lines[index + 1]) > lineDepth;
    if (caption.size() > 1 && caption[0] == '-' && !submenu) {
      // A separator: the rest of the line names it.
      menu->addSeparator()->setObjectName(ToQString(std::string(caption.substr(1))));
    } else if (caption == "-") {
      menu->addSeparator();
    } else if (caption.size() > 1 && caption[0] == '+') {
      menu->addMenu(ToQString(std::string(caption.substr(1))));
    } else if (submenu) {
      QMenu* sub = menu->addMenu(ToQString(std::string(caption)));
      index = AddMenuLines(sub, lines, count, index + 1, lineDepth + 1);
      continue;
    } else {
      const bool checkable = !caption.empty() && caption[0] == '*';
      if (checkable) caption.remove_prefix(1);
      QAction* action = menu->addAction(ToQString(std::string(caption)));
      action->setCheckable(checkable);
      action->setProperty(kUnwiredItem, true);
    }
    ++index;
  }
  return index;
}

template <std::size_t N>
void AddMenuLines(QMenu* menu, const char* const (&lines)[N]) {
  AddMenuLines(menu, lines, N, 0, 0);
}

}  // namespace

void TFormMain::CreateMenus() {
  // The top-level menus are the lines at depth 0.
  constexpr std::size_t count = std::size(kMainMenuLines);
  std::size_t index = 0;
  while (index < count) {
    QMenu* menu = menuBar()->addMenu(kMainMenuLines[index]);
    index = AddMenuLines(menu, kMainMenuLines, count, index + 1, 1);
  }
  mnuReopen = MenuItem("&File/&Reopen")->menu();
  mnuImportDatabase = MenuItem("&File/&Import database")->menu();
  mnuManageDataTypes = MenuItem("&Tools/Resources/Manage data types")->menu();
  mnuAlignToGrid = MenuItem("&View/Align to &grid");

  for (std::size_t i = 0; i < std::size(kToolBarNames); ++i) {
    auto* toolBar = new QToolBar(kToolBarCaptions[i], this);
    toolBar->setObjectName(kToolBarNames[i]);
    addToolBar(Qt::TopToolBarArea, toolBar);
    ToolBars.push_back(toolBar);
  }
  CreateCommandItems();
  CreateDrawingTools();
  for (const TToolBarButton& button : kToolBarButtons) {
    QAction* action = ToolBars[button.Bar]->addAction(button.Hint);
    action->setObjectName(button.Name);
    action->setProperty(kUnwiredItem, true);
  }

  for (auto [path, command] : {std::pair<const char*, void (TFormMain::*)()>{"&View/Zoom in", &TFormMain::ZoomIn},
                               {"&View/Zoom out", &TFormMain::ZoomOut},
                               {"&View/Zoom to 100%", &TFormMain::ZoomTo100},
                               {"&View/Fit diagram to view", &TFormMain::FitToView},
                               {"&View/Restore/Restore dockable windows", &TFormMain::LoadDefaultDocking},
                               {"&View/Restore/Restore toolbars", &TFormMain::RestoreToolbars}})
    WireItem(MenuItem(path), [this, slot = command] { (this->*slot)(); });
  for (auto [name, path] : {std::pair{"sbZoomIn", "&View/Zoom in"}, {"sbZoomOut", "&View/Zoom out"},
                            {"sbZoomTo100", "&View/Zoom to 100%"}, {"sbFitToView", "&View/Fit diagram to view"},
                            {"sbHelp", "&Help/Help index..."}, {"sbPrint", "&File/&Print..."},
                            {"sbExportAsImage", "&File/&Export as image..."}}) {
    QAction* item = MenuItem(path);
    WireItem(findChild<QAction*>(name), [item] { item->trigger(); });
  }
  // The align-to-grid item has no command: only its enabled state tells the grid's state.
  mnuAlignToGrid->setProperty(kUnwiredItem, false);
  mnuHelpIndex = MenuItem("&Help/Help index...");
  mnuExit = MenuItem("&File/E&xit");
  mnuRestoreDockableWindows = MenuItem("&View/Restore/Restore dockable windows");
  mnuPlaceToolbarsonDefaultPositions = MenuItem("&View/Restore/Restore toolbars");
  WireItem(mnuHelpIndex, [] { ShowHelpTopic("index"); });
  WireItem(MenuItem("&Help/About"), [] { ShowAbout(); });
  WireItem(MenuItem("&Tools/Options..."), [this] {
    if (!ShowOptions()) return;
    ApplyOptionsToDiagrams();
    if (TVELProject* project = projects_->ActiveProject) project->RefreshAllDiagrams();
  });
  WireItem(MenuItem("&Tools/Resources/Create new database definition file..."), [this] {
    if (CreateNewTargetDefinition()) RefreshTargetMenus();
  });
  CreateLauncherItems();
  CreateGenerateItems();
  CreateUpdateRunItems();
  CreateRepositoryItems();
  CreateMergeRunItems();
  CreateKeyIndexItems();
  WireItem(MenuItem("&Tools/Resources/Edit data type conversion rules..."),
           [this] { EditConversionRules(*targets_); });
  WireItem(MenuItem("&File/&Display preferences..."), [this] {
    if (ShowDisplayPreferences()) RefreshUserInterface();
  });
  WireItem(MenuItem("&File/&Print..."), [] { ShowPrintPreview(); });
  WireItem(MenuItem("&File/&Export as image..."), [this] { ExportDiagramImage(ActiveDiagram(), this); });
  WireItem(MenuItem("&Edit/Copy as image"), [this] { CopyDiagramImage(ActiveDiagram()); });
  WireItem(MenuItem("&File/Repor&ts..."), [this] { RunReport(); });
  WireItem(MenuItem("&File/&Versions..."), [this] { mnuVersionsClick(); });
  WireItem(MenuItem("&Diagram/Layout diagram..."), [this] { LayoutActiveDiagram(); });
  WireItem(MenuItem("&Tools/Naming tools/Change case of names..."), [] { ShowNamingTool(); });
  const char* const templateKeys[] = {"PKCONNAMETEMPLATE", "FKCONNAMETEMPLATE", "NOTNULLCONNAMETEMPLATE",
                                      "DEFAULTCONNAMETEMPLATE", "TUCONNAMETEMPLATE", "TCCONNAMETEMPLATE",
                                      "CCONNAMETEMPLATE", "RELNAMETEMPLATE"};
  QMenu* templates = MenuItem("&Tools/Naming tools/Apply name templates")->menu();
  for (int i = 0; i < 8; ++i) {
    const std::string key = templateKeys[i];
    WireItem(templates->actions().at(i), [this, key] { ShowApplyNameTemplates(key, this); });
  }
  WireItem(MenuItem("&Diagram/Labels/Manage labels..."), [this] {
    if (TVELProject* project = projects_->ActiveProject) ManageLabels(project->Labels);
  });
  CreateModelCommandItems();
  CreateSearchItems();
  WireItem(MenuItem("&Edit/Select &all"), [this] {
    if (TVELDiagram* diagram = ActiveDiagram()) diagram->SelectAllControls();
  });
  for (auto [caption, kind] : {std::pair{"Select transitive", TDGRelatedKind::AllConnected},
                               {"Select parents", TDGRelatedKind::Parents},
                               {"Select children", TDGRelatedKind::Children},
                               {"Select parents and children", TDGRelatedKind::ParentsAndChildren}})
    WireItem(MenuItem(std::string("&Edit/Select/") + caption), [this, kind = kind] {
      if (TVELDiagram* diagram = ActiveDiagram()) diagram->SelectRelated(kind, "", "", true, nullptr);
    });
  for (auto [caption, kind] : {std::pair{"Highlight transitive", TDGRelatedKind::AllConnected},
                               {"Highlight parents", TDGRelatedKind::Parents},
                               {"Highlight children", TDGRelatedKind::Children},
                               {"Highlight parents and children", TDGRelatedKind::ParentsAndChildren},
                               {"Highlight selected objects", TDGRelatedKind::SelectedControls}})
    WireItem(MenuItem(std::string("&Edit/Highlight/") + caption), [this, kind = kind] {
      if (TVELDiagram* diagram = ActiveDiagram()) diagram->HighlightRelated(kind, "", "", true, true, nullptr);
    });

  CreateDisplaySettingItems();

  // A bar without buttons stays out of sight.
  for (QToolBar* toolBar : ToolBars) toolBar->setVisible(!toolBar->actions().isEmpty());
}

void TFormMain::CreateLauncherItems() {
  // Each opens its window on the active project; the window follows what it changed.
  auto launch = [this](const char* path, std::function<void()> work) {
    WireItem(MenuItem(path), [this, work = std::move(work)] {
      if (projects_->ActiveProject == nullptr) return;
      work();
      BindBrowsers();
      if (TVELProject* project = projects_->ActiveProject) project->RefreshAllDiagrams();
      RefreshUserInterface();
    });
  };
  launch("&File/Pro&ject options...", [] { ShowProjectProperties(); });
  launch("&File/Page setup...", [this] { ShowPageSetup(this); });
  launch("D&ictionary/Pre/post generation scripts...", [] { ShowGenerationScripts(); });
  launch("D&ictionary/Manage schemas/owners...", [this] { ShowSchemas(projects_->ActiveProject->DataDictionary); });
  launch("&Diagram/Show/hide relationships...", [] { ShowHiddenRelationships(); });
  launch("&Diagram/Globally hidden attributes...", [this] { ShowHiddenAttributes(this); });
  launch("&Diagram/Create (or update) diagrams for each schema...", [] { CreateDiagramsForEachSchema(); });
  launch("&Diagram/Diagram properties...", [this] { EditDiagramProperties(ActiveDiagram(), 0); });
  launch("&Diagram/Add/remove objects...", [this] { EditDiagramProperties(ActiveDiagram(), 1); });
  for (auto [path, kind] : {std::pair{"D&ictionary/Domains...", TVELObjectType::Domain},
                            {"D&ictionary/Sequences...", TVELObjectType::Sequence},
                            {"D&ictionary/Procedures...", TVELObjectType::Procedure},
                            {"D&ictionary/Views...", TVELObjectType::View},
                            {"D&ictionary/Rules...", TVELObjectType::Rule}})
    launch(path, [this, kind = kind] {
      EditObjectsInGrid(&projects_->ActiveProject->DataDictionary, kind, -1, false);
    });
}

void TFormMain::CreateDisplaySettingItems() {
  // A setting's value is the index of its item; the diagram's shapes follow
  // at once. None of these is an undo step (SetDiagramDisplayCommand).
  using D = TVELDiagramDisplay;
  auto change = [this](D setting, int value) {
    TVELDiagram* diagram = ActiveDiagram();
    if (diagram == nullptr) return;
    SetDiagramDisplayCommand(undo_.get(), *diagram, setting, value);
    RefreshUserInterface();
  };
  const D fields[6] = {D::DisplayLevel,       D::IndexesToDisplay,       D::VisibleAttributes,
                       D::EntityCaptionStyle, D::EntityLabelDisplayType, D::CaptionStyle};
  for (std::size_t menu = 0; menu < std::size(kDisplaySettingMenus); ++menu) {
    const std::string submenu = kDisplaySettingMenus[menu].Submenu;
    QAction* holder = MenuItem("&Diagram/" + submenu);
    if (holder == nullptr) holder = MenuItem("&Diagram/Entity display options/" + submenu);
    if (holder == nullptr) continue;
    const QList<QAction*> items = holder->menu()->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
      const auto value = static_cast<int>(i);
      const D field = fields[menu];
      WireItem(items[i], [change, field, value] { change(field, value); });
    }
  }
  // The View tool bar's combo box offers the attribute display levels by the items' captions.
  cbDisplayLevel = new QComboBox(ToolBars[2]);
  cbDisplayLevel->setObjectName("cbDisplayLevel");
  for (const char* caption : kDisplaySettingMenus[0].Items) cbDisplayLevel->addItem(caption);
  ToolBars[2]->addWidget(cbDisplayLevel);
  connect(cbDisplayLevel, &QComboBox::currentIndexChanged, this, GuardedSlot([change](int index) {
            if (index >= 0) change(D::DisplayLevel, index);
          }));

  const QList<QAction*> notations = MenuItem("&Diagram/Notation")->menu()->actions();
  for (qsizetype i = 0; i < notations.size(); ++i) {
    const auto value = static_cast<int>(i);
    WireItem(notations[i], [change, value] { change(D::Notation, value); });
  }
  const D flags[4] = {D::ShowPKIndicator, D::ShowFKIndicator, D::ShowNotNullIndicator, D::ShowIndexIndicator};
  bool TVELDiagram::*const shown[4] = {&TVELDiagram::ShowPKIndicator, &TVELDiagram::ShowFKIndicator,
                                       &TVELDiagram::ShowNotNullIndicator, &TVELDiagram::ShowIndexIndicator};
  for (int i = 0; i < 4; ++i) {
    const D flag = flags[i];
    bool TVELDiagram::*const now = shown[i];
    WireItem(MenuItem(std::string("&Diagram/Entity display options/Indicators/") + kIndicatorItems[i]),
             [this, change, flag, now] {
               if (const TVELDiagram* diagram = ActiveDiagram()) change(flag, diagram->*now ? 0 : 1);
             });
  }
}

void TFormMain::mnuVersionsClick() {
  if (projects_->ActiveProject == nullptr) return;
  const std::string number = ShowVersions();
  if (!number.empty() && SwitchToVersion) SwitchToVersion(number);
}

void TFormMain::WireItem(QAction* item, std::function<void()> work) {
  if (item == nullptr) return;
  item->setProperty(kUnwiredItem, false);
  connect(item, &QAction::triggered, this, GuardedSlot(std::move(work)));
}

TVELDiagram* TFormMain::ActiveDiagram() const {
  TVELProject* project = projects_->ActiveProject;
  return project != nullptr ? project->GetActiveDiagram() : nullptr;
}

void TFormMain::CreatePopupMenus() {
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  AddMenuLines(PopupMenu, kShapePopupLines);
  PopupDiagramWindow = new QMenu(this);
  PopupDiagramWindow->setObjectName("PopupDiagramWindow");
  AddMenuLines(PopupDiagramWindow, kDiagramWindowPopupLines);
  // The Diagram menu at the mouse: copied afresh, with its states, each time.
  connect(PopupDiagramWindow, &QMenu::aboutToShow, this, GuardedSlot([this] {
            QMenu* copy = PopupMenuItem(PopupDiagramWindow, "Diagram")->menu();
            // Its items are the main menu's; the states reach them there.
            copy->menuAction()->setProperty("copiedMenu", true);
            copy->clear();
            CopyMenuItems(MenuItem("&Diagram")->menu(), copy);
          }));
  // The popups' select, highlight and insert items run the Edit menu's items
  // of the same captions ("Select &all" stands in the Edit menu itself).
  for (QMenu* popup : {PopupMenu, PopupDiagramWindow})
    for (auto [submenu, editSubmenu] : {std::pair{"Select", "&Edit/Select/"}, {"Highlight", "&Edit/Highlight/"},
                                        {"Insert", "&Edit/&Insert/"}}) {
      QAction* holder = PopupMenuItem(popup, submenu);
      if (holder == nullptr) continue;
      for (QAction* item : holder->menu()->actions()) {
        const std::string caption = FromQString(item->text());
        QAction* original = MenuItem(editSubmenu + caption);
        if (original == nullptr) original = MenuItem("&Edit/" + caption);
        if (original == nullptr || original->property(kUnwiredItem).toBool()) continue;
        WireItem(item, [original] { original->trigger(); });
      }
    }
  WireItem(PopupMenuItem(PopupDiagramWindow, "Print..."), [this] { MenuItem("&File/&Print...")->trigger(); });
  WireItem(PopupMenuItem(PopupDiagramWindow, "Export as image..."),
           [this] { MenuItem("&File/&Export as image...")->trigger(); });
  WireItem(PopupMenuItem(PopupMenu, "Copy as image"), [this] { MenuItem("&Edit/Copy as image")->trigger(); });

  PopupDiagrams = new QMenu(this);
  PopupDiagrams->setObjectName("PopupDiagrams");

  PopupHighlightRelatedObjects = new QMenu(this);
  PopupHighlightRelatedObjects->setObjectName("PopupHighlightRelatedObjects");
  for (const THighlightDropDownItem& entry : kHighlightDropDown) {
    QAction* item = PopupHighlightRelatedObjects->addAction(entry.Caption);
    const TDGRelatedKind kind = entry.Kind;
    WireItem(item, [this, kind] {
      if (TVELDiagram* diagram = ActiveDiagram()) diagram->HighlightKind = static_cast<uint8_t>(kind);
      SetDrawingTool(TDrawingTool::Highlight);
    });
  }
}

void TFormMain::ApplyStatesToPopups(const TCommandStates& states) {
  for (QMenu* popup : {PopupMenu, PopupDiagramWindow, PopupHighlightRelatedObjects})
    ApplyStatesToMenu(popup, FromQString(popup->objectName()), states);
}

QAction* TFormMain::PopupMenuItem(QMenu* popup, const std::string& path) {
  return FindItemByPath(popup->actions(), path);
}
