// The relationship editor's work on the model without its window: the apply
// that checks everything before it writes, the pending key pairs, the
// picture's geometry, the new relationship's choices, and the two commands
// with their undo actions.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "diagram/zDiagram.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/editors/zLinkedAttributePairs.h"
#include "ui/editors/zNewRelationshipEntities.h"
#include "ui/editors/zRelationshipCommands.h"
#include "ui/editors/zRelationshipEditState.h"
#include "ui/editors/zRelationshipExampleGeometry.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "zFixedMetricsCanvas.h"
#include "zModelTestSupport.h"

namespace {

std::string RelationshipRefusalText(const std::function<void()>& f) {
  try {
    f();
  } catch (const EVELError& e) {
    return e.Message();
  }
  return "(no error)";
}

class RelationshipEditTest : public ::testing::Test {
protected:
  TFixtureTargetsScope targets_;
  TFixedScratchCanvasScope metrics_;
  std::unique_ptr<TVELProject> project_;
  TVELUndoList undo_;
  TVELEntity* boss_ = nullptr;
  TVELEntity* worker_ = nullptr;
  TVELRelationship* rel_ = nullptr;

  void Open(const std::string& target) {
    project_ = std::make_unique<TVELProject>();
    project_->DataDictionary.SetTargetDBMS(target);
    project_->Diagrams.AddMainDiagram();
    undo_.DataDictionary = &project_->DataDictionary;
    AppContext().ActiveProject = project_.get();
    boss_ = Entity("Boss");
    Key(Attr(boss_, "boss_id"));
    Attr(boss_, "boss_name", "VARCHAR(20)");
    worker_ = Entity("Worker");
    Key(Attr(worker_, "worker_id"));
    rel_ = AddRelationshipBetween(project_->DataDictionary, boss_, worker_, TVELRelationshipType::NonIdentifying);
    rel_->SetNameTemplate("R_boss");
    rel_->CreateMissingFKAttributes();
  }
  void SetUp() override { Open("full"); }
  void TearDown() override { AppContext().ActiveProject = nullptr; }

  TVELEntity* Entity(const std::string& name, const std::string& schema = "") {
    return AddTopObject<TVELEntity>(project_->DataDictionary, name, schema);
  }
  static TVELAttribute* Key(TVELAttribute* attribute) {
    attribute->SetPrimaryKey(true);
    return attribute;
  }
  std::string Text() const { return project_->DataDictionary.SaveToXML(); }
  // The model's text less its last identifier, which an undone creation
  // leaves counted on purpose: identifiers are never handed out twice.
  std::string TextWithoutLastID() const {
    std::string text = Text();
    const std::size_t at = text.find("<LASTID>");
    if (at != std::string::npos) text.erase(at, text.find("</LASTID>", at) - at);
    return text;
  }
  void Undo() { UndoLastActionQuietly(undo_, *project_); }
};

// ---------------------------------------------------------------- apply

TEST_F(RelationshipEditTest, ApplyWritesEveryValueAndMovesTheKeyWithTheType) {
  TRelationshipEditState state(*rel_);
  TRelationshipEditValues v = state.ReadValues();
  EXPECT_EQ(v.NameTemplate, "R_boss");
  EXPECT_EQ(v.TypeIndex, 1);
  v.NameTemplate = "R_%parent%";
  v.FKNameTemplate = "FK_%RELNAME%";
  v.ParentPhrase = "leads";
  v.ChildPhrase = "follows";
  v.Cardinality = 1;
  v.TypeIndex = 0;
  v.MandatoryParent = true;
  v.DeleteRule = "Cascade";
  v.UpdateRule = "Set Null";
  v.Note = "n";
  v.ToDo = "t";
  v.ConstraintOptions = "DEFERRABLE";
  state.Apply(v, nullptr);

  EXPECT_EQ(rel_->GetName(), "R_Boss");
  EXPECT_EQ(rel_->FKConstraint->NameTemplate, "FK_%RELNAME%");
  EXPECT_EQ(rel_->FKConstraint->GetName(), "FK_R_Boss");
  EXPECT_EQ(rel_->ParentPhrase, "leads");
  EXPECT_EQ(rel_->ChildPhrase, "follows");
  EXPECT_EQ(rel_->Cardinality, TVELCardinality::OneOrMore);
  EXPECT_EQ(rel_->RelationshipType, TVELRelationshipType::Identifying);
  EXPECT_TRUE(rel_->MandatoryParent);
  EXPECT_EQ(rel_->DeleteRule, TVELReferentialAction::Cascade);
  EXPECT_EQ(rel_->UpdateRule, TVELReferentialAction::SetNull);
  EXPECT_EQ(rel_->Note, "n");
  EXPECT_EQ(rel_->ToDo, "t");
  EXPECT_EQ(rel_->FKConstraint->Options, "DEFERRABLE");
  // The type change ran: the foreign key joined the child's key.
  std::vector<TVELAttribute*> fk;
  rel_->GetFKAttributes(fk);
  ASSERT_EQ(fk.size(), 1u);
  EXPECT_TRUE(fk[0]->IsPrimaryKey());
  EXPECT_TRUE(fk[0]->IsNotNull());
}

TEST_F(RelationshipEditTest, EveryRefusalLeavesTheRelationshipAndItsChildAsTheyWere) {
  Entity("Taken");
  TVELEntity* employee = Entity("Employee");
  Key(Attr(employee, "emp_id"));
  TVELRelationship* self =
      AddRelationshipBetween(project_->DataDictionary, employee, employee, TVELRelationshipType::NonIdentifying);
  self->SetNameTemplate("S");
  // Worker is already an identifying parent of Boss: making Boss -> Worker
  // identifying would close the circle.
  AddRelationshipBetween(project_->DataDictionary, worker_, boss_, TVELRelationshipType::Identifying)
      ->SetNameTemplate("Back");

  struct Case {
    const char* label;
    TVELRelationship* relationship;
    std::function<void(TRelationshipEditValues&)> change;
    std::string message;
    TRelationshipRefusal refusal;
  };
  const std::string longName(69, 'f');
  const std::vector<Case> cases = {
      {"empty name", rel_, [](auto& v) { v.NameTemplate = ""; }, "Relationship name may not be empty.",
       TRelationshipRefusal::Name},
      {"name of another object", rel_, [](auto& v) { v.NameTemplate = "taken"; },
       "Relationship name \"taken\" is not unique.", TRelationshipRefusal::Name},
      {"long FK name", rel_, [&](auto& v) { v.FKNameTemplate = longName; },
       "Foreign key constraint name \"" + longName + "\" is too long. Max length is 68.", TRelationshipRefusal::Other},
      {"identifying self reference", self, [](auto& v) { v.TypeIndex = 0; },
       "A self referencing relationship may not be an identifying relationship.", TRelationshipRefusal::Other},
      {"identifying cycle", rel_,
       [](auto& v) {
         v.TypeIndex = 0;
         v.Cardinality = 3;
         v.DeleteRule = "Cascade";
         v.FKNameTemplate = "FK_X";
       },
       "Recursive relationship. The relationship will not be recursive when you make it's type \"non "
       "identifying\".",
       TRelationshipRefusal::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string before = Text();
    TRelationshipEditState state(*c.relationship);
    TRelationshipEditValues v = state.ReadValues();
    c.change(v);
    EXPECT_EQ(RelationshipRefusalText([&] { state.Apply(v, nullptr); }), c.message);
    EXPECT_EQ(state.LastRefusal(), c.refusal);
    EXPECT_EQ(Text(), before);
  }
}

TEST_F(RelationshipEditTest, EmptyFKNamePassesAndASelfRelationshipStaysNonIdentifying) {
  TRelationshipEditState state(*rel_);
  TRelationshipEditValues v = state.ReadValues();
  v.FKNameTemplate = "";
  EXPECT_EQ(RelationshipRefusalText([&] { state.Apply(v, nullptr); }), "(no error)");

  TVELEntity* employee = Entity("Employee");
  Key(Attr(employee, "emp_id"));
  TVELRelationship* self =
      AddRelationshipBetween(project_->DataDictionary, employee, employee, TVELRelationshipType::NonIdentifying);
  self->SetNameTemplate("S");
  TRelationshipEditState selfState(*self);
  TRelationshipEditValues s = selfState.ReadValues();
  s.ChildPhrase = "manages";
  selfState.Apply(s, nullptr);
  EXPECT_EQ(self->RelationshipType, TVELRelationshipType::NonIdentifying);
  EXPECT_EQ(self->ChildPhrase, "manages");
}

TEST_F(RelationshipEditTest, SubCategoryKeepsTypeCardinalityAndMandatoryFlag) {
  rel_->RelationshipType = TVELRelationshipType::SubCategory;
  rel_->Cardinality = TVELCardinality::ZeroOrOne;
  rel_->MandatoryParent = true;
  TRelationshipEditState state(*rel_);
  const TRelationshipEditShape shape = state.Shape(false);
  EXPECT_TRUE(shape.SubCategory);
  EXPECT_FALSE(shape.Phrases);
  EXPECT_EQ(shape.TypeShift, 24);
  TRelationshipEditValues v = state.ReadValues();
  v.TypeIndex = 0;
  v.Cardinality = 0;
  v.MandatoryParent = false;
  v.Note = "kept";
  state.Apply(v, nullptr);
  EXPECT_EQ(rel_->RelationshipType, TVELRelationshipType::SubCategory);
  EXPECT_EQ(rel_->Cardinality, TVELCardinality::ZeroOrOne);
  EXPECT_TRUE(rel_->MandatoryParent);
  EXPECT_EQ(rel_->Note, "kept");
}

TEST_F(RelationshipEditTest, PoorTargetHidesIntegrityAndFKNamesAndSavesRulesAsNone) {
  Open("poor");
  rel_->DeleteRule = TVELReferentialAction::Cascade;
  TRelationshipEditState state(*rel_);
  const TRelationshipEditShape shape = state.Shape(false);
  EXPECT_FALSE(shape.Integrity);
  EXPECT_FALSE(shape.FKNames);
  EXPECT_FALSE(shape.ConstraintOptionsPage);
  EXPECT_EQ(shape.FKShift, 24);
  EXPECT_EQ(shape.TypeShift, 24);
  // The window's lists hold only what the target offers; with nothing chosen
  // the rule is None.
  TRelationshipEditValues v = state.ReadValues();
  v.DeleteRule = "";
  v.UpdateRule = "";
  state.Apply(v, nullptr);
  EXPECT_EQ(rel_->DeleteRule, TVELReferentialAction::None);

  Open("accesstest");
  const TRelationshipEditShape access = TRelationshipEditState(*rel_).Shape(true);
  EXPECT_FALSE(access.LinkedAttributesPage);
  EXPECT_EQ(access.DeleteRules, (TStringList{"None", "Restrict", "Cascade", "Set Null"}));
}

TEST_F(RelationshipEditTest, FKNameFollowsTheNameTemplateWithoutRegardToCase) {
  TRelationshipEditState state(*rel_);
  const struct {
    const char* fk;
    const char* name;
    const char* expanded;
  } cases[] = {
      {"FK_%RELNAME%", "R_boss", "FK_R_boss"},
      {"FK_%relname%_%RelName%", "R", "FK_R_R"},
      {"FK_%RELNAME%", "R_%parent%", "FK_R_Boss"},
      {"FK_%child%", "ignored", "FK_Worker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fk);
    EXPECT_EQ(state.ExpandedFKName(c.fk, c.name), c.expanded);
  }
  EXPECT_EQ(state.ExpandedName("R_%child%"), "R_Worker");
}

TEST(RelationshipEditRules, MandatoryBoxAndStoredType) {
  EXPECT_FALSE(MandatoryParentEditable(0, false));
  EXPECT_TRUE(MandatoryParentEditable(1, false));
  EXPECT_FALSE(MandatoryParentEditable(1, true));
  EXPECT_EQ(StoredRelationshipType(0, false, false), 0);
  EXPECT_EQ(StoredRelationshipType(0, false, true), 1);
  EXPECT_EQ(StoredRelationshipType(1, false, false), 1);
  EXPECT_EQ(StoredRelationshipType(0, true, false), 2);
}

// ---------------------------------------------------------------- pairs

TEST_F(RelationshipEditTest, PairsArrangeAndApplyInKeyOrder) {
  TVELEntity* parent = Entity("P");
  TVELAttribute* a = Attr(parent, "A");
  Attr(parent, "B");
  TVELAttribute* c = Attr(parent, "C");
  TVELEntity* child = Entity("Ch");
  TVELAttribute* x = Attr(child, "x");
  TVELAttribute* y = Attr(child, "y");
  TVELRelationship* r = AddRelationshipBetween(project_->DataDictionary, parent, child);
  r->AddPair(c->ID, x->ID);
  r->AddPair(a->ID, y->ID);

  TLinkedAttributePairs pairs;
  pairs.Load(*r);
  EXPECT_EQ(pairs.ArrangeTexts(), (TStringList{"C <-> x", "A <-> y"}));
  pairs.AutoArrange(*parent);
  EXPECT_EQ(pairs.ArrangeTexts(), (TStringList{"A <-> y", "C <-> x"}));
  pairs.Apply(*r);
  ASSERT_EQ(r->PairCount(), 2);
  EXPECT_EQ(r->GetPair(0)->KeyID, a->ID);
  EXPECT_EQ(r->GetPair(0)->ForeignKeyID, y->ID);
  EXPECT_EQ(r->GetPair(1)->KeyID, c->ID);
  EXPECT_EQ(r->GetPair(1)->ForeignKeyID, x->ID);

  pairs.Reorder({1, 1, 7, 0});
  EXPECT_EQ(pairs.ArrangeTexts(), (TStringList{"C <-> x", "A <-> y"}));
  EXPECT_EQ(FindAttributeByText(parent, "c"), c);
  EXPECT_EQ(FindAttributeByText(parent, "nope"), nullptr);

  TLinkedAttributePairs none;
  none.Load(*r);
  none.ParentAttributes.clear();
  none.ChildAttributes.clear();
  none.Apply(*r);
  EXPECT_EQ(r->PairCount(), 0);
}

TEST_F(RelationshipEditTest, LinkStatesDecideConnectAndDisconnect) {
  TVELEntity* parent = Entity("P");
  TVELAttribute* a = Attr(parent, "A");
  TVELAttribute* b = Attr(parent, "B");
  TVELEntity* child = Entity("Ch");
  TVELAttribute* x = Attr(child, "x");
  TVELAttribute* y = Attr(child, "y");
  TLinkedAttributePairs pairs;
  pairs.ParentAttributes = {a};
  pairs.ChildAttributes = {x};
  const struct {
    TVELAttribute* parent;
    TVELAttribute* child;
    TLinkState state;
  } cases[] = {
      {a, x, lsLinked}, {b, y, lsFree}, {a, y, lsNone}, {b, x, lsNone}, {nullptr, y, lsNone}, {b, nullptr, lsNone},
  };
  for (const auto& c : cases) EXPECT_EQ(pairs.LinkState(c.parent, c.child), c.state);

  EXPECT_FALSE(pairs.LinkOrUnlink(a, y));
  EXPECT_TRUE(pairs.LinkOrUnlink(b, y));
  EXPECT_EQ(pairs.Count(), 2);
  EXPECT_TRUE(pairs.LinkOrUnlink(a, x));
  EXPECT_EQ(pairs.ParentAttributes, (std::vector<TVELAttribute*>{b}));
  EXPECT_EQ(pairs.ChildAttributes, (std::vector<TVELAttribute*>{y}));

  EXPECT_STREQ(LinkButtonLook(lsLinked).Caption, "Disconnect");
  EXPECT_EQ(LinkButtonLook(lsLinked).FontColor, clGreen);
  EXPECT_STREQ(LinkButtonLook(lsFree).Caption, "Connect");
  EXPECT_EQ(LinkButtonLook(lsFree).FontColor, clWhite);
  EXPECT_STREQ(LinkButtonLook(lsNone).Caption, "Unlinked");
  EXPECT_EQ(LinkButtonLook(lsNone).FontColor, clRed);
  EXPECT_FALSE(LinkButtonLook(lsNone).Enabled);
}

TEST(LinkedAttributesGeometry, LineEndsStayInsideTheLinkArea) {
  const struct {
    int position, top, expected;
  } cases[] = {{0, 0, 8}, {2, 0, 40}, {2, 1, 24}, {0, 3, 0}, {20, 0, 100}};
  for (const auto& c : cases) EXPECT_EQ(LinkEndY(c.position, c.top, 16, 100), c.expected) << c.position;

  const std::vector<TLinkStroke> strokes = LinkStrokes(10, 50);
  ASSERT_EQ(strokes.size(), 11u);
  EXPECT_EQ(strokes[0].From, (TPoint{0, 10}));
  EXPECT_EQ(strokes[1].From, (TPoint{100, 50}));
  EXPECT_EQ(strokes[2].To, (TPoint{12, 10}));
  EXPECT_EQ(strokes[3].From, (TPoint{1, 9}));
  EXPECT_EQ(strokes[10].To, (TPoint{96, 54}));
}

// ---------------------------------------------------------------- picture

TEST(RelationshipExampleGeometryTest, MarksLineAndLettersFollowNotationAndValues) {
  const auto measure = [](std::string_view text, bool) { return TSize{7 * static_cast<int32_t>(text.size()), 13}; };
  const struct {
    const char* label;
    int notation, type, cardinality;
    bool mandatory;
    bool dashed;
    std::vector<int32_t> parentMarks, childMarks;
    const char* letter;
  } cases[] = {
      {"IDEF1X non-identifying zero or one", 1, 1, 2, false, true, {5}, {4}, "Z"},
      {"IDEF1X identifying one or more", 1, 0, 1, true, false, {}, {4}, "P"},
      {"IDEF1X exactly one, mandatory", 1, 1, 3, true, true, {}, {4}, "1"},
      {"IDEF1X zero or more", 1, 0, 0, true, false, {}, {4}, ""},
      {"relational mandatory zero or more", 0, 0, 0, true, false, {3}, {1, 2}, ""},
      {"relational one or more", 0, 1, 1, false, true, {2}, {1, 3}, ""},
      {"relational zero or one", 0, 1, 2, false, true, {2}, {2}, ""},
      {"relational exactly one", 0, 1, 3, false, true, {2}, {3}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TRelationshipExampleValues v;
    v.ParentName = "Boss";
    v.ChildName = "Worker";
    v.Notation = c.notation;
    v.RelationshipType = c.type;
    v.Cardinality = c.cardinality;
    v.MandatoryParent = c.mandatory;
    const TRelationshipExampleGeometry g = RelationshipExampleGeometry(v, 300, 112, measure);
    EXPECT_EQ(g.Dashed, c.dashed);
    EXPECT_EQ(g.RoundedBoxes, c.notation == 0);
    EXPECT_EQ(g.ParentMarks, c.parentMarks);
    EXPECT_EQ(g.ChildMarks, c.childMarks);
    EXPECT_EQ(g.ParentMarkBox, (TRect{100, 49, 122, 63}));
    EXPECT_EQ(g.ChildMarkBox, (TRect{178, 49, 200, 63}));
    EXPECT_EQ(g.LineFrom, (TPoint{100, 56}));
    EXPECT_EQ(g.LineTo, (TPoint{200, 56}));
    // Names centred in their boxes, then the letter right-aligned 6 px before the child box.
    ASSERT_EQ(g.Texts.size(), std::string(c.letter).empty() ? 2u : 3u);
    EXPECT_EQ(g.Texts[0].At, (TPoint{(100 - 28) / 2, (112 - 13) / 2}));
    EXPECT_EQ(g.Texts[1].At, (TPoint{200 + (100 - 42) / 2, (112 - 13) / 2}));
    if (g.Texts.size() == 3) {
      EXPECT_EQ(g.Texts[2].Text, c.letter);
      EXPECT_EQ(g.Texts[2].At, (TPoint{200 - 7 - 6, 62}));
    }
  }
  TRelationshipExampleValues phrases;
  phrases.FromPhrase = "leads";
  phrases.ToPhrase = "  ";
  const TRelationshipExampleGeometry g = RelationshipExampleGeometry(phrases, 300, 112, measure);
  ASSERT_EQ(g.Texts.size(), 3u);
  EXPECT_EQ(g.Texts[0].At, (TPoint{108, 56 - 13 - 8}));
}

TEST(RelationshipExampleGeometryTest, DrawingPutsTheDashedLineMarksAndLetterOnTheCanvas) {
  TFixedMetricsCanvas canvas;
  TRelationshipExampleValues v;
  v.ParentName = "Boss";
  v.ChildName = "Worker";
  v.Notation = 1;
  v.RelationshipType = 1;
  v.Cardinality = 2;
  v.ToPhrase = "works for";
  DrawRelationshipExample(canvas, v, 300, 112, TFont(), clCream);
  bool dashedLine = false, filledDotAtChild = false, letter = false, phrase = false;
  for (const TCanvasCall& call : canvas.Calls()) {
    if (call.Kind == TCanvasCallKind::Line && call.Pen.Style == psDash && call.Rect == TRect{100, 56, 200, 56})
      dashedLine = true;
    if (call.Kind == TCanvasCallKind::Ellipse && call.Brush.Style == bsSolid && call.Rect.Left >= 178)
      filledDotAtChild = true;
    if (call.Kind == TCanvasCallKind::TextOut && call.Text == "Z") letter = (call.Font.Style & fsBold) != 0;
    if (call.Kind == TCanvasCallKind::TextOut && call.Text == "works for") phrase = call.Rect.Left == 200 - 63 - 8;
  }
  EXPECT_TRUE(dashedLine);
  EXPECT_TRUE(filledDotAtChild);
  EXPECT_TRUE(letter);
  EXPECT_TRUE(phrase);
  // The tools come back as they were.
  EXPECT_EQ(canvas.Pen.Style, psSolid);
}

// ---------------------------------------------------------------- new relationship

TEST_F(RelationshipEditTest, ChoicesAreTheEntitiesOnTheDiagramSortedWithSchemasForTwins) {
  TVELDiagram* diagram = project_->Diagrams.AddDiagram();
  auto add = [&](const std::string& name, const std::string& schema) {
    auto* entity =
        dynamic_cast<TVELEntity*>(project_->AddObjectToDiagram(TVELObjectType::Entity, diagram, 10, 10, -1, -1));
    entity->SetName(name);
    entity->Schema = schema;
    return entity;
  };
  TVELEntity* sales = add("Orders", "sales");
  TVELEntity* hr = add("orders", "hr");
  TVELEntity* plain = add("Customer", "sales");
  const std::vector<TEntityChoice> choices = NewRelationshipChoices(diagram);
  ASSERT_EQ(choices.size(), 3u);
  EXPECT_EQ(choices[0].Text, "Customer");
  EXPECT_EQ(choices[0].Entity, plain);
  EXPECT_EQ(choices[1].Text, "orders (hr)");
  EXPECT_EQ(choices[1].Entity, hr);
  EXPECT_EQ(choices[2].Text, "Orders (sales)");
  EXPECT_EQ(choices[2].Entity, sales);
  // Boss and Worker have no shape on this diagram.
  EXPECT_EQ(NewRelationshipChoices(nullptr).size(), 0u);

  EXPECT_EQ(RelationshipRefusalText([] { ValidateNewRelationship("", ""); }), "Parent entity is required.");
  EXPECT_EQ(RelationshipRefusalText([] { ValidateNewRelationship("Boss", ""); }), "Child entity is required.");
  EXPECT_EQ(RelationshipRefusalText([] { ValidateNewRelationship("Boss", "Boss"); }), "(no error)");
}

// ---------------------------------------------------------------- commands

TEST_F(RelationshipEditTest, EditCommandKeepsItsActionOnlyWhenAcceptedAndUndoesWholly) {
  const std::string before = Text();
  auto change = [](TVELRelationship& r, int) {
    TRelationshipEditState state(r);
    TRelationshipEditValues v = state.ReadValues();
    v.TypeIndex = 0;
    v.ChildPhrase = "x";
    state.Apply(v, nullptr);
    return true;
  };
  EXPECT_FALSE(EditRelationshipCommand(*project_, undo_, *rel_, 0, [](TVELRelationship&, int) { return false; }));
  EXPECT_EQ(undo_.Count(), 0);
  EXPECT_TRUE(EditRelationshipCommand(*project_, undo_, *rel_, 0, change));
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "edit relationship");
  EXPECT_NE(Text(), before);
  Undo();
  EXPECT_EQ(Text(), before);
}

TEST_F(RelationshipEditTest, AddCommandMakesANonIdentifyingRelationshipAndCancelTakesItAllBack) {
  TVELDiagram* diagram = project_->Diagrams.GetMainDiagram();
  project_->Diagrams.CreateShapeIfMissing(boss_, diagram);
  project_->Diagrams.CreateShapeIfMissing(worker_, diagram);
  const std::string before = TextWithoutLastID();
  const int attributes = worker_->Attributes.Count();
  auto ask = [&](int32_t& parent, int32_t& child) {
    parent = worker_->ID;
    child = boss_->ID;
    return true;
  };
  TVELRelationship* seen = nullptr;
  auto cancel = [&](TVELRelationship& r, int) {
    seen = &r;
    EXPECT_EQ(r.RelationshipType, TVELRelationshipType::NonIdentifying);
    EXPECT_EQ(r.PairCount(), 1);
    return false;
  };
  EXPECT_EQ(AddRelationshipCommand(*project_, undo_, *diagram, ask, cancel), nullptr);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(diagram->ConnectorCount(), 0);
  EXPECT_EQ(TextWithoutLastID(), before);
  EXPECT_EQ(worker_->Attributes.Count(), attributes);
  EXPECT_EQ(undo_.Count(), 0);

  EXPECT_EQ(AddRelationshipCommand(*project_, undo_, *diagram, [](int32_t&, int32_t&) { return false; }, cancel),
            nullptr);
  TVELRelationship* made =
      AddRelationshipCommand(*project_, undo_, *diagram, ask, [](TVELRelationship&, int) { return true; });
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetParentEntity(), worker_);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "add relationship");
  Undo();
  EXPECT_EQ(TextWithoutLastID(), before);
}

}  // namespace
