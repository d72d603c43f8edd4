// Drops from the object and package browsers on the diagram page: what each
// kind of drag does on empty space and on an entity, the refusals, the point
// taken with the scroll position and without the zoom, and the one undo
// step each change leaves.
#include <QApplication>
#include <QDropEvent>
#include <QScrollBar>

#include "ui/main/zObjectBrowser.h"
#include "zDiagramCommandsFixture.h"

namespace {

class DiagramDropTest : public DiagramCommandsFixture {
protected:
  void SetUp() override {
    DiagramCommandsFixture::SetUp();
    Customer = AddEntity("Customer", 40, 40);
    Orders = AddEntity("Orders", 400, 40);
    Audit = AddPackage("Audit", {"created_at", "created_by"});
    window_->BindBrowsers();
    Seen.clear();
  }

  // A drop event at the point (client pixels of the current page), carrying
  // what the browsers' drags carry.
  bool Drop(const std::string& kind, const std::string& identifier, QPoint at) {
    TDiagramView* view = window_->CurrentDiagramView();
    EXPECT_NE(view, nullptr);
    if (view == nullptr) return false;
    std::unique_ptr<QMimeData> data(NewObjectDragData(kind, identifier));
    // The application hands moves and the drop only to the widget that took the enter.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent over(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &over);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    return over.isAccepted();
  }
  // An entity as the object browser's drag of its node carries it.
  bool DropEntity(TVELEntity* entity, QPoint at) {
    TVELObjectBrowserTree& tree = window_->ObjectTree();
    const auto [kind, identifier] = tree.DragIdentity(tree.FindObjectNode(entity));
    EXPECT_EQ(kind, "entity");
    return Drop(kind, identifier, at);
  }
  // The point inside a control's box on the current page.
  QPoint Inside(TVELEntity* entity) const {
    const TDGControl* box = dynamic_cast<TDGControl*>(Active()->GetActiveDiagram()->ShapeOf(entity));
    return {box->Left + 5, box->Top + 5};
  }
  std::string NewestAction() const {
    return window_->UndoList().Count() > 0 ? window_->UndoList().GetAction(0)->Description : std::string();
  }

  TVELEntity* Customer = nullptr;
  TVELEntity* Orders = nullptr;
  TVELPackage* Audit = nullptr;
};

TEST_F(DiagramDropTest, APackageOnEmptySpaceMakesAnEntityOfCopiedAttributesInOneStep) {
  const std::string before = ProjectText();
  const int entities = Active()->DataDictionary.Count();
  EXPECT_TRUE(Drop("package", "Audit", {200, 300}));

  ASSERT_EQ(Active()->DataDictionary.Count(), entities + 1);
  TVELEntity* made = nullptr;
  for (TVELNamedObject* object : Active()->DataDictionary.Items())
    if (auto* entity = dynamic_cast<TVELEntity*>(object); entity != nullptr && entity != Customer && entity != Orders)
      made = entity;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(AttributeNames(*made), (std::vector<std::string>{"created_at", "created_by"}));
  EXPECT_EQ(PackageLinks(*made), (std::vector<std::string>{"", ""}));
  auto* box = dynamic_cast<TDGControl*>(Active()->GetActiveDiagram()->ShapeOf(made));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(NewestAction(), "Add entity to diagram: " + made->GetName());
  EXPECT_TRUE(Seen.empty());

  Undo();
  EXPECT_EQ(ProjectText(), before);
}

TEST_F(DiagramDropTest, APackageOnAnEntityIsInheritedOrCopiedAsAnswered) {
  struct Case {
    const char* Answer;
    std::vector<std::string> Links;
    bool Changed;
  };
  const Case cases[] = {
      {"Inherit", {"Audit", "Audit"}, true},
      {"C&opy", {"", ""}, true},
      {"Cancel", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Answer);
    const std::string before = ProjectText();
    const int actions = window_->UndoList().Count();
    BoxAnswer = c.Answer;
    Seen.clear();
    Drop("package", "Audit", Inside(Customer));
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0], "You're about to add attribute package \"Audit\" to entity \"Customer\". Inherit or copy the "
                       "attributes?");
    EXPECT_EQ(PackageLinks(*Customer), c.Links);
    EXPECT_EQ(window_->UndoList().Count(), actions + (c.Changed ? 1 : 0));
    if (!c.Changed) continue;
    EXPECT_EQ(NewestAction(), "apply attribute package");
    Undo();
    EXPECT_EQ(ProjectText(), before);
    Customer = Entity("Customer");
  }
}

TEST_F(DiagramDropTest, APackageInheritedOnceIsRefusedTheSecondTime) {
  BoxAnswer = "Inherit";
  Drop("package", "Audit", Inside(Customer));
  ASSERT_EQ(PackageLinks(*Customer).size(), 2u);
  const std::string after = ProjectText();
  const int actions = window_->UndoList().Count();
  Seen.clear();
  Drop("package", "Audit", Inside(Customer));
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[1], "Attribute package \"Audit\" already used in this entity.");
  EXPECT_EQ(ProjectText(), after);
  EXPECT_EQ(window_->UndoList().Count(), actions);
  EXPECT_FALSE(window_->UndoList().Recording);
}

TEST_F(DiagramDropTest, APackageOnATextAreaMakesANewEntityAsOnEmptySpace) {
  auto* area = Active()->AddObjectToDiagram(TVELObjectType::TextArea, Active()->GetActiveDiagram(), 200, 300, -1, -1);
  ASSERT_NE(area, nullptr);
  const int entities = Active()->DataDictionary.Count();
  Drop("package", "Audit", {210, 310});
  EXPECT_EQ(Active()->DataDictionary.Count(), entities + 1);
  EXPECT_EQ(NewestAction().rfind("Add entity to diagram: ", 0), 0u);
}

TEST_F(DiagramDropTest, EntityDropsThatAreRefusedChangeNothing) {
  TVELDiagram* sales = AddSubDiagram("Sales");
  ASSERT_NE(sales, Active()->Diagrams.GetMainDiagram());
  window_->AddEntityToDiagram(Orders, sales, 300, 40);
  ASSERT_TRUE(sales->ContainsObjectID(Orders->ID));
  const std::string before = ProjectText();
  const int actions = window_->UndoList().Count();

  Seen.clear();
  DropEntity(Customer, Inside(Orders));
  DropEntity(Orders, {40, 400});
  EXPECT_EQ(Seen, (std::vector<std::string>{"Unable to drag entity \"Customer\" into entity \"Orders\"",
                                            "Entity \"Orders\" already on this diagram"}));
  // A view is taken over the page, and its drop does nothing.
  EXPECT_TRUE(Drop("view", "999", {40, 400}));
  EXPECT_FALSE(Drop("diagram", "1", {40, 400}));
  EXPECT_EQ(ProjectText(), before);
  EXPECT_EQ(window_->UndoList().Count(), actions);
}

TEST_F(DiagramDropTest, AnEntityDropsAtTheUnzoomedScrolledPointInOneStep) {
  TVELDiagram* sales = AddSubDiagram("Sales");
  sales->SetZoom(50);
  TDiagramView* view = window_->CurrentDiagramView();
  ASSERT_EQ(view->Panel(), sales);
  view->horizontalScrollBar()->setValue(24);
  view->verticalScrollBar()->setValue(16);
  const int32_t dx = sales->PaintOffsetX;
  const int32_t dy = sales->PaintOffsetY;
  ASSERT_GT(dx, 0);
  ASSERT_GT(dy, 0);
  const std::string before = ProjectText();

  EXPECT_TRUE(DropEntity(Customer, {40, 56}));
  auto* box = dynamic_cast<TDGControl*>(sales->ShapeOf(Customer));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Left, (40 + dx) * 2);
  EXPECT_EQ(box->Top, (56 + dy) * 2);
  EXPECT_EQ(NewestAction(), "add object to diagram");
  Screenshot(*window_, "_entity_dropped_at_zoom_50");
  // The main diagram's shape is the one the copy came from; it stays.
  EXPECT_NE(Active()->Diagrams.GetMainDiagram()->ShapeOf(Customer), nullptr);

  Undo();
  EXPECT_FALSE(sales->ContainsObjectID(Customer->ID));
  EXPECT_EQ(ProjectText(), before);
}

}  // namespace
