// The clipboard text: its header, what a copy takes from the diagram, and
// which texts a paste accepts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zClipboardText.h"
#include "project/zObjectEditing.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

class ClipboardTextTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  std::unique_ptr<TVELProject> project_ = std::make_unique<TVELProject>();
  TVELDataDictionary& model_ = project_->DataDictionary;
  TVELDiagram* main_ = nullptr;
  TVELUndoList undo_;

  ClipboardTextTest() {
    model_.SetTargetDBMS("full");
    main_ = project_->Diagrams.AddMainDiagram();
    undo_.DataDictionary = &model_;
  }

  TVELEntity* AddEntity(const std::string& name, int32_t left) {
    auto* entity =
        static_cast<TVELEntity*>(project_->AddObjectToDiagram(TVELObjectType::Entity, main_, left, 10, -1, -1));
    entity->SetName(name);
    Attr(entity, name + "_ID")->SetPrimaryKey(true);
    return entity;
  }
  TVELRelationship* Relate(TVELEntity* parent, TVELEntity* child) {
    auto* relationship = static_cast<TVELRelationship*>(
        project_->AddObjectToDiagram(TVELObjectType::Relationship, main_, 0, 0, parent->ID, child->ID));
    relationship->CreateMissingFKAttributes();
    return relationship;
  }
};

}  // namespace

TEST_F(ClipboardTextTest, OneCopiedEntityGivesTheHeaderThenALineBreakAndItsElement) {
  TVELEntity* orders = AddEntity("ORDERS", 10);
  const std::string text =
      ComposeClipboardText({project_->CopySelectionToText(ObjectsToCopy(*main_, main_->ShapeOf(orders)), main_)});
  EXPECT_EQ(text.substr(0, 41), "***VARLO CLIPBOARD FORMATVERSION:60***\r\n<");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_NE(text.find("<ENTC>"), std::string::npos);
}

TEST_F(ClipboardTextTest, ACopyTakesTheSelectedBoxesAndOnlyTheLinesBetweenThem) {
  TVELEntity* a = AddEntity("A", 10);
  TVELEntity* b = AddEntity("B", 200);
  TVELEntity* c = AddEntity("C", 400);
  TVELRelationship* ab = Relate(a, b);
  TVELRelationship* ac = Relate(a, c);
  TDGSelection& selection = main_->Selection();
  selection.Add(main_->ShapeOf(a));
  selection.Add(main_->ShapeOf(b));
  selection.Add(main_->ShapeOf(ac));  // one end left out: not copied
  EXPECT_EQ(ObjectsToCopy(*main_, nullptr), (std::vector<TVELNamedObject*>{a, b, ab}));
  // The clicked shape alone, whatever is selected.
  EXPECT_EQ(ObjectsToCopy(*main_, main_->ShapeOf(c)), (std::vector<TVELNamedObject*>{c}));

  // Pasted, the copied line joins the new boxes.
  const std::string body = ClipboardBody(ComposeClipboardText(
      {project_->CopySelectionToText(ObjectsToCopy(*main_, nullptr), main_)}));
  PasteObjectsCommand(*project_, undo_, *main_, body);
  TVELEntity* newA = model_.FindEntity("A1");
  TVELEntity* newB = model_.FindEntity("B1");
  ASSERT_NE(newA, nullptr);
  ASSERT_NE(newB, nullptr);
  int joined = 0;
  for (TVELNamedObject* object : model_)
    if (auto* r = dynamic_cast<TVELRelationship*>(object); r && r != ab && r != ac) {
      EXPECT_EQ(r->GetParentEntity(), newA);
      EXPECT_EQ(r->GetChildEntity(), newB);
      ++joined;
    }
  EXPECT_EQ(joined, 1);
}

TEST_F(ClipboardTextTest, OnlyTextOpeningWithTheExactHeaderHasABody) {
  const std::string header(kClipboardHeader);
  struct TCase {
    std::string text;
    std::string body;
  };
  const TCase cases[] = {
      {"", ""},
      {"<ENT><NAME>X</NAME></ENT>", ""},                   // elements without the header
      {header, ""},                                        // the header alone
      {header + "\r\n", ""},                               // no "<" follows
      {" " + header + "\r\n<ENT>", ""},                    // something before it
      {"***varlo clipboard formatversion:60***\r\n<ENT>", ""},
      {header + "\r\n<ENT>\r\n</ENT>\r\n", "<ENT>\r\n</ENT>\r\n"},
      // Line breaks another program changed come back as CR LF.
      {header + "\n<ENT>\n</ENT>", "<ENT>\r\n</ENT>\r\n"},
      {header + "\r<A>\r\r\n<B>", "<A>\r\n\r\n<B>\r\n"},
      // Bytes beyond ASCII pass unchanged.
      {header + "<NAME>Gr\xC3\xB6\xC3\x9F" "e</NAME>", "<NAME>Gr\xC3\xB6\xC3\x9F" "e</NAME>\r\n"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ClipboardBody(c.text), c.body) << c.text;
}
