// The undo list: its actions, what each record keeps, and how an undo puts
// model objects, diagrams and shapes back as they were.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zView.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zProjectCommandTest.h"
#include "zTestHelpers.h"

namespace {

using TUndoPoints = std::vector<std::pair<int32_t, int32_t>>;

TUndoPoints UndoPointsOf(const TDGConnector& connector) {
  TUndoPoints points;
  for (const auto& point : connector.Points) points.emplace_back(point->X, point->Y);
  return points;
}

class UndoTest : public TProjectCommandTest {
protected:
  TVELEntity* AddEntity(TVELDiagram* diagram, const std::string& name, int32_t left, int32_t top) {
    auto* entity =
        static_cast<TVELEntity*>(project_->AddObjectToDiagram(TVELObjectType::Entity, diagram, left, top, -1, -1));
    entity->SetName(name);
    return entity;
  }

  // The relationship from parent to child, with foreign-key attributes for the parent's key.
  TVELRelationship* Relate(TVELEntity* parent, TVELEntity* child) {
    auto* relationship = static_cast<TVELRelationship*>(
        project_->AddObjectToDiagram(TVELObjectType::Relationship, main_, 0, 0, parent->ID, child->ID));
    relationship->CreateMissingFKAttributes();
    return relationship;
  }

  static TDGControl* BoxOf(const TVELNamedObject* object, const TVELDiagram* diagram) {
    return dynamic_cast<TDGControl*>(diagram->ShapeOf(object));
  }
  static TDGConnector* LineOf(const TVELNamedObject* object, const TVELDiagram* diagram) {
    return dynamic_cast<TDGConnector*>(diagram->ShapeOf(object));
  }

  void Undo() { UndoLastActionQuietly(undo_, *project_); }
};

}  // namespace

// ---------------------------------------------------------------- actions

TEST_F(UndoTest, KeepsTheThirtyNewestActionsAndUndoesThemNewestFirst) {
  std::vector<std::string> menu;
  undo_.OnChange = [&](TVELUndoList* list) {
    menu.push_back(list->Count() > 0 ? "Undo " + list->GetAction(0)->Description : "Undo");
  };
  int undone = 0;
  undo_.OnUndo = [&](TVELUndoList*) { ++undone; };
  AddEntity(main_, "CUSTOMER", 40, 50);
  const std::string model = model_.SaveToXML();

  for (int i = 1; i <= 31; ++i) {
    undo_.BeginAction();
    undo_.EndAction("action " + std::to_string(i), true);
  }
  ASSERT_EQ(undo_.Count(), 30);
  EXPECT_EQ(menu.size(), 31u);
  EXPECT_EQ(menu.back(), "Undo action 31");
  EXPECT_EQ(undo_.GetAction(29)->Description, "action 2");
  EXPECT_EQ(ErrorOf([&] { undo_.GetAction(30); }), EVELListIndexError(30).what());

  std::vector<std::string> order;
  while (undo_.Count() > 0) {
    order.push_back(undo_.GetAction(0)->Description);
    Undo();
  }
  std::vector<std::string> expected;
  for (int i = 31; i >= 2; --i) expected.push_back("action " + std::to_string(i));
  EXPECT_EQ(order, expected);
  EXPECT_EQ(undone, 30);
  // Actions that recorded nothing undo to nothing.
  EXPECT_EQ(model_.SaveToXML(), model);
  Undo();
  EXPECT_EQ(undone, 30);
}

TEST_F(UndoTest, ActionsAreClosedDroppedAndWithdrawnWithoutStrayEvents) {
  int changes = 0;
  undo_.OnChange = [&](TVELUndoList*) { ++changes; };
  undo_.BeginAction();
  undo_.EndAction("kept", true);
  undo_.BeginAction();
  undo_.EndAction("dropped", false);
  undo_.BeginAction();
  undo_.CancelAction();
  EXPECT_FALSE(undo_.Recording);
  // Idle: closing and cancelling change nothing.
  undo_.EndAction("late", true);
  undo_.CancelAction();
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "kept");
  EXPECT_EQ(changes, 1);

  // A second action opened over an open one; the one below keeps no description.
  TVELUndoAction* outer = undo_.BeginAction();
  undo_.BeginAction();
  undo_.EndAction("inner", true);
  ASSERT_EQ(undo_.Count(), 3);
  EXPECT_EQ(undo_.GetAction(0)->Description, "inner");
  EXPECT_EQ(undo_.GetAction(1), outer);
  EXPECT_EQ(outer->Description, "");

  TVELUndoAction stray;
  undo_.DeleteAction(&stray);
  EXPECT_EQ(undo_.Count(), 3);
  undo_.DeleteAction(outer);
  ASSERT_EQ(undo_.Count(), 2);
  EXPECT_EQ(undo_.GetAction(1)->Description, "kept");
  EXPECT_EQ(changes, 2);
}

TEST_F(UndoTest, RecordsOnlyWhileAnActionIsOpenAndOnlyWhatTheyKnow) {
  TVELEntity* entity = AddEntity(main_, "CUSTOMER", 40, 50);
  TVELAttribute* attribute = Attr(entity, "ID");
  undo_.RecordDeleted(entity);
  undo_.BeginAction();
  undo_.EndAction("idle", true);
  undo_.RecordDeleted(entity);
  undo_.RecordMoved(&main_->Selection());
  EXPECT_TRUE(undo_.GetAction(0)->ModelRecords.empty());
  EXPECT_TRUE(undo_.GetAction(0)->DiagramRecords.empty());

  undo_.BeginAction();
  undo_.RecordDeleted(static_cast<TVELObject*>(nullptr));
  undo_.RecordDeleted(static_cast<TDGObject*>(nullptr));
  undo_.RecordModified(attribute);  // a child, not the model's own
  undo_.RecordSchemaChange(attribute, "dbo");
  undo_.RecordAttributeColors(LineOf(entity, main_));
  undo_.RecordConnector(BoxOf(entity, main_));
  EXPECT_TRUE(undo_.GetAction(0)->ModelRecords.empty());
  EXPECT_TRUE(undo_.GetAction(0)->DiagramRecords.empty());

  // A rename is kept for any database object; a model object's text is its element.
  undo_.RecordRenamed(attribute);
  undo_.RecordModified(entity, "given");
  undo_.RecordDeleted(entity);
  const auto& records = undo_.GetAction(0)->ModelRecords;
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]->Kind, TVELUndoKind::Renamed);
  EXPECT_EQ(records[0]->ObjectType, TVELObjectType::Attribute);
  EXPECT_EQ(records[0]->Text, "ID");
  EXPECT_EQ(records[1]->Text, "given");
  EXPECT_EQ(records[2]->Text, entity->ToXML(""));
  EXPECT_EQ(records[2]->ObjectType, TVELObjectType::Entity);
  EXPECT_EQ(records[2]->ObjectID, entity->ID);
  undo_.CancelAction();
}

// ---------------------------------------------------------------- model objects

TEST_F(UndoTest, UndoingAnAddRemovesTheEntityWithItsShape) {
  const int32_t lastIDBefore = model_.LastID;
  undo_.BeginAction();
  TVELEntity* entity = AddEntity(main_, "CUSTOMER", 40, 50);
  undo_.RecordCreated(entity);
  undo_.RecordCreated(main_->ShapeOf(entity));
  undo_.EndAction("add entity", true);
  ASSERT_EQ(model_.LastID, lastIDBefore + 1);

  Undo();
  EXPECT_EQ(model_.Count(), 0);
  EXPECT_EQ(main_->ControlCount(), 0);
  EXPECT_EQ(model_.LastID, lastIDBefore + 1);
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(UndoTest, RecordsOfWhatACascadeTookAlongAreSkipped) {
  TVELEntity* customer = AddEntity(main_, "CUSTOMER", 40, 50);
  Attr(customer, "ID")->SetPrimaryKey(true);
  undo_.BeginAction();
  TVELEntity* orders = AddEntity(main_, "ORDERS", 400, 60);
  TVELRelationship* placed = Relate(customer, orders);
  for (TVELNamedObject* object : std::vector<TVELNamedObject*>{orders, placed}) {
    undo_.RecordCreated(object);
    undo_.RecordCreated(main_->ShapeOf(object));
  }
  undo_.EndAction("add objects", true);
  // Deleting the entity takes its relationship and both shapes along first.
  Undo();
  EXPECT_EQ(IDs(model_), std::vector<int32_t>{customer->ID});
  EXPECT_EQ(main_->ControlCount(), 1);
  EXPECT_EQ(main_->ConnectorCount(), 0);
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(UndoTest, UndoingADeleteBringsBackEntityRelationshipAndShapesOnEveryDiagram) {
  TVELDiagram* sales = project_->Diagrams.AddDiagram();
  sales->SetName("Sales");
  TVELEntity* customer = AddEntity(main_, "CUSTOMER", 40, 50);
  Attr(customer, "ID")->SetPrimaryKey(true);
  Attr(customer, "NAME");
  customer->Comment = "who buys";
  TVELEntity* orders = AddEntity(main_, "ORDERS", 400, 60);
  Attr(orders, "QTY");
  TVELRelationship* placed = Relate(customer, orders);
  ASSERT_EQ(orders->Attributes.Count(), 2);
  project_->Diagrams.CreateShapeIfMissing(customer, sales);
  BoxOf(customer, sales)->SetBounds(200, 220, 150, 80);
  project_->Diagrams.CreateShapeIfMissing(orders, sales);
  project_->Diagrams.CreateShapeIfMissing(placed, sales);
  project_->RefreshAllDiagrams();
  // What the project would give a new entity: the undo must not apply it.
  project_->Settings.NameTemplates.SetValue("PKCONNAMETEMPLATE", "PK_NEW");
  const std::string customerText = customer->ToXML("");
  const std::string placedText = placed->ToXML("");
  const std::string ordersText = orders->ToXML("");
  const std::string mainBox = BoxOf(customer, main_)->GetText();
  const std::string salesBox = BoxOf(customer, sales)->GetText();
  const int32_t customerID = customer->ID;
  const int32_t placedID = placed->ID;

  undo_.BeginAction();
  for (TVELNamedObject* object : std::vector<TVELNamedObject*>{customer, placed})
    for (TDGObject* shape : object->DiagramShapes) undo_.RecordDeleted(shape);
  undo_.RecordDeleted(placed);
  undo_.RecordModified(orders);
  undo_.RecordDeleted(customer);
  model_.DeleteObject(customer);
  undo_.EndAction("delete objects", true);
  ASSERT_EQ(model_.FindByID(placedID), nullptr);
  ASSERT_EQ(sales->ControlCount(), 1);

  const int32_t lastID = model_.LastID;
  int added = 0;
  project_->OnObjectAdded = [&](TVELNamedObject*) { ++added; };
  Undo();
  EXPECT_EQ(added, 0);
  auto* back = dynamic_cast<TVELEntity*>(model_.FindByID(customerID));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ToXML(""), customerText);
  auto* relationship = dynamic_cast<TVELRelationship*>(model_.FindByID(placedID));
  ASSERT_NE(relationship, nullptr);
  EXPECT_EQ(relationship->ToXML(""), placedText);
  EXPECT_EQ(relationship->GetParentEntity(), back);
  EXPECT_EQ(orders->ToXML(""), ordersText);
  EXPECT_EQ(model_.LastID, lastID);

  ASSERT_EQ(back->DiagramShapes.size(), 2u);
  EXPECT_EQ(back->DiagramShapes.front()->Panel, main_);
  EXPECT_EQ(BoxOf(back, main_)->GetText(), mainBox);
  EXPECT_EQ(BoxOf(back, sales)->GetText(), salesBox);
  for (TVELDiagram* diagram : {main_, sales}) {
    TDGConnector* line = LineOf(relationship, diagram);
    ASSERT_NE(line, nullptr) << diagram->Name;
    EXPECT_EQ(line->FromControl, BoxOf(back, diagram));
    EXPECT_EQ(line->ToControl, BoxOf(orders, diagram));
  }
}

TEST_F(UndoTest, AnEntityModifiedTwiceKeepsItsFirstStateAShapeTheOlderOfTwoRecords) {
  TVELEntity* entity = AddEntity(main_, "CUSTOMER", 40, 50);
  Attr(entity, "ID");
  TDGControl* box = BoxOf(entity, main_);
  const std::string entityBefore = entity->ToXML("");
  const std::string boxBefore = box->GetText();

  undo_.BeginAction();
  undo_.RecordModified(entity);
  entity->SetName("CLIENT");
  Attr(entity, "NAME");
  undo_.RecordModified(entity);
  entity->Comment = "second change";
  undo_.RecordModified(box);
  box->SetBounds(120, 130, box->Width, box->Height);
  undo_.RecordModified(box);
  box->SetBounds(220, 230, box->Width, box->Height);
  undo_.EndAction("edit entity", true);
  EXPECT_EQ(undo_.GetAction(0)->ModelRecords.size(), 1u);
  EXPECT_EQ(undo_.GetAction(0)->DiagramRecords.size(), 2u);

  Undo();
  EXPECT_EQ(entity->ToXML(""), entityBefore);
  EXPECT_EQ(box->GetText(), boxBefore);
}

TEST_F(UndoTest, UndoingARelationshipKeepsTheChildsForeignKeyAndThePreference) {
  TVELEntity* customer = AddEntity(main_, "CUSTOMER", 40, 50);
  Attr(customer, "ID")->SetPrimaryKey(true);
  TVELEntity* orders = AddEntity(main_, "ORDERS", 400, 60);
  Attr(orders, "QTY");
  AppContext().Relationships.FKPropagateOnDelete = true;
  model_.RelationshipPolicy = TVELRelationshipSettings{};

  undo_.BeginAction();
  TVELRelationship* placed = Relate(customer, orders);
  undo_.RecordCreated(placed);
  undo_.EndAction("add relationship", true);
  ASSERT_EQ(Names(orders->Attributes), (std::vector<std::string>{"QTY", "ID"}));
  Undo();
  TVELObjectRefs relationships;
  model_.GetRelationships(relationships);
  EXPECT_EQ(relationships.Count(), 0);
  EXPECT_EQ(Names(orders->Attributes), (std::vector<std::string>{"QTY", "ID"}));
  EXPECT_TRUE(AppContext().Relationships.FKPropagateOnDelete);
  EXPECT_TRUE(model_.RelationshipPolicy->FKPropagateOnDelete);

  // A delete that raises gives the preference back all the same.
  undo_.BeginAction();
  undo_.RecordCreated(Relate(customer, orders));
  undo_.EndAction("add relationship", true);
  // Raised once the relationship and its shapes are gone, when the project tells of it.
  project_->OnObjectDeleted = [](TVELNamedObject* object, TDGObject*) {
    if (object != nullptr) throw EVELError("refused");
  };
  EXPECT_EQ(ErrorOf([&] { Undo(); }), "refused");
  project_->OnObjectDeleted = nullptr;
  EXPECT_TRUE(AppContext().Relationships.FKPropagateOnDelete);
  EXPECT_TRUE(model_.RelationshipPolicy->FKPropagateOnDelete);
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(UndoTest, RenamesComeBackAsNamesOrNameTemplates) {
  TVELEntity* customer = AddEntity(main_, "CUSTOMER", 40, 50);
  TVELAttribute* id = Attr(customer, "ID");
  id->SetPrimaryKey(true);
  id->SetNotNull(true);
  TVELEntity* orders = AddEntity(main_, "ORDERS", 400, 60);
  TVELRelationship* placed = Relate(customer, orders);
  TVELConstraint* check = customer->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
  // Column constraints of other kinds than check, not null and default name nothing to restore.
  TVELConstraint unique(id);
  unique.Kind = TVELConstraintKind::Unique;
  unique.Level = TVELConstraintLevel::ColumnConstraint;

  struct TRenameCase {
    const char* what;
    TVELNamedObject* object;
    std::string oldName;
  };
  const std::vector<TRenameCase> cases = {
      {"column not null", id->NotNullConstraint.get(), "NN_OLD"},
      {"column default", id->DefaultConstraint.get(), "DF_OLD"},
      {"table check", check, "CK_OLD"},
      {"primary key", customer->PKConstraint.get(), "PK_OLD"},
      {"foreign key", placed->FKConstraint.get(), "FK_OLD"},
      {"relationship", placed, "R_OLD"},
      {"entity", customer, "CUSTOMER"},
  };
  for (const TRenameCase& c : cases)
    if (c.object != customer) c.object->SetNameTemplate(c.oldName);

  undo_.BeginAction();
  for (const TRenameCase& c : cases) undo_.RecordRenamed(c.object);
  undo_.RecordRenamed(&unique, "UQ_OLD");
  for (const TRenameCase& c : cases) {
    if (c.object == customer) c.object->SetName("CLIENT");
    else c.object->SetNameTemplate("CHANGED");
  }
  undo_.EndAction("rename", true);
  const auto& records = undo_.GetAction(0)->ModelRecords;
  EXPECT_EQ(records[0]->AttributeID, id->ID);
  EXPECT_EQ(records[0]->OwnerID, customer->ID);
  EXPECT_EQ(records[0]->ConstraintKind, 5);
  EXPECT_EQ(records[0]->ConstraintLevel, 1);
  EXPECT_EQ(records[4]->OwnerID, placed->ID);

  Undo();
  for (const TRenameCase& c : cases) {
    if (c.object == customer) EXPECT_EQ(customer->GetName(), "CUSTOMER");
    else EXPECT_EQ(c.object->NameTemplate, c.oldName) << c.what;
  }
  EXPECT_NE(id->CheckConstraint->NameTemplate, "UQ_OLD");
  EXPECT_EQ(id->DefaultConstraint->NameTemplate, "DF_OLD");
}

TEST_F(UndoTest, RulesAreUndoneLikeViews) {
  for (TVELObjectType type : {TVELObjectType::View, TVELObjectType::Rule}) {
    SCOPED_TRACE(ObjectTypeDisplayName(type));
    undo_.BeginAction();
    auto* object = static_cast<TVELCodeObject*>(model_.AddObject(type, true));
    undo_.RecordCreated(object);
    undo_.EndAction("add", true);
    Undo();
    EXPECT_EQ(model_.Count(), 0);

    object = static_cast<TVELCodeObject*>(model_.AddObject(type, true));
    object->Code = "first";
    const int32_t id = object->ID;
    const std::string text = object->ToXML("");
    const std::string name = object->GetName();

    undo_.BeginAction();
    undo_.RecordModified(object);
    object->Code = "second";
    undo_.RecordRenamed(object);
    object->SetName("renamed");
    undo_.EndAction("edit", true);
    Undo();
    EXPECT_EQ(object->ToXML(""), text);

    undo_.BeginAction();
    undo_.RecordDeleted(object);
    model_.DeleteObject(object);
    undo_.EndAction("delete", true);
    Undo();
    TVELNamedObject* back = model_.FindByID(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ToXML(""), text);
    EXPECT_EQ(back->GetName(), name);
    model_.DeleteObject(back);
  }
}

TEST_F(UndoTest, ASchemaComesBackWithoutChangeEvents) {
  TVELEntity* customer = AddEntity(main_, "CUSTOMER", 40, 50);
  customer->Schema = "sales";
  undo_.BeginAction();
  undo_.RecordSchemaChange(customer, "sales");
  customer->SetPropertyValue("Schema", "dbo");
  undo_.EndAction("schema", true);
  int changes = 0;
  model_.OnObjectChange = [&](TVELNamedObject*) { ++changes; };
  undo_.UndoLastAction(project_.get());
  EXPECT_EQ(customer->Schema, "sales");
  EXPECT_EQ(changes, 0);
}

// ---------------------------------------------------------------- shapes

TEST_F(UndoTest, StylesAndAttributeColoursComeBack) {
  TVELEntity* customer = AddEntity(main_, "CUSTOMER", 40, 50);
  TVELAttribute* id = Attr(customer, "ID");
  TVELAttribute* name = Attr(customer, "NAME");
  id->SetPrimaryKey(true);
  TVELEntity* orders = AddEntity(main_, "ORDERS", 400, 60);
  TVELRelationship* placed = Relate(customer, orders);
  project_->RefreshAllDiagrams();
  auto* box = dynamic_cast<TDGEntityControl*>(BoxOf(customer, main_));
  TDGConnector* line = LineOf(placed, main_);
  box->AddAttrColor(id->ID, std::make_unique<TAttrColorSetting>(id->ID, 255));
  box->AddAttrColor(name->ID, std::make_unique<TAttrColorSetting>(name->ID, 65280));
  const TBrush brush = box->Brush;
  const TFont font = box->Font;
  const TPen pen = box->Pen;
  const TPen linePen = line->Pen;

  undo_.BeginAction();
  undo_.RecordBrush(box);
  undo_.RecordFont(box);
  undo_.RecordPen(box);
  undo_.RecordPen(line);
  undo_.RecordAttributeColors(box);
  box->SetBrush({bsSolid, 12345});
  box->SetFont({"Courier", 14, 1, fpDefault, 99});
  box->SetPen({psDash, 3, pmCopy, 77});
  line->SetPen({psDot, 2, pmCopy, 88});
  box->ClearAttrColors();
  box->AddAttrColor(name->ID, std::make_unique<TAttrColorSetting>(name->ID, 1));
  undo_.EndAction("style", true);
  const std::string colours = undo_.GetAction(0)->DiagramRecords.back()->Text;
  EXPECT_EQ(colours, "\r\n<ATTRC>\r\n<ATTRID>" + std::to_string(id->ID) + "</ATTRID>\r\n<COLOR>255</COLOR>\r\n</ATTRC>"
                     "\r\n<ATTRC>\r\n<ATTRID>" + std::to_string(name->ID) + "</ATTRID>\r\n<COLOR>65280</COLOR>\r\n</ATTRC>");

  Undo();
  EXPECT_EQ(box->Brush, brush);
  EXPECT_EQ(box->Font, font);
  EXPECT_EQ(box->Pen, pen);
  EXPECT_EQ(line->Pen, linePen);
  ASSERT_EQ(box->AttrColorCount(), 2);
  EXPECT_EQ(box->FindAttrColor(id->ID)->Color, 255);
  EXPECT_EQ(box->FindAttrColor(name->ID)->Color, 65280);
}

TEST_F(UndoTest, UndoingAMoveGivesBackPlacesAndRouteAndEmptiesTheSelection) {
  TVELEntity* customer = AddEntity(main_, "CUSTOMER", 40, 50);
  Attr(customer, "ID")->SetPrimaryKey(true);
  TVELEntity* orders = AddEntity(main_, "ORDERS", 400, 260);
  TVELRelationship* placed = Relate(customer, orders);
  project_->RefreshAllDiagrams();
  TDGControl* from = BoxOf(customer, main_);
  TDGControl* to = BoxOf(orders, main_);
  TDGConnector* line = LineOf(placed, main_);
  for (TDGObject* shape : std::vector<TDGObject*>{from, to, line}) main_->Select(shape);
  ASSERT_EQ(main_->Selection().Count(), 3);
  const TUndoPoints route = UndoPointsOf(*line);

  undo_.BeginAction();
  undo_.RecordMoved(&main_->Selection());
  main_->Selection().MoveBy(96, 48);
  undo_.EndAction("move objects", true);
  const auto& records = undo_.GetAction(0)->DiagramRecords;
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]->Left, 40);
  EXPECT_EQ(records[1]->Top, 260);
  EXPECT_EQ(records[2]->Text.empty(), false);
  ASSERT_NE(from->Left, 40);
  ASSERT_NE(UndoPointsOf(*line), route);

  Undo();
  EXPECT_EQ(std::make_pair(from->Left, from->Top), std::make_pair(40, 50));
  EXPECT_EQ(std::make_pair(to->Left, to->Top), std::make_pair(400, 260));
  EXPECT_EQ(UndoPointsOf(*line), route);
  EXPECT_EQ(main_->Selection().Count(), 0);
  RefreshShapes(*main_);
  EXPECT_EQ(UndoPointsOf(*line), route);
}

TEST_F(UndoTest, AConnectorDragThatChangedNothingLeavesNoAction) {
  TVELEntity* customer = AddEntity(main_, "CUSTOMER", 40, 50);
  Attr(customer, "ID")->SetPrimaryKey(true);
  TVELEntity* orders = AddEntity(main_, "ORDERS", 400, 260);
  TDGConnector* line = LineOf(Relate(customer, orders), main_);
  project_->RefreshAllDiagrams();
  const TUndoPoints route = UndoPointsOf(*line);

  undo_.BeginAction();
  undo_.RecordConnector(line);
  undo_.EndAction("move connector", true);
  undo_.DropUnchangedConnectorAction(BoxOf(customer, main_));
  EXPECT_EQ(undo_.Count(), 1);
  undo_.DropUnchangedConnectorAction(line);
  EXPECT_EQ(undo_.Count(), 0);

  undo_.BeginAction();
  undo_.RecordConnector(line);
  undo_.DropUnchangedConnectorAction(line);  // still open: stays
  undo_.EndAction("move connector", true);
  line->MoveByUnits(0, 24);
  undo_.DropUnchangedConnectorAction(line);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->DiagramRecords.size(), 1u);
  Undo();
  EXPECT_EQ(UndoPointsOf(*line), route);
}

// ---------------------------------------------------------------- diagrams

TEST_F(UndoTest, UndoingANewDiagramReleasesIt) {
  undo_.BeginAction();
  TVELDiagram* added = project_->Diagrams.AddDiagram();
  undo_.RecordCreated(added);
  const int32_t id = added->DiagramID;
  undo_.EndAction("add diagram", true);
  Undo();
  EXPECT_EQ(project_->Diagrams.Count(), 1);
  EXPECT_EQ(project_->Diagrams.FindByID(id), nullptr);
}

TEST_F(UndoTest, ADeletedDiagramComesBackWithItsShapesAndTheHidingRulesStay) {
  TVELEntity* customer = AddEntity(main_, "CUSTOMER", 40, 50);
  Attr(customer, "ID")->SetPrimaryKey(true);
  TVELEntity* orders = AddEntity(main_, "ORDERS", 400, 260);
  TVELRelationship* placed = Relate(customer, orders);
  TVELDiagram* sales = project_->Diagrams.AddDiagram();
  sales->SetName("Sales");
  sales->Description = "what is sold";
  sales->DisplayLevel = 2;
  for (TVELNamedObject* object : std::vector<TVELNamedObject*>{customer, orders, placed})
    project_->Diagrams.CreateShapeIfMissing(object, sales);
  BoxOf(orders, sales)->SetBounds(500, 320, 120, 90);
  project_->RefreshAllDiagrams();
  // The second rule names the default name a new diagram would get first.
  project_->Settings.HidingRules = {"[Sales].PRICE", "[Diagram_1].QTY"};
  const std::string properties = sales->SaveProperties();
  const std::string box = BoxOf(orders, sales)->GetText();
  const int32_t salesID = sales->DiagramID;

  undo_.BeginAction();
  undo_.RecordDeleted(sales);
  for (TDGObject* shape : sales->Controls()) undo_.RecordDeleted(shape);
  for (TDGObject* shape : sales->Connectors()) undo_.RecordDeleted(shape);
  sales->Release();
  undo_.EndAction("delete diagram", true);
  ASSERT_EQ(project_->Diagrams.Count(), 1);

  Undo();
  TVELDiagram* back = project_->Diagrams.FindByID(salesID);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->SaveProperties(), properties);
  EXPECT_EQ(back->ControlCount(), 2);
  EXPECT_EQ(BoxOf(orders, back)->GetText(), box);
  ASSERT_NE(LineOf(placed, back), nullptr);
  EXPECT_EQ(LineOf(placed, back)->ToControl, BoxOf(orders, back));
  EXPECT_EQ(project_->Settings.HidingRules, (TStringList{"[Sales].PRICE", "[Diagram_1].QTY"}));

  // A renamed diagram takes its rules along, and back with the undo.
  undo_.BeginAction();
  undo_.RecordModified(back);
  back->SetName("Orders");
  undo_.EndAction("rename diagram", true);
  EXPECT_EQ(project_->Settings.HidingRules.front(), "[Orders].PRICE");
  Undo();
  EXPECT_EQ(back->Name, "Sales");
  EXPECT_EQ(project_->Settings.HidingRules.front(), "[Sales].PRICE");
}

// ---------------------------------------------------------------- refusals and failures

TEST_F(UndoTest, NothingIsUndoneWhileRecordingOrWithoutAModel) {
  undo_.BeginAction();
  TVELEntity* entity = AddEntity(main_, "CUSTOMER", 40, 50);
  undo_.RecordCreated(entity);
  undo_.EndAction("add entity", true);

  undo_.BeginAction();
  Undo();
  EXPECT_EQ(model_.Count(), 1);
  EXPECT_EQ(undo_.Count(), 2);
  undo_.CancelAction();

  undo_.DataDictionary = nullptr;
  Undo();
  undo_.UndoLastAction(nullptr);
  undo_.DataDictionary = &model_;
  undo_.UndoLastAction(nullptr);
  EXPECT_EQ(model_.Count(), 1);
  EXPECT_EQ(undo_.Count(), 1);
}

TEST_F(UndoTest, ARecordThatDoesNotReadEmptiesTheListAndLeavesNoHalfMadeObject) {
  TVELEntity* kept = AddEntity(main_, "KEPT", 40, 50);
  const std::string taken = "<ID>" + std::to_string(kept->ID) + "</ID>";
  struct TBadText {
    std::string text;
    std::string error;
  };
  const std::vector<TBadText> cases = {
      {"<ID>x</ID>", "The deleted object cannot be restored: its identifier \"x\" does not read."},
      {taken, "The deleted object cannot be restored: another object has its identifier " +
                  std::to_string(kept->ID) + "."},
      {"<ID>9</ID><POSNR>x</POSNR>", "'x' is not a valid integer value"},
  };
  for (const TBadText& c : cases) {
    SCOPED_TRACE(c.text);
    undo_.BeginAction();
    undo_.EndAction("older", true);
    undo_.BeginAction();
    TVELEntity* gone = AddEntity(main_, "GONE", 200, 50);
    undo_.RecordDeleted(gone);
    model_.DeleteObject(gone);
    undo_.EndAction("delete entity", true);
    undo_.GetAction(0)->ModelRecords.front()->Text = c.text;
    int changes = 0;
    int undone = 0;
    undo_.OnChange = [&](TVELUndoList* list) {
      ++changes;
      EXPECT_EQ(list->Count(), 0);
    };
    undo_.OnUndo = [&](TVELUndoList*) { ++undone; };
    const int32_t lastID = model_.LastID;

    EXPECT_EQ(ErrorOf([&] { Undo(); }), c.error);
    EXPECT_EQ(IDs(model_), std::vector<int32_t>{kept->ID});
    EXPECT_EQ(undo_.Count(), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(undone, 0);
    EXPECT_EQ(model_.LastID, lastID + 1);
    EXPECT_TRUE(AppContext().Relationships.FKPropagateOnDelete);
    EXPECT_EQ(ErrorOf([&] { Undo(); }), "(no error)");
    undo_.OnChange = nullptr;
    undo_.OnUndo = nullptr;
  }
}

TEST_F(UndoTest, ARecordOfAShapeColoursOrDiagramThatDoesNotReadLeavesNothingHalfMade) {
  TVELEntity* customer = AddEntity(main_, "CUSTOMER", 40, 50);
  TVELAttribute* id = Attr(customer, "ID");
  TVELDiagram* sales = project_->Diagrams.AddDiagram();
  project_->Diagrams.CreateShapeIfMissing(customer, sales);
  auto* box = dynamic_cast<TDGEntityControl*>(BoxOf(customer, main_));
  box->AddAttrColor(id->ID, std::make_unique<TAttrColorSetting>(id->ID, 255));

  undo_.BeginAction();
  undo_.RecordDeleted(sales->ShapeOf(customer));
  sales->ShapeOf(customer)->Delete();
  undo_.EndAction("delete shape", true);
  undo_.GetAction(0)->DiagramRecords.front()->Text = "<ENTC><ID>2</ID><L>x</L></ENTC>";
  EXPECT_EQ(ErrorOf([&] { Undo(); }), "'x' is not a valid integer value");
  EXPECT_EQ(sales->ControlCount(), 0);
  EXPECT_EQ(customer->DiagramShapes.size(), 1u);

  undo_.BeginAction();
  undo_.RecordAttributeColors(box);
  box->ClearAttrColors();
  undo_.EndAction("colours", true);
  undo_.GetAction(0)->DiagramRecords.front()->Text =
      "<ATTRC><ATTRID>" + std::to_string(id->ID) + "</ATTRID><COLOR>red</COLOR></ATTRC>";
  EXPECT_EQ(ErrorOf([&] { Undo(); }), "'red' is not a valid integer value");
  EXPECT_EQ(box->AttrColorCount(), 0);
  EXPECT_EQ(undo_.Count(), 0);

  undo_.BeginAction();
  undo_.RecordDeleted(sales);
  sales->Release();
  undo_.EndAction("delete diagram", true);
  undo_.GetAction(0)->DiagramRecords.front()->Text = "<ID>7</ID><NAME>Sales</NAME><BGCOLOR>blue</BGCOLOR>";
  EXPECT_EQ(ErrorOf([&] { Undo(); }), "'blue' is not a valid integer value");
  EXPECT_EQ(project_->Diagrams.Count(), 1);
  EXPECT_EQ(project_->Diagrams.ActiveDiagram, main_);
}
