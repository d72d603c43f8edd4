// The dockable tool windows on a small model: the object browser's roots,
// order, search and drag and drop, its popup, the package browser, the pan
// and zoom arithmetic and window, and the to-do list.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QtTest/QTest>
#include <filesystem>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "model/zDomain.h"
#include "model/zPackages.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/frmInputDialog.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zXMLGrid.h"
#include "ui/main/frmPanAndZoom.h"
#include "ui/main/frmToDoList.h"
#include "ui/main/zObjectBrowser.h"
#include "ui/main/zPackageBrowser.h"
#include "ui/main/zPanAndZoomMath.h"
#include "ui/main/zToolWindowDrag.h"
#include "utils/zFileUtils.h"
#include "utils/zRegistry.h"
#include "utils/zAppOptions.h"
#include "zDiagramUiSupport.h"

namespace fs = std::filesystem;

namespace {

// Checks the tool windows against a small model of three entities, two relationships and one
// object each of four other kinds, with three diagrams, one of them in a folder. The fixture binds
// a bare object browser tree to that model but does not fill it, so a test first rebuilds it or
// switches its mode, then compares node captions collected as strings. Tests of whole windows
// create their own form on the same model and drive it by clicks, keys or direct calls. The pan
// and zoom arithmetic is tested without the fixture, with numbers that can be worked out by hand.
std::vector<std::string> Texts(const TVELObjectsTree& tree, const std::vector<std::unique_ptr<TVELTreeNode>>& nodes) {
  std::vector<std::string> texts;
  for (const auto& node : nodes) texts.push_back(tree.DoGetText(node.get()));
  return texts;
}

class ToolWindowsTest : public DiagramUiTest {
protected:
  void SetUp() override {
    DiagramUiTest::SetUp();
    // The expected captions are bare names such as "Orders", so the option that shows schema names
    // has to be off before a tree is filled.
    ProgramOptions().DisplaySchemaNamesInObjectBrowser = false;
    orders_ = static_cast<TVELEntity*>(Entity("Orders", 40, 40)->ModelObject);
    orderID_ = Attr(orders_, "OrderID");
    customerID_ = Attr(orders_, "CustomerID");
    total_ = Attr(orders_, "Total");
    customers_ = AddNamedEntity(*model_, "Customers");
    customersKey_ = Attr(customers_, "CustomerID");
    customers_->AddLabel("Core");
    // The small first letter is deliberate test data: an ordering by character code would put
    // lineItems after Orders, one that ignores case puts it between Customers and Orders.
    lineItems_ = AddNamedEntity(*model_, "lineItems");
    lineOrder_ = Attr(lineItems_, "OrderID");
    orderID_->SetPrimaryKey(true);
    customerID_->SetPrimaryKey(true);
    customersKey_->SetPrimaryKey(true);
    // Each tuple pairs a parent's key with the child's column that refers to it. CustomerID of
    // Orders thus is primary key and foreign key at once, OrderID of Orders a primary key, OrderID
    // of lineItems a foreign key, and Total neither. The image test needs these four combinations.
    for (auto [parent, child, name, key, foreign] :
         {std::tuple{customers_, orders_, "CustomerOrders", customersKey_, customerID_},
          std::tuple{orders_, lineItems_, "OrderLines", orderID_, lineOrder_}}) {
      TVELRelationship* relationship = AddRelationshipBetween(*model_, parent, child, std::nullopt, name);
      // The tests look the relationships up by the names given here, so the name template is
      // turned off.
      relationship->UseNameTemplate = false;
      relationship->AddPair(key->ID, foreign->ID);
    }
    AddTopObject<TVELDomain>(*model_, "Money");
    AddTopObject<TVELSequence>(*model_, "OrderNumbers");
    AddTopObject<TVELView>(*model_, "OpenOrders");
    AddTopObject<TVELProcedure>(*model_, "CloseOrder");
    other_ = diagrams_->AddDiagram();
    other_->Name = "Other";
    sales_ = diagrams_->AddDiagram();
    sales_->Name = "Sales";
    diagrams_->AddFolder("Reports");
    diagrams_->AddToFolder("Reports", sales_->DiagramID, -1);
    // Makes the main diagram the active one again, whatever adding the others did to it.
    diagrams_->SetActiveDiagram(diagram_);
    tree_ = std::make_unique<TVELObjectBrowserTree>();
    tree_->DataDictionary = model_.get();
    tree_->Diagrams = diagrams_.get();
  }
  void TearDown() override {
    // The tree holds plain pointers to the model and the diagrams, so it has to go before the base
    // fixture takes those down.
    tree_.reset();
    DiagramUiTest::TearDown();
  }
  std::vector<std::string> Top() const { return Texts(*tree_, tree_->Model().TopNodes()); }
  std::vector<std::string> Children(TVELTreeNode* node) const { return Texts(*tree_, node->Children); }
  TVELTreeNode* Node(TVELNamedObject* object) const { return tree_->FindObjectNode(object); }

  // These pointers own nothing. They refer to objects that belong to the model and the diagram
  // list and are valid until TearDown.
  TVELEntity* orders_ = nullptr;
  TVELAttribute *orderID_ = nullptr, *customerID_ = nullptr, *total_ = nullptr;
  TVELEntity* customers_ = nullptr;
  TVELAttribute* customersKey_ = nullptr;
  TVELEntity* lineItems_ = nullptr;
  TVELAttribute* lineOrder_ = nullptr;
  TVELDiagram* other_ = nullptr;
  TVELDiagram* sales_ = nullptr;
  std::unique_ptr<TVELObjectBrowserTree> tree_;
};

}  // namespace

// ---------------------------------------------------------------- object browser

TEST_F(ToolWindowsTest, TheTreeShowsEveryKindUnderItsRootInItsOwnOrder) {
  // The view is told of every change the way Qt's rules want it.
  TModelChecks checks(&tree_->Model());
  tree_->Rebuild();
  // A kind without objects keeps its root, as "Rules (0)" shows. The one sequence, OrderNumbers,
  // is counted under "Generators".
  EXPECT_EQ(Top(), (std::vector<std::string>{"Diagrams (3)", "Entities (3)", "Relationships (2)", "Domains (1)",
                                             "Generators (1)", "Procedures (1)", "Views (1)", "Rules (0)"}));
  TVELTreeNode* diagrams = tree_->Root(TVELObjectBrowserTree::rDiagrams);
  // Diagrams in the project's order, then the folders, which show no count.
  EXPECT_EQ(Children(diagrams), (std::vector<std::string>{"Main Diagram", "Other", "Reports"}));
  EXPECT_EQ(Children(diagrams->Children[2].get()), std::vector<std::string>{"Sales"});
  // Everything else by name without regard to case.
  EXPECT_EQ(Children(tree_->Root(TVELObjectBrowserTree::rEntities)),
            (std::vector<std::string>{"Customers", "lineItems", "Orders"}));
  TVELTreeNode* orders = Node(orders_);
  EXPECT_EQ(Children(orders), (std::vector<std::string>{"Attributes", "Indexes", "Triggers"}));
  // Attributes keep the entity's order.
  EXPECT_EQ(Children(orders->Children[0].get()), (std::vector<std::string>{"OrderID", "CustomerID", "Total"}));

  const std::vector<int> images = {tree_->DoGetImageIndex(Node(customerID_)), tree_->DoGetImageIndex(Node(orderID_)),
                                   tree_->DoGetImageIndex(Node(lineOrder_)), tree_->DoGetImageIndex(Node(total_))};
  // In the order asked: primary and foreign key 6, primary key 3, foreign key 2, plain column 4.
  EXPECT_EQ(images, (std::vector<int>{6, 3, 2, 4}));
  EXPECT_EQ(tree_->DoGetImageIndex(diagrams), kImageCaption);
  EXPECT_EQ(tree_->GetNodeKind(tree_->Root(TVELObjectBrowserTree::rSequences)), 8);
  EXPECT_EQ(tree_->GetNodeKind(orders->Children[1].get()), 1);
  EXPECT_EQ(tree_->GetNodeKind(Node(orderID_)), 10);
  // Three entities, two relationships, and one domain, sequence, view and procedure make 9.
  // Attributes and diagrams are not in this list.
  EXPECT_EQ(tree_->ListedObjects.size(), 9u);

  // An object added later lands in its place.
  TVELAttribute* added = Attr(orders_, "Amount");
  tree_->AddObjectNode(added);
  // Amount would come first by name. It stays last because attributes follow the entity's own
  // order, also when a node is added singly.
  EXPECT_EQ(Children(orders->Children[0].get()),
            (std::vector<std::string>{"OrderID", "CustomerID", "Total", "Amount"}));
  TVELDiagram* last = diagrams_->AddDiagram();
  last->Name = "Last";
  tree_->AddDiagramNode(last);
  // The new diagram goes behind the other diagrams but still before the folder, so adding a node
  // cannot simply append to the root.
  EXPECT_EQ(Children(diagrams), (std::vector<std::string>{"Main Diagram", "Other", "Last", "Reports"}));
  tree_->AddObjectNode(AddNamedEntity(*model_, "Addresses"));
  EXPECT_EQ(Children(tree_->Root(TVELObjectBrowserTree::rEntities)),
            (std::vector<std::string>{"Addresses", "Customers", "lineItems", "Orders"}));
  // A deleted object's node goes with the nodes below it.
  tree_->RemoveObjectNode(orders_);
  EXPECT_EQ(tree_->FindObjectNode(orderID_), nullptr);
  // Addresses came and Orders went, so the caption is back at three. It has to be updated by both
  // the adding and the removing.
  EXPECT_EQ(Top()[1], "Entities (3)");
  // Read at the end so that it covers the rebuild, the three insertions and the removal together.
  EXPECT_EQ(checks.Failures(), std::vector<std::string>{});
}

TEST_F(ToolWindowsTest, TheActiveDiagramTabShowsWhatTheDiagramShowsAndEveryDomain) {
  // Customers is the one entity given a shape on Sales. CustomerOrders has none there, so the
  // relationships count is 0, while the domain Money is listed without a shape.
  sales_->CreateShape(customers_);
  diagrams_->SetActiveDiagram(sales_);
  // No Rebuild follows before the captions are read, so switching the mode has to refresh the tree
  // by itself. Setting a search mask, further down, is followed by an explicit Rebuild.
  tree_->SetActiveDiagramOnly(true);
  EXPECT_EQ(Top(), (std::vector<std::string>{"Entities (1)", "Relationships (0)", "Domains (1)"}));
  EXPECT_EQ(Children(tree_->Root(TVELObjectBrowserTree::rEntities)), std::vector<std::string>{"Customers"});

  // A search there still lists the other kinds that match.
  tree_->SetSearchMask(SearchTextToMask("o"));
  tree_->Rebuild();
  const std::vector<std::string> found = Top();
  EXPECT_NE(std::find(found.begin(), found.end(), "Customers (Entity)"), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), "Money (Domain)"), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), "CustomerOrders (Relationship)"), found.end());
  // "Orders" matches the mask too, but it is an entity without a shape on Sales. For entities the
  // search keeps to the active diagram, whereas the relationship above is found although the
  // diagram does not show it.
  EXPECT_EQ(std::find(found.begin(), found.end(), "Orders (Entity)"), found.end());
}

TEST_F(ToolWindowsTest, ASearchTextListsMatchesFlatWithTheirKinds) {
  struct TMask {
    const char* Text;
    const char* Mask;
  };
  // Blank text and the box's own placeholder mean no search. Otherwise outer blanks are cut and a
  // star is put at each end unless one is there, so "*Ord" becomes "*Ord*" without a doubled star.
  // A semicolon is kept as part of the mask.
  for (const TMask& c : {TMask{"", ""}, TMask{"<Search...>", ""}, TMask{"  Ord ", "*Ord*"}, TMask{"*Ord", "*Ord*"},
                         TMask{"a*", "*a*"}, TMask{"a;b", "*a;b*"}})
    EXPECT_EQ(SearchTextToMask(c.Text), c.Mask) << c.Text;

  struct TCase {
    const char* Search;
    std::vector<std::string> Listed;
  };
  // A column is found by its own name, not by the prefix it is shown with: Orders.CustomerID is
  // missing from the first list although "Orders." contains "Ord". "total" finds Total, so case
  // does not count. Customers is found by the label from SetUp, not by its name.
  const TCase cases[] = {
      {"Ord", {"Orders (Entity)", "Orders.OrderID (Attribute)", "lineItems.OrderID (Attribute)",
               "CustomerOrders (Relationship)", "OrderLines (Relationship)", "OrderNumbers (Sequence)",
               "OpenOrders (View)", "CloseOrder (Procedure)"}},
      {"LABEL:Core", {"Customers (Entity)"}},
      {"total", {"Orders.Total (Attribute)"}},
      {"nothing", {}},
  };
  for (const TCase& c : cases) {
    tree_->SetSearchMask(SearchTextToMask(c.Search));
    tree_->Rebuild();
    std::vector<std::string> listed = Top();
    std::vector<std::string> wanted = c.Listed;
    // Both lists are sorted because this test is about which objects are found; the order is the
    // next test's concern.
    std::sort(listed.begin(), listed.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(listed, wanted) << c.Search;
  }
}

TEST_F(ToolWindowsTest, ASearchListsObjectsFoundByTheirNameBeforeTheColumnsAndIndexesFound) {
  tree_->SetSearchMask(SearchTextToMask("Ord"));
  tree_->Rebuild();
  const std::vector<std::string> listed = Top();
  const auto isPart = [](const std::string& text) { return text.ends_with("(Attribute)"); };
  const auto firstPart = std::find_if(listed.begin(), listed.end(), isPart);
  // Without this check a list with no attribute in it would pass the next line, as both ends of
  // the search would be equal.
  ASSERT_NE(firstPart, listed.end());
  // From the first attribute on nothing but attributes may follow, so they form one unbroken tail
  // of the list.
  EXPECT_EQ(std::find_if_not(firstPart, listed.end(), isPart), listed.end()) << testing::PrintToString(listed);
  EXPECT_EQ(listed.front(), "Orders (Entity)");
}

TEST_F(ToolWindowsTest, TheSearchBoxRebuildsOnEachChangeAndSurvivesAnInvalidMask) {
  TFormNewObjectBrowser window;
  window.Tree->DataDictionary = model_.get();
  window.Tree->Diagrams = diagrams_.get();
  window.Tree->Rebuild();
  ShowActive(window);
  EXPECT_EQ(window.eObjectBrowserFilter->placeholderText(), "<Search...>");
  EXPECT_EQ(window.sbObjectBrowserSearchDelete->size(), QSize(21, 21));
  // The keys arrive one by one, so the tree is refreshed for "C", "Cu", "Cus" and "Cust". No
  // Rebuild is called here; the box has to do it.
  QTest::keyClicks(window.eObjectBrowserFilter, "Cust");
  EXPECT_EQ(window.Tree->SearchMask(), "*Cust*");
  // Customers, its key, the key it lends to Orders, and the relationship named after them.
  EXPECT_EQ(Texts(*window.Tree, window.Tree->Model().TopNodes()).size(), 4u);

  // The old text is cleared first so that the bracket stands alone. An opening bracket without its
  // end is no valid mask, and the user gets a message while the window stays usable.
  window.eObjectBrowserFilter->clear();
  QTest::keyClicks(window.eObjectBrowserFilter, "[");
  ASSERT_FALSE(prompter_.Log.empty());
  EXPECT_NE(prompter_.Log.back().find("invalid mask"), std::string::npos) << prompter_.Log.back();
  // The delete button has to clear the mask and also bring the roots back, which shows that the
  // tree recovers after the bad mask.
  QTest::mouseClick(window.sbObjectBrowserSearchDelete, Qt::LeftButton);
  EXPECT_EQ(window.Tree->SearchMask(), "");
  EXPECT_EQ(Texts(*window.Tree, window.Tree->Model().TopNodes()).front(), "Diagrams (3)");

  window.TabSetObjectBrowser->setCurrentIndex(1);
  EXPECT_TRUE(window.Tree->ActiveDiagramOnly());
  window.TabSetObjectBrowser->setCurrentIndex(0);
  window.Tree->expandAll();
  Screenshot(window);
}

TEST_F(ToolWindowsTest, DraggedNodesAndTheirDrops) {
  tree_->Rebuild();
  TVELTreeNode* diagrams = tree_->Root(TVELObjectBrowserTree::rDiagrams);
  struct TCase {
    const char* Name;
    TVELTreeNode* Node;
    bool Drags;
  };
  // Entities, views, diagrams and folders can be dragged; attributes, domains and roots cannot.
  // Diagrams and folders are there for rearranging the tree, as the drops below do.
  const TCase cases[] = {
      {"entity", Node(orders_), true},
      {"attribute", Node(orderID_), false},
      {"view under Views", tree_->FindObjectNode(model_->FindByTypeAndName(TVELObjectType::View, "OpenOrders")), true},
      {"domain", tree_->FindObjectNode(model_->FindByTypeAndName(TVELObjectType::Domain, "Money")), false},
      {"diagram", tree_->FindDiagramNode(other_), true},
      {"diagram in a folder", tree_->FindDiagramNode(sales_), true},
      {"folder", diagrams->Children[2].get(), true},
      {"root", diagrams, false},
  };
  for (const TCase& c : cases) EXPECT_EQ(tree_->CanDrag(c.Node), c.Drags) << c.Name;

  // A drop as the view receives it: the dragged diagram named by the drag's data.
  tree_->resize(300, 400);
  // The drop position is taken from the target's rectangle on screen. An item inside a collapsed
  // folder has no such rectangle, so the tree is expanded, and shown, before any drop.
  tree_->expandAll();
  ShowActive(*tree_);
  // Sends enter, move and drop in the order of a real drag. The mime data has to outlive the three
  // events, since they hold just a pointer to it; the unique_ptr keeps it until the lambda
  // returns.
  auto drop = [&](TVELDiagram* dragged, TVELTreeNode* target) {
    std::unique_ptr<QMimeData> data(NewObjectDragData("diagram", std::to_string(dragged->DiagramID)));
    const QPoint at = tree_->visualRect(tree_->Model().IndexOf(target)).center();
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree_->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree_->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent event(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree_->viewport(), &event);
  };
  // The move is accepted even over the main diagram. The refusal comes with the drop, as a
  // message, and Other stays outside any folder, for which FindFolderOf gives an empty name.
  drop(other_, tree_->FindDiagramNode(diagram_));
  ASSERT_FALSE(prompter_.Log.empty());
  EXPECT_NE(prompter_.Log.back().find("The position of the main diagram cannot be changed."), std::string::npos);
  EXPECT_EQ(diagrams_->FindFolderOf(other_->DiagramID), "");

  // Dropping on a diagram that lies in a folder takes the dragged one into that folder, directly
  // before the target, hence Other, then Sales.
  drop(other_, tree_->FindDiagramNode(sales_));
  EXPECT_EQ(diagrams_->FindFolderOf(other_->DiagramID), "Reports");
  // The root is looked up anew after the drop instead of going through the pointer taken before
  // it. Folders come after the diagrams, so the last child is Reports.
  TVELTreeNode* folder = tree_->Root(TVELObjectBrowserTree::rDiagrams)->Children.back().get();
  EXPECT_EQ(Children(folder), (std::vector<std::string>{"Other", "Sales"}));
}

TEST_F(ToolWindowsTest, ThePopupOffersWhatSuitsTheNode) {
  tree_->Rebuild();
  TVELTreeNode* diagrams = tree_->Root(TVELObjectBrowserTree::rDiagrams);
  TVELTreeNode* orders = Node(orders_);
  using TItems = std::vector<std::string>;
  struct TCase {
    const char* Name;
    TVELTreeNode* Node;
    TItems Items;
  };
  const TCase cases[] = {
      {"root Diagrams", diagrams, {"New...", "-2", "New diagram folder..."}},
      {"root Entities", tree_->Root(TVELObjectBrowserTree::rEntities), {"New..."}},
      {"main diagram", tree_->FindDiagramNode(diagram_), {"New...", "Properties...", "Delete"}},
      {"sub-diagram", tree_->FindDiagramNode(other_), {"New...", "Properties...", "Delete", "Add/remove objects..."}},
      {"diagram in a folder", tree_->FindDiagramNode(sales_), {"New...", "Properties...", "Delete"}},
      {"folder",
       diagrams->Children[2].get(),
       {"-2", "New diagram folder...", "Rename diagram folder...", "Delete diagram folder"}},
      {"entity",
       orders,
       {"New attribute...", "New index...", "New trigger...", "New...", "Properties...", "Delete", "-1",
        "Related objects", "In diagrams"}},
      {"caption under an entity", orders->Children[1].get(), {"New index..."}},
      {"attribute", Node(orderID_), {"New...", "Properties...", "Delete"}},
      {"nothing", nullptr, {}},
  };
  // The last case passes no node at all and expects an empty menu rather than a failure.
  for (const TCase& c : cases) EXPECT_EQ(TreePopupItems(*tree_, c.Node), c.Items) << c.Name;

  model_->DatabaseSettings->enabletriggers = false;
  // The nodes are built again, so Orders is looked up afresh below; the pointer kept in "orders"
  // must not be used after this point. With triggers disabled, just "New trigger..." drops out of
  // the entity's menu.
  tree_->Rebuild();
  EXPECT_EQ(TreePopupItems(*tree_, Node(orders_)),
            (TItems{"New attribute...", "New index...", "New...", "Properties...", "Delete", "-1", "Related objects",
                    "In diagrams"}));
}

// ---------------------------------------------------------------- package browser

TEST_F(ToolWindowsTest, PackagesKeepTheirListOrderAndOnlyPackagesDrag) {
  TVELPackages packages(model_.get());
  // Packages and items are both added against the alphabet, so any sorting by name in the tree
  // would show in the captions.
  for (const char* name : {"Zeta", "Alpha"}) {
    auto* package = packages.Packages.Add(std::make_unique<TVELPackage>(&packages));
    package->Name = name;
    package->AddItem()->Name = "z_item";
    package->AddItem()->Name = "a_item";
  }
  // Declared after the packages and so destroyed before them, which matters because its tree is
  // given a plain pointer to them.
  TFormNewPackageBrowser window;
  TVELPackageBrowserTree& tree = *window.Tree;
  tree.Rebuild();
  EXPECT_EQ(tree.Model().TopNodes().size(), 0u) << "nothing without packages bound";
  EXPECT_EQ(PackagePopupItems(nullptr), std::vector<std::string>{"New package..."});

  tree.Packages = &packages;
  tree.Rebuild();
  EXPECT_EQ(Texts(tree, tree.Model().TopNodes()), (std::vector<std::string>{"Zeta", "Alpha"}));
  TVELTreeNode* zeta = tree.Model().TopNodes()[0].get();
  EXPECT_EQ(Texts(tree, zeta->Children), (std::vector<std::string>{"z_item", "a_item"}));
  EXPECT_EQ(tree.DoGetImageIndex(zeta), kImagePackage);
  EXPECT_EQ(tree.DoGetImageIndex(zeta->Children[0].get()), kImagePackageItem);
  EXPECT_EQ(PackagePopupItems(zeta),
            (std::vector<std::string>{"Package properties...", "New package...", "Delete package"}));
  EXPECT_EQ(PackagePopupItems(zeta->Children[0].get()),
            (std::vector<std::string>{"Package item properties...", "New package item...", "Delete package item"}));
  EXPECT_EQ(tree.DraggablePackage(zeta), packages.GetPackage(0));
  // An item gives no package to drag, not even the one it belongs to.
  EXPECT_EQ(tree.DraggablePackage(zeta->Children[0].get()), nullptr);
  tree.expandAll();
  ShowActive(window);
  Screenshot(window);
}

// ---------------------------------------------------------------- pan and zoom

TEST(PanAndZoomMath, ASmallDiagramIsWidenedToTheVisibleAreaAndCentred) {
  struct TCase {
    const char* Name;
    TRect Shapes;
    int32_t Zoom;
    TOverviewExtent Extent;
  };
  // The visible area in diagram units is 800 x 600 divided by the zoom. For "far out" the shapes
  // are 200 wide, so (800 - 200) / 2 = 300 is added on each side: 700 to 1500. At zoom 200 the
  // area is 400 x 300, so 100 is added: 900 to 1300. Shapes larger than the area get no margin.
  const TCase cases[] = {
      // Centring would start before the origin: it starts at it (0 then becomes 1).
      {"near the origin", {100, 100, 300, 200}, 100, {1, 1, 800, 600}},
      {"far out", {1000, 1000, 1200, 1100}, 100, {700, 750, 1500, 1350}},
      {"at zoom 200", {1000, 1000, 1200, 1100}, 200, {900, 900, 1300, 1200}},
      {"larger than the view", {0, 0, 5000, 4000}, 100, {1, 1, 5000, 4000}},
      {"no shapes", {0, 0, 0, 0}, 100, {1, 1, 800, 600}},
  };
  for (const TCase& c : cases) EXPECT_EQ(OverviewExtent(c.Shapes, 800, 600, c.Zoom), c.Extent) << c.Name;

  // The smaller of the two ratios counts, here 317 / 1000. The next case would give 31.7 and is
  // held at the upper limit of 0.7; a box without height gives 0.
  EXPECT_DOUBLE_EQ(OverviewScale({0, 0, 1000, 1000}, 317, 342), 0.317);
  EXPECT_DOUBLE_EQ(OverviewScale({0, 0, 10, 10}, 317, 342), 0.7);
  EXPECT_DOUBLE_EQ(OverviewScale({0, 0, 100, 100}, 317, 0), 0.0);
  // 1000 x 500 units at 0.3 make 300 x 150 pixels. Across, (317 - 300) / 2 = 8.5 is rounded to 8;
  // down, the box starts at the given top, 34, and ends at 184.
  EXPECT_EQ(OverviewBox({0, 0, 1000, 500}, 0.3, 317, 34), (TRect{8, 34, 308, 184}));
  // Halves go to the even neighbour.
  EXPECT_EQ(OverviewBox({0, 0, 5, 15}, 0.5, 100, 34).Width(), 2);
  EXPECT_EQ(OverviewBox({0, 0, 5, 15}, 0.5, 100, 34).Height(), 8);
}

TEST(PanAndZoomMath, DraggingMovesTheViewByDistanceOverScaleAtAnyZoom) {
  const double s = 0.35;
  for (int32_t zoom : {100, 200}) {
    // Corners whose overview pixels are whole numbers: nothing is rounded on the way.
    const TPoint corner{200, 60};
    const TPoint scroll{MulDiv(corner.X, zoom, 100), MulDiv(corner.Y, zoom, 100)};
    const TOverviewExtent extent{1, 1, 2000, 2000};
    const TRect view = OverviewViewRect(extent, s, scroll, 800, 600, zoom);
    // At 200 % the frame covers half as many units.
    EXPECT_EQ(view.Width(), zoom == 100 ? 280 : 140);
    const TPoint press{view.Left + 10, view.Top + 10};
    ASSERT_TRUE(StrictlyInside(view, press.X, press.Y));
    // The grab offset remembers where in the frame the mouse took hold, so the frame keeps its
    // place under the pointer instead of jumping to it.
    const TPoint grab = OverviewGrabOffset(press, corner, s);
    const TPoint moved = OverviewDragScroll({press.X + 35, press.Y + 7}, grab, s, zoom);
    // 35 and 7 pixels over 0.35 are 100 and 20 units. The scroll position is in zoomed pixels, so
    // at 200 % the view goes from (400, 120) to (600, 160).
    EXPECT_EQ(moved, (TPoint{MulDiv(corner.X + 100, zoom, 100), MulDiv(corner.Y + 20, zoom, 100)})) << zoom;
    // On the frame itself it is no drag.
    EXPECT_FALSE(StrictlyInside(view, view.Left, press.Y));
    EXPECT_FALSE(StrictlyInside(view, press.X, view.Bottom));
  }
  // A point in the miniature is divided by the scale and shifted by the extent's corner: 35 / 0.35
  // + 10 = 110 and 70 / 0.35 + 20 = 220.
  EXPECT_EQ(OverviewCentrePoint(35, 70, s, {10, 20, 500, 500}), (TPoint{110, 220}));
}

TEST(PanAndZoomMath, ZoomStepsAndFitStayWithinTenToTwoHundred) {
  struct TStep {
    int32_t From;
    int32_t In;
    int32_t Out;
  };
  // Both steps work from the value cut down to tens. Going in, 105 gives 100 + 10 = 110; going
  // out, 100 - 10 = 90, and 195 gives 180. 195 going in ends at the limit of 200. Going out from
  // 15 or 10 would reach 0, so the zoom stays as it is.
  for (const TStep& c : {TStep{15, 20, 15}, TStep{195, 200, 180}, TStep{200, 200, 190}, TStep{10, 20, 10},
                         TStep{100, 110, 90}, TStep{105, 110, 90}, TStep{20, 30, 10}}) {
    EXPECT_EQ(ZoomInStep(c.From), c.In) << c.From;
    EXPECT_EQ(ZoomOutStep(c.From), c.Out) << c.From;
  }
  struct TFit {
    int32_t Width;
    int32_t Height;
    int32_t Zoom;
  };
  // The tighter direction decides: 800 x 1200 allows 100 across but 50 down, so 50. Results are
  // held between 10 and 200, as for 100000 x 10 and 1 x 1. If either size is 0 there is nothing to
  // fit and the last argument, 75, comes back.
  for (const TFit& c : {TFit{400, 300, 200}, TFit{800, 1200, 50}, TFit{8000, 6000, 10}, TFit{100000, 10, 10},
                        TFit{1, 1, 200}, TFit{0, 300, 75}, TFit{400, 0, 75}})
    EXPECT_EQ(FitZoom(800, 600, c.Width, c.Height, 75), c.Zoom) << c.Width << "x" << c.Height;
  // Nearest integer, a half to even: 800 * 100 / 640 = 125, 600 * 100 / 480 = 125; 100 * 100 / 800 = 12.5 -> 12.
  EXPECT_EQ(FitZoom(100, 600, 800, 10, 75), 12);
}

TEST_F(ToolWindowsTest, ThePanAndZoomWindowFollowsTheDiagramAndScrollsIt) {
  // A second shape far from Orders makes the diagram larger than the 400 x 300 view, so there is
  // something to scroll.
  Entity("Customers2", 900, 700);
  TDiagramView view;
  view.resize(400, 300);
  view.SetPanel(diagram_);
  ShowActive(view);
  TFormNewPanAndZoom window;
  window.GetDiagram = [this] { return static_cast<TDGPanel*>(diagram_); };
  window.resize(window.sizeHint());
  // Each repaint of the diagram refreshes the miniature, which is how the window follows
  // scrolling. The handler refers to a local window, and the diagram outlives it, so the handler
  // is taken off at the end of the test.
  diagram_->OnAfterPaint = [&window](TDGPanel*) { window.RefreshFromDiagram(); };
  ShowActive(window);
  diagram_->SetZoom(100);
  window.RefreshFromDiagram();
  EXPECT_EQ(window.tbZoom->value(), 100);
  EXPECT_LE(window.Scale(), 0.7);

  auto frameLeft = [&] {
    // The blue frame's left edge in the grabbed miniature, searched on the
    // frame's middle row from just before where it should be.
    const QImage image = window.PaintBox->grab().toImage();
    const TRect rect = window.ViewRect();
    const int y = std::clamp((rect.Top + rect.Bottom) / 2, 0, image.height() - 1);
    for (int x = std::max(0, rect.Left - 3); x < image.width(); ++x)
      if (image.pixelColor(x, y) == QColor(0, 0, 255)) return x;
    return -1;
  };
  // The 2-pixel pen straddles the frame's edge.
  view.SetScrollPosition({200, 0});
  // Scrolling reaches the window through the diagram's repaint, which needs the event loop to run
  // before the frame is read.
  QTest::qWait(50);
  const int before = window.ViewRect().Left;
  EXPECT_NEAR(frameLeft(), before, 1);
  view.SetScrollPosition({400, 0});
  QTest::qWait(50);
  EXPECT_GT(window.ViewRect().Left, before);
  EXPECT_NEAR(frameLeft(), window.ViewRect().Left, 1);
  Screenshot(window);

  // A press on the frame's edge centres; a drag inside moves the view by distance / scale.
  const TRect rect = window.ViewRect();
  // Five pixels in from the corner is inside the frame, so this press starts a drag.
  window.BoxMouseDown(rect.Left + 5, rect.Top + 5);
  ASSERT_TRUE(window.DraggingView());
  const TPoint start = view.GetScrollPosition();
  window.BoxMouseMove(rect.Left + 5 - 20, rect.Top + 5);
  window.BoxMouseUp();
  EXPECT_FALSE(window.DraggingView());
  // The zoom is 100, so 20 pixels to the left lower the scroll position by 20 divided by the
  // scale, with 2 left for rounding.
  EXPECT_NEAR(start.X - view.GetScrollPosition().X, 20 / window.Scale(), 2);

  // Without a diagram the slider changes nothing.
  int refreshed = 0;
  window.OnZoomChanged = [&] { ++refreshed; };
  window.GetDiagram = [] { return static_cast<TDGPanel*>(nullptr); };
  window.tbZoom->setValue(150);
  EXPECT_EQ(refreshed, 0);
  EXPECT_EQ(diagram_->Zoom, 100);
  diagram_->OnAfterPaint = nullptr;
}

// ---------------------------------------------------------------- to-do list

TEST_F(ToolWindowsTest, ToDoItemsAreCollectedAndSavedInModelOrder) {
  orders_->ToDo = "check";
  orderID_->ToDo = "a\r\nb";
  // Blanks alone do not count as a to-do text, so Customers gets no item and uses up no number:
  // the three others are numbered 1 to 3 without a gap.
  customers_->ToDo = "   ";
  lineItems_->ToDo = "later";
  const std::vector<TVELToDoItem> items = CollectToDoItems(*model_);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ((std::vector<int>{items[0].ID, items[1].ID, items[2].ID}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(items[1].ObjectText, "Orders.OrderID [Attribute]");
  EXPECT_EQ(items[2].ObjectText, "lineItems [Entity]");
  // The line break inside the text becomes one blank, which keeps each item on its own line. The
  // delimiter goes between name, kind and text and may be longer than one character, as the next
  // check shows.
  EXPECT_EQ(ToDoFileText(*model_, "|"), "Orders|Entity|check\r\nOrders.OrderID|Attribute|a b\r\nlineItems|Entity|later\r\n");
  EXPECT_EQ(ToDoFileText(*model_, "<->"),
            "Orders<->Entity<->check\r\nOrders.OrderID<->Attribute<->a b\r\nlineItems<->Entity<->later\r\n");
}

TEST_F(ToolWindowsTest, TheToDoListEditsDeletesAndSaves) {
  orders_->ToDo = "check";
  orderID_->ToDo = "a\r\nb";
  lineItems_->ToDo = "later";
  std::string answer;
  // The callback stands in for the edit box. It reads "answer" by reference, so setting that
  // variable before a click decides what the edit returns.
  auto form = std::make_unique<TFormToDoList>(main_.get(), *model_, [&](const std::string&) { return answer; });
  EXPECT_EQ(form->windowTitle(), "To Do list");
  EXPECT_EQ(form->Grid->Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "To Do");
  EXPECT_EQ(form->Grid->Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Object");
  ShowActive(*form);
  ASSERT_EQ(form->Grid->NodeCount(), 3);
  Screenshot(*form);

  // Edited to blanks: the row goes, the blanks stay in the object.
  form->Grid->FocusNode(form->Grid->Node(2));
  answer = "  ";
  QTest::mouseClick(form->bEdit, Qt::LeftButton);
  EXPECT_EQ(form->Grid->NodeCount(), 2);
  EXPECT_EQ(lineItems_->ToDo, "  ");
  // Edited to a text: the row shows it.
  form->Grid->FocusNode(form->Grid->Node(0));
  answer = "check again";
  QTest::mouseClick(form->bEdit, Qt::LeftButton);
  EXPECT_EQ(form->Grid->GetFocusedValue("TODO"), "check again");
  EXPECT_EQ(orders_->ToDo, "check again");

  // Delete asks nothing.
  form->Grid->FocusNode(form->Grid->Node(0));
  QTest::mouseClick(form->bDelete, Qt::LeftButton);
  EXPECT_TRUE(prompter_.Log.empty());
  EXPECT_EQ(orders_->ToDo, "");
  // The blanked lineItems row went earlier and Orders goes now, which leaves Orders.OrderID. The
  // saved files below therefore hold a single line.
  EXPECT_EQ(form->Grid->NodeCount(), 1);

  // Saving: the delimiter box, then the file dialog.
  const fs::path file = fs::path(dir_) / "todo.txt";
  struct TCase {
    const char* Name;
    bool Accept;
    const char* Delimiter;
    const char* Saved;  // none: nothing written
  };
  // Cancelling the delimiter box does not cancel the saving: the typed text is dropped and the
  // offered "|" is used. An accepted empty box does stop it, with a message and no file.
  const TCase cases[] = {
      {"given", true, "<->", "Orders.OrderID<->Attribute<->a b\r\n"},
      {"cancelled box keeps the offer", false, "ignored", "Orders.OrderID|Attribute|a b\r\n"},
      {"empty", true, "", nullptr},
  };
  for (const TCase& c : cases) {
    // The file and the log are cleared for each case, so that what an earlier case left behind
    // cannot satisfy the checks.
    fs::remove(file);
    prompter_.Log.clear();
    std::string offered;
    // One handler serves both dialogs and tells them apart by type. Any other dialog is rejected,
    // so that it cannot hold up the test.
    OnModal([&](QDialog& dialog) {
      if (auto* box = dynamic_cast<TFormInputDialog*>(&dialog)) {
        offered = box->eAnswer->text().toStdString();
        EXPECT_EQ(box->windowTitle(), "Save to file...");
        box->eAnswer->setText(c.Delimiter);
        if (c.Accept) box->done(mrOK);
        else box->reject();
      } else if (auto* files = dynamic_cast<QFileDialog*>(&dialog)) {
        files->setDirectory(QString::fromStdString(file.parent_path().string()));
        // "fileNameEdit" is the name of the input field inside Qt's own file dialog, so this works
        // with that dialog and not with a native one.
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(file.filename().string()));
        dialog.accept();
      } else {
        dialog.reject();
      }
    });
    QTest::mouseClick(form->bSaveToFile, Qt::LeftButton);
    // The box offers "|" each time, also after "<->" was used, so the last delimiter is not
    // remembered.
    EXPECT_EQ(offered, "|") << c.Name;
    if (c.Saved != nullptr) {
      EXPECT_EQ(ReadFileBytes(file), c.Saved) << c.Name;
    } else {
      EXPECT_FALSE(fs::exists(file)) << c.Name;
      ASSERT_FALSE(prompter_.Log.empty()) << c.Name;
      EXPECT_NE(prompter_.Log.back().find("Delimiter required."), std::string::npos) << c.Name;
    }
  }
  form.reset();
  EXPECT_FALSE(ReadRegistryString(std::string(kAppRegistryKey) + "\\grids\\todolist", "TODO_width", "").empty());
}
