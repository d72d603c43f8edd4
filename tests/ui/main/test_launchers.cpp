// Every main-window item that only opens a window reaches that window: each
// menu item, tool button and popup item is clicked on a small project and the
// first dialog it shows is named by its caption.
#include <QMenu>

#include "diagram/zDiagram.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "utils/zPrompts.h"
#include "zMainWindowFixture.h"
#include "zModelTestSupport.h"

namespace {

struct TLauncherCase {
  // "menu:" a main menu path, "button:" a tool button's object name,
  // "diagram popup:" an item of the diagram window's popup, "shape popup:"
  // an item of the shape popup over the Orders entity, "package popup:" an
  // item of the package browser's popup.
  const char* Where;
  const char* Caption;
};

const TLauncherCase kLaunchers[] = {
    // Model and tool commands.
    {"menu:&Tools/Options...", "Options"},
    {"menu:&File/Pro&ject options...", "Project options"},
    {"menu:&File/&Display preferences...", "Display preferences"},
    {"menu:&File/&Print...", "Print preview of page [1]"},
    {"button:sbPrint", "Print preview of page [1]"},
    {"diagram popup:Print...", "Print preview of page [1]"},
    {"menu:D&ictionary/To Do list...", "To Do list"},
    {"menu:D&atabase/View last generated files...", "Last generated files"},
    {"menu:&Tools/Resources/Create new database definition file...", "Create new target database"},
    {"menu:&Help/About", "About"},
    {"menu:D&ictionary/Check model...", "Checking model"},
    {"button:sbCheckModel", "Checking model"},
    {"menu:D&ictionary/S&witch target DBMS...", "Select new target DBMS"},
    {"menu:D&ictionary/Smart relationship finder...", "Smart relationship finder"},
    {"menu:D&ictionary/Sort attributes...", "Sort attributes"},
    {"menu:&Edit/S&earch", "Search"},
    {"button:sbSearch", "Search"},
    {"menu:&Edit/Search and replace", "Search & replace"},
    // Key indexes and the forwarding items.
    {"menu:D&ictionary/Update indexes on keys...", "Update key indexes"},
    {"menu:&Tools/Naming tools/Change case of names...", "Change case of names"},
    {"menu:&Tools/Naming tools/Apply name templates/Primary key", "Apply name templates"},
    {"menu:&Tools/Naming tools/Apply name templates/Relationship names", "Apply name templates"},
    {"menu:D&ictionary/Manage schemas/owners...", "Manage schemas/owners"},
    {"menu:D&ictionary/Pre/post generation scripts...", "Pre/post generation scripts"},
    {"menu:&File/Page setup...", "Page setup"},
    {"menu:&Diagram/Show/hide relationships...", "Show/hide relationships"},
    {"menu:&Diagram/Globally hidden attributes...", "Globally hidden attributes"},
    {"menu:&Diagram/Create (or update) diagrams for each schema...", "Automatically create a diagram for each schema"},
    {"menu:&Tools/Search && replace data types...", "Search & replace data types"},
    {"menu:&Tools/Resources/Edit data type conversion rules...", "Select database types"},
    // Diagram and format commands.
    {"menu:&Diagram/Background color...", "Select Color"},
    {"menu:&Diagram/Layout diagram...", "Layout diagram"},
    {"menu:&Edit/&Align", "Align"},
    {"button:sbAlign", "Align"},
    {"diagram popup:Align...", "Align"},
    {"menu:F&ormat/Color...", "Select Color"},
    {"menu:F&ormat/Line color...", "Select Color"},
    {"menu:F&ormat/Font...", "Select Font"},
    {"shape popup:Properties...", "Edit entity : Orders"},
    {"shape popup:Attributes...", "Edit entity : Orders"},
    {"shape popup:Indexes...", "Edit entity : Orders"},
    {"shape popup:Copy attributes...", "Copy attributes from entity \"Orders\" to another entity"},
    {"shape popup:Table SQL/Select", "SQL for Select"},
    {"shape popup:Table SQL/Insert", "SQL for Insert"},
    {"shape popup:Table SQL/Update", "SQL for Update"},
    {"shape popup:Format/Color...", "Select Color"},
    {"shape popup:Format/Line color...", "Select Color"},
    {"shape popup:Format/Font...", "Select Font"},
    {"shape popup:Format/Attribute color settings...", "Attribute color settings : Orders"},
    {"shape popup:Show/hide attributes...", "Show/hide attributes"},
    // Packages, labels and selection.
    {"menu:D&ictionary/Attributes packages...", "Packages"},
    {"package popup:New package...", "Edit package : Package1"},
    {"menu:&Diagram/Labels/Manage labels...", "Manage labels"},
    {"menu:&Diagram/Labels/Add label(s) to selected objects...", "Select labels"},
    {"menu:&Diagram/Labels/Delete label(s) from selected objects...", "Select labels"},
    {"menu:&Edit/Select/Select using a filter...", "Define filter"},
    {"menu:&Edit/Highlight/Highlight using a filter...", "Define filter"},
};

class LaunchersTest : public MainWindowFixture {
protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    OpenNewProject();
    // A parent, and a child whose column the smart finder offers to link.
    TVELEntity* customer = AddMainDiagramEntity("Customer", 10);
    Attr(customer, "CustomerId")->SetPrimaryKey(true);
    orders_ = AddMainDiagramEntity("Orders", 300);
    Attr(orders_, "OrderId")->SetPrimaryKey(true);
    Attr(orders_, "CustomerId");
    TVELDiagram* diagram = Active()->Diagrams.GetMainDiagram();
    diagram->SelectAllControls();
    Active()->SetLastGeneratedFiles("create.sql;drop.sql");
    window_->RefreshUserInterface();
    // New packages go to a folder of the test's own.
    AppContext().PackagesBaseFolder = std::filesystem::path(dir_) / "packages";
    std::filesystem::create_directories(AppContext().PackagesBaseFolder / "sqlite3");
    Extra = [this](QDialog& d) {
      Captions.push_back(FromQString(d.windowTitle()));
      d.done(mrCancel);
      return true;
    };
  }
  void TearDown() override {
    AppContext().PackagesBaseFolder.clear();
    MainWindowFixture::TearDown();
  }
  QAction* Find(const std::string& where) {
    const auto colon = where.find(':');
    const std::string kind = where.substr(0, colon);
    const std::string path = where.substr(colon + 1);
    if (kind == "menu") return window_->MenuItem(path);
    if (kind == "button") return window_->findChild<QAction*>(ToQString(path));
    if (kind == "package popup") return TFormMain::PopupItem(window_->PopupPackages, path.c_str());
    if (kind == "diagram popup") return TFormMain::PopupMenuItem(window_->PopupDiagramWindow, path);
    if (kind == "shape popup") {
      window_->PopupTarget = Active()->Diagrams.GetMainDiagram()->FindObjectByID(orders_->ID);
      return TFormMain::PopupMenuItem(window_->PopupMenu, path);
    }
    return nullptr;
  }

  TVELEntity* orders_ = nullptr;
  std::vector<std::string> Captions;
};

TEST_F(LaunchersTest, EachLauncherOpensItsDialog) {
  // Boxes are recorded, not shown: one a dialog shows while it opens (the
  // layout dialog's hint) would otherwise stand before the dialog itself.
  TRecordingUiPrompter boxes;
  const TVELPrompterScope recordBoxes(boxes);
  for (const TLauncherCase& c : kLaunchers) {
    SCOPED_TRACE(c.Where);
    QAction* item = Find(c.Where);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->property("unwired").toBool());
    Captions.clear();
    boxes.Log.clear();
    Seen.clear();
    item->trigger();
    EXPECT_EQ(Captions.empty() ? "(no dialog)" : Captions.front(), c.Caption) << testing::PrintToString(boxes.Log);
  }
}

}  // namespace
