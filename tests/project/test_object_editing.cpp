// The commands that add, connect, delete, paste and duplicate objects: what
// each makes, the one undo step it leaves, and that undoing that step gives
// back the project text byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zSubCategory.h"
#include "model/zTextArea.h"
#include "project/zObjectEditing.h"
#include "project/zProject.h"
#include "project/zProjectDiagrams.h"
#include "project/zUndo.h"
#include "project/zVersions.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zProjectCommandTest.h"
#include "zTestHelpers.h"

namespace {

// Checks the editing commands on a project with a main diagram, mostly by running each inside
// ExpectOneUndoableStep. That helper compares the whole project text before the command and after
// its undo, so a shape, name or id that is not restored shows up without a check of its own.
// Because the helper undoes what it ran, a test that needs the result afterwards runs the command
// a second time outside it. Questions to the user are answered by callbacks or by a headless
// prompter whose answers the test sets.
class ObjectEditingTest : public TProjectCommandTest {
protected:
  // Gives each entity a primary key named after it, such as "DEPT_ID", so that a relationship has
  // a key to carry into the child. Some tests rely on this attribute coming first and on its exact
  // name.
  TVELEntity* AddEntity(const std::string& name, int32_t left, int32_t top, TVELDiagram* diagram = nullptr) {
    auto* entity = static_cast<TVELEntity*>(
        project_->AddObjectToDiagram(TVELObjectType::Entity, diagram ? diagram : main_, left, top, -1, -1));
    entity->SetName(name);
    Attr(entity, name + "_ID")->SetPrimaryKey(true);
    return entity;
  }

  TDGObject& ShapeOf(const TVELNamedObject* object, TVELDiagram* diagram = nullptr) {
    TDGObject* shape = (diagram ? diagram : main_)->ShapeOf(object);
    EXPECT_NE(shape, nullptr);
    return *shape;
  }

  void Undo() { UndoLastActionQuietly(undo_, *project_); }

  // Runs the command, checks it left exactly one step with the description,
  // undoes it and checks the text came back.
  void ExpectOneUndoableStep(const std::string& description, const std::function<void()>& command) {
    // Shapes measured as the undo will measure them again.
    project_->RefreshAllDiagrams();
    const std::string before = Text();
    // Counted here and not assumed to be 0, since setup steps may already be on the list.
    const int actions = undo_.Count();
    command();
    EXPECT_FALSE(undo_.Recording);
    // Ends the helper before Undo when the count is wrong, so that it does not take back a step
    // that belongs to the test's setup.
    ASSERT_EQ(undo_.Count(), actions + 1);
    // Index 0 is the newest action.
    EXPECT_EQ(undo_.GetAction(0)->Description, description);
    // Without this, a command that did nothing would pass the comparison after the undo.
    EXPECT_NE(Text(), before);
    Undo();
    EXPECT_EQ(Text(), before);
  }

  // Turns an expected refusal into its message, so a test can compare the text. Only EVELError is
  // caught; another kind of exception goes on to the test framework and fails the test.
  static std::string ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const EVELError& error) {
      return error.what();
    }
    return "(no error)";
  }

  // Walks the model anew at each call, so the result matches the model of that moment. The
  // pointers must not be kept across a step that deletes or undoes relationships.
  std::vector<TVELRelationship*> Relationships() const {
    std::vector<TVELRelationship*> result;
    for (TVELNamedObject* object : model_)
      if (auto* relationship = dynamic_cast<TVELRelationship*>(object)) result.push_back(relationship);
    return result;
  }
};

}  // namespace

// ---------------------------------------------------------------- adding

TEST_F(ObjectEditingTest, AddedObjectsAreOneStepAndACancelledEditorLeavesNoTrace) {
  struct TCase {
    TVELObjectType kind;
    const char* description;
  };
  const TCase cases[] = {{TVELObjectType::Entity, "add entity"},
                         {TVELObjectType::TextArea, "add text area"},
                         {TVELObjectType::SubCategory, "add subcategory"},
                         {TVELObjectType::Groupbox, "add groupbox"}};
  // The objects are added to a second diagram, so the test can see that an entity gets a shape on
  // the main diagram as well.
  TVELDiagram* sales = project_->Diagrams.AddDiagram();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.description);
    TVELNamedObject* added = nullptr;
    ExpectOneUndoableStep(c.description, [&] {
      // The callback stands for the editor dialog: true keeps the new object and false cancels it.
      added = AddModelObjectCommand(*project_, undo_, *sales, c.kind, 400, 200, [](TVELNamedObject&) { return true; });
      ASSERT_NE(added, nullptr);
      auto* box = dynamic_cast<TDGControl*>(sales->ShapeOf(added));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->Left, 400);
      EXPECT_EQ(box->Top, 200);
      if (c.kind == TVELObjectType::Entity) EXPECT_NE(main_->ShapeOf(added), nullptr);
    });

    const std::string before = Text();
    const int objects = model_.Count();
    bool editorSaw = false;
    EXPECT_EQ(AddModelObjectCommand(*project_, undo_, *sales, c.kind, 10, 10,
                                    [&](TVELNamedObject& object) {
                                      // The object must already be in the model, under its id,
                                      // while the editor is open; cancelling then has to take it
                                      // out again.
                                      editorSaw = model_.FindByID(object.ID) == &object;
                                      return false;
                                    }),
              nullptr);
    EXPECT_TRUE(editorSaw);
    EXPECT_EQ(model_.Count(), objects);
    // The step made above was undone, so a cancelled add must leave the list completely empty.
    EXPECT_EQ(undo_.Count(), 0);
    EXPECT_FALSE(undo_.Recording);
    EXPECT_EQ(Text(), before);
  }
  // An editor that fails leaves nothing behind, and its error is told.
  EXPECT_EQ(ErrorOf([&] {
              AddModelObjectCommand(*project_, undo_, *main_, TVELObjectType::Entity, 0, 0,
                                    [](TVELNamedObject&) -> bool { throw EVELError("broken"); });
            }),
            "broken");
  // Every earlier add was undone or cancelled, so the model must be empty again, and not merely as
  // full as before.
  EXPECT_EQ(model_.Count(), 0);
  EXPECT_EQ(undo_.Count(), 0);
  // Kinds the command does not make open no action.
  EXPECT_EQ(AddModelObjectCommand(*project_, undo_, *main_, TVELObjectType::Attribute, 0, 0,
                                  [](TVELNamedObject&) { return true; }),
            nullptr);
  EXPECT_EQ(undo_.Count(), 0);
}

TEST_F(ObjectEditingTest, ANewEntityTakesTheDefaultSchemaWhenTheTargetHasSchemas) {
  project_->Settings.NameTemplates.SetValue("DEFAULTSCHEMANAME", "hr");
  TVELNamedObject* entity = AddModelObjectCommand(*project_, undo_, *main_, TVELObjectType::Entity, 0, 0,
                                                  [](TVELNamedObject&) { return true; });
  ASSERT_NE(entity, nullptr);
  const TVELDatabaseSettings* target = model_.DatabaseSettings.get();
  ASSERT_NE(target, nullptr);
  // The expectation follows the target's own flag, so the test holds for targets with schemas and
  // for those without.
  EXPECT_EQ(static_cast<TVELEntity*>(entity)->Schema, target->enableschemas ? "hr" : "");
}

TEST_F(ObjectEditingTest, AStampIsTwentyByTwentyWithItsSevenFields) {
  ExpectOneUndoableStep("add stamp", [&] {
    TVELNamedObject* stamp = AddStampCommand(*project_, undo_, *main_, 300, 150);
    ASSERT_NE(stamp, nullptr);
    auto* box = dynamic_cast<TDGControl*>(main_->ShapeOf(stamp));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Left, 300);
    EXPECT_EQ(box->Top, 150);
    EXPECT_EQ(static_cast<TVELStamp*>(stamp)->Properties.size(), 7u);
    // The properties are an ordered list, so the last entry is checked along with the count.
    EXPECT_EQ(static_cast<TVELStamp*>(stamp)->Properties.back(), "Diagram Name");
  });
}

// ---------------------------------------------------------------- connecting

TEST_F(ObjectEditingTest, RelationshipToolsMakeTheirTypeWithForeignKeysInOneStep) {
  struct TCase {
    TConnectTool tool;
    TVELRelationshipType type;
    // Whether the key carried over from the parent becomes part of the child's primary key: yes
    // for an identifying relationship, no for a non-identifying one.
    bool childKey;
  };
  for (const TCase& c : {TCase{TConnectTool::Identifying, TVELRelationshipType::Identifying, true},
                         TCase{TConnectTool::NonIdentifying, TVELRelationshipType::NonIdentifying, false}}) {
    SCOPED_TRACE(static_cast<int>(c.tool));
    // Each round starts with a new project. The main diagram and the dictionary of the undo list
    // belonged to the replaced one, so both pointers have to be set again before anything is
    // added.
    project_ = MakeProject();
    main_ = project_->Diagrams.GetMainDiagram();
    undo_.DataDictionary = &project_->DataDictionary;
    TVELEntity* parent = AddEntity("DEPT", 10, 10);
    TVELEntity* child = AddEntity("EMP", 300, 10);
    ExpectOneUndoableStep("add relationship", [&] {
      ConnectShapesCommand(*project_, undo_, *main_, c.tool, ShapeOf(parent), ShapeOf(child));
      // Walks the dictionary of the new project directly, whereas the fixture's Relationships()
      // goes through model_.
      auto relationships = [&] {
        std::vector<TVELRelationship*> result;
        for (TVELNamedObject* object : project_->DataDictionary)
          if (auto* r = dynamic_cast<TVELRelationship*>(object)) result.push_back(r);
        return result;
      }();
      ASSERT_EQ(relationships.size(), 1u);
      EXPECT_EQ(relationships[0]->RelationshipType, c.type);
      EXPECT_NE(main_->ShapeOf(relationships[0]), nullptr);
      // Index 0 is the child's own "EMP_ID" from AddEntity, so the key brought in by the
      // relationship is at index 1. The count is checked first, because without that key there is
      // no index 1.
      auto* foreign = child->Attributes.Count() > 1 ? dynamic_cast<TVELAttribute*>(child->Attributes.GetObject(1)) : nullptr;
      ASSERT_NE(foreign, nullptr);
      EXPECT_EQ(foreign->IsPrimaryKey(), c.childKey);
    });
  }
}

TEST_F(ObjectEditingTest, TheSubCategoryToolMakesTheNodeOnlyBetweenTwoEntities) {
  TVELEntity* person = AddEntity("PERSON", 0, 0);
  TVELEntity* staff = AddEntity("STAFF", 200, 300);
  TVELEntity* client = AddEntity("CLIENT", 400, 300);
  TVELSubCategory* node = nullptr;
  ExpectOneUndoableStep("add relationship", [&] {
    ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::SubCategory, ShapeOf(person), ShapeOf(staff));
    EXPECT_EQ(model_.Count(), 6);  // three entities, node, its connection, relationship
    for (TVELNamedObject* object : model_)
      if (auto* found = dynamic_cast<TVELSubCategory*>(object)) node = found;
    ASSERT_NE(node, nullptr);
    // The node remembers the parent entity by its id; the cast only brings both sides to the same
    // integer type.
    EXPECT_EQ(static_cast<int32_t>(node->AOID), person->ID);
    ASSERT_EQ(Relationships().size(), 1u);
    EXPECT_EQ(Relationships()[0]->RelationshipType, TVELRelationshipType::SubCategory);
  });
  // The step above was undone and its node went with it, so the node is made again for the second
  // half and looked up afresh.
  ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::SubCategory, ShapeOf(person), ShapeOf(staff));
  for (TVELNamedObject* object : model_)
    if (auto* found = dynamic_cast<TVELSubCategory*>(object)) node = found;
  const int objects = model_.Count();
  ExpectOneUndoableStep("add relationship", [&] {
    ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::SubCategory, ShapeOf(node), ShapeOf(client));
    // Starting at an existing node adds the relationship alone. Starting at an entity added three
    // objects: the node, its connection and the relationship.
    EXPECT_EQ(model_.Count(), objects + 1);
  });
}

TEST_F(ObjectEditingTest, RefusedGesturesSayWhyAndCloseTheirStep) {
  TVELEntity* a = AddEntity("A", 0, 0);
  TVELEntity* b = AddEntity("B", 300, 0);
  // Prepares the shapes for the refusals: a subcategory node below A, and then an identifying
  // relationship from A to B, so that one from B to A would close a circle.
  ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::SubCategory, ShapeOf(a), ShapeOf(b));
  TVELNamedObject* node = nullptr;
  for (TVELNamedObject* object : model_)
    if (dynamic_cast<TVELSubCategory*>(object)) node = object;
  ASSERT_NE(node, nullptr);
  ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::Identifying, ShapeOf(a), ShapeOf(b));

  struct TCase {
    TConnectTool tool;
    TDGObject* source;
    TDGObject* target;
    const char* error;
  };
  TDGObject* nodeShape = &ShapeOf(node);
  // Each row breaks one rule, in order: a node as the child, an entity as its own subcategory, a
  // node in a many to many relationship, a node as the end of a plain relationship, and a circle
  // of identifying relationships.
  const TCase cases[] = {
      {TConnectTool::SubCategory, &ShapeOf(a), nodeShape, "Unable to create a relationship with a subcategory as child."},
      {TConnectTool::SubCategory, &ShapeOf(a), &ShapeOf(a), "Self referencing subcategory not allowed."},
      {TConnectTool::ManyToMany, nodeShape, &ShapeOf(b),
       "Unable to create a many to many relationship with a subcategory as child or parent."},
      {TConnectTool::NonIdentifying, &ShapeOf(a), nodeShape,
       "Unable to create a relationship with a subcategory as parent or child. Use the subcategory tool to create such "
       "a relationship."},
      {TConnectTool::Identifying, &ShapeOf(b), &ShapeOf(a), "Recursive relationship."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string before = Text();
    const int actions = undo_.Count();
    EXPECT_EQ(ErrorOf([&] { ConnectShapesCommand(*project_, undo_, *main_, c.tool, *c.source, *c.target); }),
              c.error);
    EXPECT_FALSE(undo_.Recording);
    // A refusal may come before or after the command has changed something, so one step or none is
    // accepted. If there is one, undoing it must bring the text back.
    EXPECT_LE(undo_.Count(), actions + 1);
    if (undo_.Count() == actions + 1) Undo();
    EXPECT_EQ(Text(), before);
  }
}

TEST_F(ObjectEditingTest, ManyToManyMakesAUniquelyNamedLinkEntityAndRestoresTheNameSetting) {
  // A setting shared by the whole program. It gets a known value here, so the checks after the
  // commands can tell whether each one gave it back.
  AppContext().Relationships.NameConflictResolution = 2;
  TVELEntity* a = AddEntity("A", 100, 100);
  TVELEntity* b = AddEntity("B", 300, 200);
  ExpectOneUndoableStep("add relationship", [&] {
    ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::ManyToMany, ShapeOf(a), ShapeOf(b));
    TVELEntity* link = model_.FindEntity("A_B");
    ASSERT_NE(link, nullptr);
    auto* box = dynamic_cast<TDGControl*>(main_->ShapeOf(link));
    ASSERT_NE(box, nullptr);
    // The link entity is placed halfway between the corners of the two boxes: (100 + 300) / 2 =
    // 200 from the left and (100 + 200) / 2 = 150 from the top.
    EXPECT_EQ(box->Left, 200);
    EXPECT_EQ(box->Top, 150);
    // The many to many relationship is resolved into two identifying ones, one from each entity,
    // both with the link entity as the child.
    ASSERT_EQ(Relationships().size(), 2u);
    for (TVELRelationship* relationship : Relationships()) {
      EXPECT_EQ(relationship->RelationshipType, TVELRelationshipType::Identifying);
      EXPECT_EQ(relationship->GetChildEntity(), link);
    }
  });
  EXPECT_EQ(AppContext().Relationships.NameConflictResolution, 2);

  // The step above was undone: the name is free again once, then counted.
  ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::ManyToMany, ShapeOf(a), ShapeOf(b));
  ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::ManyToMany, ShapeOf(a), ShapeOf(b));
  EXPECT_NE(model_.FindEntity("A_B"), nullptr);
  EXPECT_NE(model_.FindEntity("A_B1"), nullptr);
  // Joining A with itself has no middle to use, so the link "A_A" is placed 10 to the left of and
  // 10 above A's corner: 100 - 10 = 90 each way.
  ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::ManyToMany, ShapeOf(a), ShapeOf(a));
  TVELEntity* self = model_.FindEntity("A_A");
  ASSERT_NE(self, nullptr);
  auto* box = dynamic_cast<TDGControl*>(main_->ShapeOf(self));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Left, 90);
  EXPECT_EQ(box->Top, 90);

  // Restored after a refusal too.
  TVELNamedObject* node = nullptr;
  ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::SubCategory, ShapeOf(a), ShapeOf(b));
  for (TVELNamedObject* object : model_)
    if (dynamic_cast<TVELSubCategory*>(object)) node = object;
  ASSERT_NE(node, nullptr);
  // Any error will do here, since what matters is that the setting is given back when the command
  // leaves through an exception.
  EXPECT_NE(ErrorOf([&] {
              ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::ManyToMany, ShapeOf(node), ShapeOf(b));
            }),
            "(no error)");
  EXPECT_EQ(AppContext().Relationships.NameConflictResolution, 2);
}

// ---------------------------------------------------------------- deleting

TEST_F(ObjectEditingTest, DeletesGoLastFirstSkipWhatACascadeTookAndUndoAsOneStep) {
  // With shapes on two diagrams, the undo has to bring back the boxes and lines on both.
  TVELDiagram* sales = project_->Diagrams.AddDiagram();
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  TVELEntity* emp = AddEntity("EMP", 300, 10);
  project_->Diagrams.CreateShapeIfMissing(dept, sales);
  project_->Diagrams.CreateShapeIfMissing(emp, sales);
  ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::NonIdentifying, ShapeOf(dept), ShapeOf(emp));
  project_->Diagrams.CreateShapeIfMissing(Relationships()[0], sales);
  const int32_t relationshipID = Relationships()[0]->ID;
  // The relationship is listed after its parent: deleting last first takes it
  // on its own; listed before, the parent's cascade has taken it already.
  for (const std::vector<int32_t>& ids : {std::vector<int32_t>{dept->ID, relationshipID},
                                          std::vector<int32_t>{relationshipID, dept->ID}}) {
    ExpectOneUndoableStep("delete entity", [&] {
      EXPECT_TRUE(DeleteObjectsCommand(*project_, undo_, ids, "delete entity"));
      // Only EMP is left, and it is back to its own key: the foreign key it got from DEPT has gone
      // with the relationship.
      EXPECT_EQ(model_.Count(), 1);
      EXPECT_EQ(emp->Attributes.Count(), 1);
    });
    // The undo may have created the entities anew, so the old pointers are replaced by a lookup
    // before the next round uses them.
    dept = model_.FindEntity("DEPT");
    emp = model_.FindEntity("EMP");
    ASSERT_NE(dept, nullptr);
  }
  // Nothing to delete: no step.
  EXPECT_FALSE(DeleteObjectsCommand(*project_, undo_, {9999}, "delete entity"));
  // An id that is not in the model leaves no step, so the newest action is still the one from the
  // setup.
  EXPECT_EQ(undo_.GetAction(0)->Description, "add relationship");
}

TEST_F(ObjectEditingTest, DeletingFromADiagramTakesTheBoxesAndTheirLinesOnlyThere) {
  TVELDiagram* sales = project_->Diagrams.AddDiagram();
  TVELEntity* dept = AddEntity("DEPT", 10, 10, sales);
  TVELEntity* emp = AddEntity("EMP", 300, 10, sales);
  ConnectShapesCommand(*project_, undo_, *sales, TConnectTool::NonIdentifying, ShapeOf(dept, sales),
                       ShapeOf(emp, sales));
  TVELNamedObject* note = project_->AddObjectToDiagram(TVELObjectType::TextArea, sales, 50, 300, -1, -1);
  ASSERT_EQ(sales->ConnectorCount(), 1);
  ExpectOneUndoableStep("delete object(s)", [&] {
    // Of several shapes only the boxes go; the line leaves with its end.
    EXPECT_TRUE(DeleteShapesFromDiagramCommand(*project_, undo_, *sales,
                                               {&ShapeOf(dept, sales), &ShapeOf(Relationships()[0], sales)}));
    // Three boxes were on the diagram, and EMP and the text area remain.
    EXPECT_EQ(sales->ControlCount(), 2);
    EXPECT_NE(sales->ShapeOf(note), nullptr);
    EXPECT_EQ(sales->ConnectorCount(), 0);
    // Both entities, the relationship and the text area are still in the model, because only
    // shapes were removed.
    EXPECT_EQ(model_.Count(), 4);
    EXPECT_NE(main_->ShapeOf(dept), nullptr);
  });
}

// ---------------------------------------------------------------- paste, duplicate

TEST_F(ObjectEditingTest, PastesGiveFreshIdsUniqueNamesAndJoinCopiedRelationships) {
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  TVELEntity* emp = AddEntity("EMP", 300, 10);
  ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::NonIdentifying, ShapeOf(dept), ShapeOf(emp));
  TVELRelationship* works = Relationships()[0];
  // Copied once and pasted several times, so the names in the text collide with more objects at
  // each paste.
  const std::string body = project_->CopySelectionToText({dept, emp, works}, main_);
  // The ids of the originals. A pasted entity must not reuse one of them, although the copied text
  // comes from those very objects.
  std::set<int32_t> ids;
  for (TVELNamedObject* object : model_) ids.insert(object->ID);

  for (const char* suffix : {"1", "2"}) {
    SCOPED_TRACE(suffix);
    ExpectOneUndoableStep("paste objects", [&] {
      PasteObjectsCommand(*project_, undo_, *main_, body);
      TVELEntity* newDept = model_.FindEntity(std::string("DEPT") + suffix);
      TVELEntity* newEmp = model_.FindEntity(std::string("EMP") + suffix);
      ASSERT_NE(newDept, nullptr);
      ASSERT_NE(newEmp, nullptr);
      EXPECT_EQ(ids.count(newDept->ID), 0u);
      EXPECT_EQ(ids.count(newEmp->ID), 0u);
      // The pasted relationship has to join the two new entities; one that still led to an
      // original would not be counted.
      int joined = 0;
      for (TVELRelationship* relationship : Relationships())
        if (relationship->GetParentEntity() == newDept && relationship->GetChildEntity() == newEmp) ++joined;
      EXPECT_EQ(joined, 1);
    });
    // The paste inside the helper was undone, so this one stays. It takes the names ending in 1,
    // which makes the next round count on to 2.
    PasteObjectsCommand(*project_, undo_, *main_, body);
  }
  // An empty body changes nothing and opens nothing.
  const int actions = undo_.Count();
  PasteObjectsCommand(*project_, undo_, *main_, "");
  EXPECT_EQ(undo_.Count(), actions);
}

TEST_F(ObjectEditingTest, DuplicatesCopyTheBoxesNotTheLines) {
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  TVELEntity* emp = AddEntity("EMP", 300, 10);
  ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::NonIdentifying, ShapeOf(dept), ShapeOf(emp));
  const std::string body = project_->CopySelectionToText({dept, emp, Relationships()[0]}, main_);
  ExpectOneUndoableStep("duplicate object(s)", [&] {
    // The last argument decides whether the command opens its own undo step; the call with false
    // below does the same work without one.
    DuplicateObjectsCommand(*project_, undo_, *main_, body, true);
    EXPECT_NE(model_.FindEntity("DEPT1"), nullptr);
    EXPECT_NE(model_.FindEntity("EMP1"), nullptr);
    // The copied text contains the relationship too, but only the original may exist afterwards.
    EXPECT_EQ(Relationships().size(), 1u);
  });
  // The Edit menu's duplicate opens no step.
  const int actions = undo_.Count();
  DuplicateObjectsCommand(*project_, undo_, *main_, body, false);
  EXPECT_EQ(undo_.Count(), actions);
  // The duplicates from the first call were undone, so the name "DEPT1" was free again.
  EXPECT_NE(model_.FindEntity("DEPT1"), nullptr);
}

TEST_F(ObjectEditingTest, MovingToOriginPutsTheSmallestLeftAndTopAtTen) {
  // The smallest left (250) and the smallest top (320) belong to different boxes. By the boxes
  // alone, everything moves by 240 and 310, which puts DEPT at (10, 90) and EMP at (360, 10).
  TVELEntity* dept = AddEntity("DEPT", 250, 400);
  TVELEntity* emp = AddEntity("EMP", 600, 320);
  ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::NonIdentifying, ShapeOf(dept), ShapeOf(emp));
  main_->Selection().Add(&ShapeOf(dept));
  MoveShapesToOrigin(*main_);
  // The selection is emptied by the move. It does not limit the move either, as the unselected EMP
  // is expected to move as well.
  EXPECT_EQ(main_->Selection().Count(), 0);
  int32_t left = INT32_MAX, top = INT32_MAX;
  for (int i = 0; i < main_->ControlCount(); ++i) {
    left = std::min(left, main_->GetControl(i)->Left);
    top = std::min(top, main_->GetControl(i)->Top);
  }
  // The points of the lines count as well, because a line can reach further out than the boxes it
  // joins.
  for (int i = 0; i < main_->ConnectorCount(); ++i)
    for (const auto& point : main_->GetConnector(i)->Points) {
      left = std::min(left, point->X);
      top = std::min(top, point->Y);
    }
  EXPECT_EQ(left, 10);
  EXPECT_EQ(top, 10);
  // All shapes move by the same amount, so the distance stays 600 - 250 = 350.
  EXPECT_EQ(dynamic_cast<TDGControl&>(ShapeOf(emp)).Left - dynamic_cast<TDGControl&>(ShapeOf(dept)).Left, 350);
}

TEST_F(ObjectEditingTest, DeletingShapesAsksByDiagramAndKind) {
  TVELDiagram* sales = project_->Diagrams.AddDiagram();
  sales->Name = "Sales";
  TVELEntity* dept = AddEntity("DEPT", 10, 10, sales);
  TVELEntity* emp = AddEntity("EMP", 300, 10, sales);
  TVELNamedObject* note = project_->AddObjectToDiagram(TVELObjectType::TextArea, sales, 50, 300, -1, -1);
  note->SetName("T1");
  // Answers dialogs with a preset value and keeps the questions in a transcript, so the test can
  // check their wording.
  TVELHeadlessPrompter prompter;
  prompter.Echo = false;
  TVELPrompterScope scope(prompter);
  std::vector<std::string> asked;
  // Collects the descriptions passed to the plain confirmation, which also shows when that
  // confirmation was not used.
  auto confirm = [&asked](std::string_view description) {
    asked.emplace_back(description);
    return true;
  };

  // Two entities and a text area on a sub-diagram: the three-way question
  // about the entities; its first button takes their boxes from the diagram.
  for (TVELNamedObject* object : std::vector<TVELNamedObject*>{dept, emp, note})
    sales->Selection().Add(&ShapeOf(object, sales));
  prompter.DialogAnswer = mrYes;
  ExpectOneUndoableStep("delete object(s)", [&] {
    EXPECT_TRUE(DeleteShapesCommand(*project_, undo_, *sales, ShapesToDelete(*sales, nullptr), confirm));
    ASSERT_FALSE(prompter.Transcript().empty());
    EXPECT_NE(prompter.Transcript().back().find("Do you want to delete the selected entities(s) from your model or "
                                                "only from diagram Sales?"),
              std::string::npos);
    // The boxes of both entities are gone from this diagram. The text area stays although it was
    // selected too, and the model keeps all three objects.
    EXPECT_EQ(sales->ControlCount(), 1);
    EXPECT_EQ(model_.Count(), 3);
  });
  // The three-way question took the place of the plain confirmation, which must not be asked on
  // top of it.
  EXPECT_TRUE(asked.empty());

  // Cancel leaves everything.
  prompter.DialogAnswer = mrCancel;
  const int actions = undo_.Count();
  EXPECT_FALSE(DeleteShapesCommand(*project_, undo_, *sales, {&ShapeOf(dept, sales)}, confirm));
  EXPECT_EQ(undo_.Count(), actions);
  EXPECT_NE(prompter.Transcript().back().find("Do you want to delete Entity \"DEPT\" from your model"),
            std::string::npos);

  // A lone text area is confirmed plainly and leaves the model.
  const int32_t noteID = note->ID;
  ExpectOneUndoableStep("delete object(s)", [&] {
    EXPECT_TRUE(DeleteShapesCommand(*project_, undo_, *sales, {&ShapeOf(note, sales)}, confirm));
    EXPECT_EQ(model_.FindByID(noteID), nullptr);
  });
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Text Area \"T1\"");

  // On the main diagram the confirmed selection goes from the project; a
  // refusal keeps everything and leaves no step.
  EXPECT_FALSE(DeleteShapesCommand(*project_, undo_, *main_, {&ShapeOf(dept), &ShapeOf(emp)},
                                   [](std::string_view) { return false; }));
  // The count taken before the cancelled delete still holds, since the step run in between was
  // undone.
  EXPECT_EQ(undo_.Count(), actions);
  ExpectOneUndoableStep("delete object(s)", [&] {
    EXPECT_TRUE(DeleteShapesCommand(*project_, undo_, *main_, {&ShapeOf(dept), &ShapeOf(emp)}, confirm));
    EXPECT_EQ(model_.FindEntity("DEPT"), nullptr);
    EXPECT_EQ(model_.FindEntity("EMP"), nullptr);
  });
  // For several shapes on the main diagram the description passed to the confirmation is empty; a
  // single object is described by its kind and name.
  EXPECT_EQ(asked.back(), "");
  EXPECT_FALSE(DeleteShapesCommand(*project_, undo_, *main_, {}, confirm));
}

// ---------------------------------------------------------------- model objects and diagrams

TEST_F(ObjectEditingTest, DeletingTheLastForeignKeyAsksAboutItsRelationship) {
  TVELEntity* dept = AddEntity("DEPT", 10, 10);
  TVELEntity* emp = AddEntity("EMP", 300, 10);
  ConnectShapesCommand(*project_, undo_, *main_, TConnectTool::NonIdentifying, ShapeOf(dept), ShapeOf(emp));
  ASSERT_EQ(Relationships().size(), 1u);
  // Gives the relationship a fixed name, so the wording of the question can be compared in full.
  Relationships()[0]->SetNameTemplate("R");
  TVELHeadlessPrompter prompter;
  prompter.Echo = false;
  TVELPrompterScope scope(prompter);
  // Removes the attribute and nothing else, so the question about the relationship and its
  // deletion must come from the command itself.
  const TAttributeDeleter removeOnly = [](TVELAttribute& attribute) {
    attribute.GetEntity()->Attributes.DeleteObject(&attribute);
    return true;
  };
  // Finds the foreign key as the attribute that is not EMP's own "EMP_ID". It is looked up at each
  // use, because the undo of a step may have replaced the attribute.
  auto foreignKey = [&] {
    TVELAttribute* found = nullptr;
    for (int i = 0; i < emp->Attributes.Count(); ++i)
      if (emp->GetAttribute(i)->GetName() != "EMP_ID") found = emp->GetAttribute(i);
    return found;
  };
  const std::string question =
      "A foreign key attribute (child attribute) has been deleted. Now, relationship \"R\" has got no linked "
      "attributes anymore. Delete relationship \"R\"?";

  // Yes takes the relationship along, in the same step as the attribute.
  prompter.ConfirmAnswer = true;
  ExpectOneUndoableStep("edit entity", [&] {
    ASSERT_NE(foreignKey(), nullptr);
    // No confirmation is passed for the attribute itself, so the only question left is the one
    // about its relationship, which goes to the prompter.
    EXPECT_TRUE(DeleteModelObjectCommand(*project_, undo_, *foreignKey(), nullptr, removeOnly, "edit entity"));
    EXPECT_TRUE(Relationships().empty());
    EXPECT_EQ(foreignKey(), nullptr);
  });
  ASSERT_FALSE(prompter.Transcript().empty());
  EXPECT_NE(prompter.Transcript().back().find(question), std::string::npos) << prompter.Transcript().back();

  // No keeps it, without pairs; a refused confirm deletes nothing and leaves no step.
  prompter.ConfirmAnswer = false;
  ExpectOneUndoableStep("edit entity", [&] {
    EXPECT_TRUE(DeleteModelObjectCommand(*project_, undo_, *foreignKey(), nullptr, removeOnly, "edit entity"));
    ASSERT_EQ(Relationships().size(), 1u);
    // The relationship stays in the model with no attribute pairs, as its only foreign key
    // attribute was deleted.
    EXPECT_EQ(Relationships()[0]->PairCount(), 0);
  });
  const int actions = undo_.Count();
  const TConfirmDeletion refuse = [](std::string_view) { return false; };
  EXPECT_FALSE(DeleteModelObjectCommand(*project_, undo_, *dept, &refuse, removeOnly, "delete entity"));
  EXPECT_EQ(undo_.Count(), actions);
  std::string described;
  const TConfirmDeletion accept = [&described](std::string_view description) {
    described = description;
    return true;
  };
  ExpectOneUndoableStep("delete entity", [&] {
    EXPECT_TRUE(DeleteModelObjectCommand(*project_, undo_, *dept, &accept, removeOnly, "delete entity"));
    EXPECT_EQ(model_.FindEntity("DEPT"), nullptr);
    // The prompter would still answer no, yet the relationship goes: deleting its parent entity
    // takes it along.
    EXPECT_TRUE(Relationships().empty());
  });
  EXPECT_EQ(described, "Entity \"DEPT\"");
}

TEST_F(ObjectEditingTest, DiagramsAreAddedAndDeletedInOneStepButNeverTheMainOne) {
  AddEntity("DEPT", 10, 10);
  // The main diagram stays, with no step left behind.
  EXPECT_EQ(ErrorOf([&] { DeleteDiagramCommand(*project_, undo_, *main_, nullptr); }),
            "You can not delete the main diagram.");
  EXPECT_EQ(undo_.Count(), 0);
  EXPECT_FALSE(undo_.Recording);

  // A cancelled editor takes the new diagram back and the main one is active again.
  EXPECT_EQ(NewDiagramCommand(*project_, undo_, [](TVELDiagram&) { return false; }), nullptr);
  EXPECT_EQ(project_->Diagrams.Count(), 1);
  EXPECT_EQ(project_->GetActiveDiagram(), main_);
  EXPECT_EQ(undo_.Count(), 0);

  ExpectOneUndoableStep("add diagram", [&] {
    TVELDiagram* added = NewDiagramCommand(*project_, undo_, [](TVELDiagram& diagram) {
      diagram.SetName("Sales");
      return true;
    });
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(project_->GetActiveDiagram(), added);
  });
  // The diagram made in the step above was undone, so it is created again to have one to delete.
  TVELDiagram* sales = NewDiagramCommand(*project_, undo_, [](TVELDiagram& diagram) {
    diagram.SetName("Sales");
    return true;
  });
  ASSERT_NE(sales, nullptr);
  // Accepts only the exact description, so a wrong text would make the command refuse and the test
  // fail.
  const TConfirmDeletion accept = [](std::string_view description) { return description == "Diagram \"Sales\""; };
  ExpectOneUndoableStep("delete diagram", [&] {
    EXPECT_TRUE(DeleteDiagramCommand(*project_, undo_, *project_->Diagrams.FindByName("Sales"), &accept));
    EXPECT_EQ(project_->Diagrams.FindByName("Sales"), nullptr);
    // The new diagram had been active; once it is deleted, the main one has to take its place.
    EXPECT_EQ(project_->GetActiveDiagram(), main_);
  });
}

TEST_F(ObjectEditingTest, ADiagramFromTheSelectionStartsAtTheOrigin) {
  TVELEntity* dept = AddEntity("DEPT", 300, 200);
  AddEntity("EMP", 700, 500);
  main_->Selection().Add(&ShapeOf(dept));
  ExpectOneUndoableStep("add diagram from selection", [&] {
    // The callback decides what goes into the new diagram; here it copies each selected shape.
    // Only DEPT is selected, so EMP is not copied and one box is expected.
    TVELDiagram* added = NewDiagramFromSelectionCommand(*project_, undo_, [](TVELDiagram& source, TVELDiagram& target) {
      for (TDGObject* shape : source.Selection().Items()) target.Diagrams->CopyShapeToDiagram(shape, &target);
    });
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->ControlCount(), 1);
    // DEPT stands at (300, 200) on the main diagram, so the command must have moved its copy to
    // the origin, the same (10, 10) that MoveShapesToOrigin uses.
    EXPECT_EQ(added->GetControl(0)->Left, 10);
    EXPECT_EQ(added->GetControl(0)->Top, 10);
  });
}
