// Every command the main window and the editors run, on one small project,
// from a table: the editors' commands and controllers, the main window's
// object commands, and the project's steps that take an undo list without
// being named commands (the project's own table runs those). A command that
// is an undo step leaves exactly one, and undoing it gives back the project
// text byte for byte; an edit without a step leaves none and undoing what the
// list holds keeps it; a command that changes nothing (a cancel, a copy)
// leaves neither a step nor a change. The table is checked against the
// headers, so a new command needs a row.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "model/zIndex.h"
#include "project/zAlignShapes.h"
#include "project/zApplyLayout.h"
#include "project/zDefaultObjectOptions.h"
#include "project/zFormatShapes.h"
#include "project/zReplaceDataTypes.h"
#include "project/zSchemaAssignments.h"
#include "project/zSearchReplace.h"
#include "ui/editors/zAttributeCommands.h"
#include "ui/editors/zDiagramObjects.h"
#include "ui/editors/zEntityEditController.h"
#include "ui/editors/zLabelChanges.h"
#include "model/zLabels.h"
#include "ui/editors/zGridEditController.h"
#include "ui/editors/zRelationshipCommands.h"
#include "ui/main/zObjectCommands.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "zCommandTableFixture.h"
#include "zUiTestSupport.h"

namespace {

// What the user is left with: one undo step, an edit without a step of its
// own, or no change at all.
enum class TWindowStep { Undoable, None, Nothing };

class WindowCommandTableTest;

struct TWindowCommandRow {
  // "<header>.<function>", as the headers declare it.
  const char* Name;
  TWindowStep Step;
  std::function<void(WindowCommandTableTest&)> Run;
  // What the row needs beyond the common project, done before the text is
  // taken and left out of the undo list.
  std::function<void(WindowCommandTableTest&)> Prepare = nullptr;
};

// The open project, diagram and undo list are the table's while a row runs;
// questions are answered yes.
class WindowCommandTableTest : public TCommandTableProject, public ::testing::WithParamInterface<TWindowCommandRow> {
public:
  void SetUp() override {
    EnsureWidgetApplication();
    TCommandTableProject::SetUp();
    saved_ = {AppContext().ActiveProject, AppContext().ActiveDiagram, AppContext().UndoList};
    AppContext().ActiveProject = project_.get();
    AppContext().ActiveDiagram = main_;
    AppContext().UndoList = &undo_;
    prompter_.ConfirmAnswer = true;
    prompter_.Echo = false;
  }
  void TearDown() override {
    AppContext().ActiveProject = saved_.Project;
    AppContext().ActiveDiagram = saved_.Diagram;
    AppContext().UndoList = saved_.Undo;
  }

  const TVELSearchOptions kItemsToLines{"items", "lines", false, true, false};
  int SearchItems(TVELNamedObjectsList& hits) {
    TVELObjectRefs objects;
    model_.GetAllObjects(objects);
    return SearchModel(kItemsToLines, nullptr, &hits, objects, {"Entity_ObjectName"});
  }

  TDGEntityControl& EntityBox(TVELEntity* entity) { return dynamic_cast<TDGEntityControl&>(Box(entity)); }
  void Select(std::initializer_list<TVELNamedObject*> objects) {
    main_->Selection().Clear();
    for (TVELNamedObject* object : objects) main_->Selection().Add(&Box(object));
  }

private:
  struct {
    TVELProject* Project;
    TVELDiagram* Diagram;
    TVELUndoList* Undo;
  } saved_{};
  TVELHeadlessPrompter prompter_;
  TVELPrompterScope prompterScope_{prompter_};
};

void PrintTo(const TWindowCommandRow& row, std::ostream* out) { *out << row.Name; }

// "<header stem>.<name>" of every declaration in the headers for which
// `take` says yes (given the name and the parameter text), and of every
// class named "...Controller".
std::set<std::string> Declared(const std::vector<std::filesystem::path>& headers,
                               const std::function<bool(const std::string&, const std::string&)>& take) {
  std::set<std::string> names;
  const std::regex declaration(R"(\b([A-Z]\w*)\s*\(([^;{]*?)\)\s*(?:const\s*)?(?:override\s*)?;)");
  const std::regex controller(R"(\bclass\s+(T\w*Controller)\b)");
  for (const std::filesystem::path& header : headers) {
    const std::string body = SourceWithoutComments(header);
    const std::string stem = header.stem().string();
    for (std::sregex_iterator it(body.begin(), body.end(), declaration), end; it != end; ++it)
      if (take((*it)[1].str(), (*it)[2].str())) names.insert(stem + "." + (*it)[1].str());
    for (std::sregex_iterator it(body.begin(), body.end(), controller), end; it != end; ++it)
      names.insert(stem + "." + (*it)[1].str());
  }
  return names;
}

bool IsCommandName(const std::string& name) { return name.ends_with("Command"); }
bool TakesUndoList(const std::string& parameters) { return parameters.find("TVELUndoList") != std::string::npos; }

// The commands the windows run: the editors' and dialogs' commands and
// controllers, every routine of the main window's object commands, and the
// project's steps on an undo list that are not named commands.
std::set<std::string> WindowCommands() {
  const auto own = [](const std::string& file) { return file.starts_with("z"); };
  std::set<std::string> names;
  for (const char* folder : {"ui/editors", "ui/dialogs", "ui/main"})
    names.merge(Declared(SourceHeaders(folder, own), [](const std::string& name, const std::string& parameters) {
      return IsCommandName(name) || TakesUndoList(parameters);
    }));
  names.merge(Declared(SourceHeaders("ui/main", [](const std::string& file) { return file == "zObjectCommands.h"; }),
                       [](const std::string&, const std::string&) { return true; }));
  names.merge(Declared(SourceHeaders("project", [](const std::string&) { return true; }),
                       [](const std::string& name, const std::string& parameters) {
                         return !IsCommandName(name) && TakesUndoList(parameters);
                       }));
  return names;
}

// Declarations the table leaves to others, and why.
const std::set<std::string> kWindowElsewhere = {
    // Record into the action their caller holds open; run inside the rows
    // named beside them.
    "zObjectEditing.RecordModelObjectDeletion",     // DeleteModelObjectCommand
    "zObjectEditing.DeleteShapesInAction",          // DeleteShapesCommand
    "zObjectEditing.CheckOrphanedRelationships",    // CheckOrphanedRelationshipsCommand
    "zObjectEditing.DeleteModelObject",             // DeleteModelObjectCommand
    "zAttributeCommands.Apply",                     // zAttributeCommands.AttributeColorsCommand
    "zAttributeCommands.ApplyAttributeColorsCommand",  // zAttributeCommands.AttributeColorsCommand
    "zDiagramObjects.ApplyDiagramObjects",          // zDiagramObjects.EditDiagramCommand
    "zGridEditController.DomainStep",               // zGridEditController.WriteBack
    // The undo machinery itself, tested in test_undo_transaction.cpp.
    "zUndo.UndoLastActionQuietly",
    "zUndoTransaction.TVELUndoTransaction",
    "zValueChange.RunValueWrites",
    // Open a modal window around a command whose row is named beside them;
    // the main window's tests drive the windows.
    "zObjectCommands.EditObject",          // EditRelationshipCommand, TEntityEditController, TGridEditController
    "zObjectCommands.EditDiagramObject",   // zDiagramObjects.EditDiagramCommand
    "zObjectCommands.AddRelationship",     // zRelationshipCommands.AddRelationshipCommand
    "zObjectCommands.EditGridObjects",     // zGridEditController.WriteBack
    // Installs a hook; changes nothing.
    "zObjectCommands.InstallEditObjectHook",
};

std::vector<TWindowCommandRow> WindowCommandRows() {
  using T = WindowCommandTableTest;
  using S = TWindowStep;
  return {
      // ---- the project's steps on an undo list
      {"zAlignShapes.AlignSelectedShapes", S::Undoable,
       [](T& t) {
         t.Select({t.customer_, t.items_});
         AlignSelectedShapes(*t.main_, &t.undo_, 1, 0);
       }},
      {"zApplyLayout.ApplyWorkingLayout", S::Undoable,
       // The second diagram stands for the laid-out copy.
       [](T& t) { ApplyWorkingLayout(*t.sales_, *t.main_, &t.undo_); },
       [](T& t) {
         // A laid-out copy holds every shape of the diagram it is for.
         t.project_->Diagrams.CopyShapeToDiagram(t.main_->ShapeOf(t.orders_), t.sales_);
         t.project_->Diagrams.CopyShapeToDiagram(t.main_->ShapeOf(t.placed_), t.sales_);
         t.Box(t.customer_, t.sales_).Left += 200;
       }},
      {"zDefaultObjectOptions.ApplyTableOptionsToAllEntities", S::Undoable,
       [](T& t) { ApplyTableOptionsToAllEntities(*t.project_, &t.undo_, "ENGINE=MEMORY"); }},
      {"zDefaultObjectOptions.ApplyIndexOptionsToAllIndexes", S::Undoable,
       [](T& t) { ApplyIndexOptionsToAllIndexes(*t.project_, &t.undo_, "WITH FILLFACTOR = 70"); },
       [](T& t) {
         auto* index = t.items_->AddChild<TVELIndex>(false);
         index->SetName("IX_ITEMS_NOTE");
         index->AddColumn(t.items_->Attributes.GetItem(t.items_->Attributes.Count() - 1), "");
       }},
      {"zFormatShapes.ChangeFillColor", S::Undoable,
       [](T& t) { ChangeFillColor({&t.Box(t.customer_), &t.Box(t.note_)}, clYellow, t.undo_); }},
      {"zFormatShapes.ChangeLineColor", S::Undoable,
       [](T& t) { ChangeLineColor({&t.Box(t.customer_), &t.Line(t.placed_)}, clRed, t.undo_); }},
      {"zFormatShapes.ChangeLineStyle", S::Undoable,
       [](T& t) { ChangeLineStyle({&t.Box(t.note_)}, psDash, t.undo_); }},
      {"zFormatShapes.ChangeLineWidth", S::Undoable,
       [](T& t) { ChangeLineWidth({&t.Box(t.note_), &t.Box(t.group_)}, 3, &t.undo_); }},
      {"zFormatShapes.ChangeFont", S::Undoable,
       [](T& t) {
         const std::function<TFont(const TFont&)> bigger = [](const TFont& font) {
           TFont larger = font;
           larger.Size += 4;
           return larger;
         };
         ChangeFont({&t.Box(t.note_), &t.Box(t.group_)}, &bigger, t.undo_);
       }},
      {"zFormatShapes.StraightenAllConnectors", S::Undoable,
       [](T& t) { StraightenAllConnectors(*t.main_, t.undo_); }, [](T& t) { t.Line(t.placed_).SetRouting(2); }},
      {"zFormatShapes.StraightenLine", S::Undoable, [](T& t) { StraightenLine(t.Line(t.placed_), t.undo_); },
       [](T& t) { t.Line(t.placed_).SetRouting(2); }},
      {"zFormatShapes.ChangeLineRouting", S::Undoable,
       [](T& t) { ChangeLineRouting(t.Line(t.placed_), 2, t.undo_); }},
      {"zReplaceDataTypes.ReplaceDataTypesInHits", S::Undoable,
       [](T& t) {
         TVELDataTypeCriteria criteria{"VARCHAR(20)"};
         criteria.IgnoreLength = true;
         criteria.IgnorePrecision = true;
         criteria.ReplaceType = "INTEGER";
         TVELNamedObjectsList hits;
         ASSERT_GT(FindDataTypeHits(t.model_, criteria, hits), 0);
         ReplaceDataTypesInHits(hits, criteria, t.model_, &t.undo_);
       }},
      {"zSchemaAssignments.Apply", S::Undoable,
       [](T& t) {
         TVELSchemaAssignments work(t.model_);
         work.AddSchema("sales");
         work.ChangeMarks(TVELMarkChange::Select);
         work.ApplySchemaToMarked("sales");
         work.Apply(t.model_, &t.undo_);
       }},
      {"zSearchReplace.ReplaceInSearchResults", S::Undoable,
       [](T& t) {
         TVELNamedObjectsList hits;
         ASSERT_GT(t.SearchItems(hits), 0);
         ReplaceInSearchResults(t.kItemsToLines, hits, &t.undo_);
       },
       // A search itself fills in the key columns of a relationship made by
       // connecting two boxes, which no undo step holds: the project starts
       // as one searched before.
       [](T& t) {
         TVELNamedObjectsList hits;
         t.SearchItems(hits);
       }},

      // ---- the editors
      {"zAttributeCommands.CopyAttributes", S::Undoable,
       [](T& t) { CopyAttributes(*t.customer_, {"CUSTOMER_NOTE"}, {t.items_, t.orders_}, t.model_, &t.undo_); }},
      {"zAttributeCommands.CopyAttributesCommand", S::Undoable,
       [](T& t) { CopyAttributesCommand(*t.orders_, {"ORDERS_NOTE"}, {t.items_}, t.model_); }},
      {"zAttributeCommands.SortModelAttributes", S::Undoable,
       [](T& t) { SortModelAttributes(t.model_, "PR", &t.undo_); },
       [](T& t) { Attr(t.items_, "ITEMS_CODE")->SetPrimaryKey(true); }},
      {"zAttributeCommands.SortAttributesCommand", S::Undoable,
       [](T& t) { SortAttributesCommand(t.model_, "PR"); },
       [](T& t) { Attr(t.customer_, "CUSTOMER_CODE")->SetPrimaryKey(true); }},
      {"zAttributeCommands.InAttributeColorsAction", S::Undoable,
       [](T& t) {
         InAttributeColorsAction(&t.undo_, [&t] {
           TAttributeColorWorkingSet working(t.EntityBox(t.orders_));
           working.SetColor({0}, clRed);
           working.Apply(t.EntityBox(t.orders_), &t.undo_);
           return true;
         });
       }},
      {"zAttributeCommands.AttributeColorsCommand", S::Undoable,
       [](T& t) {
         AttributeColorsCommand([&t] {
           TAttributeColorWorkingSet working(t.EntityBox(t.customer_));
           working.SetColor({0, 1}, clGreen);
           ApplyAttributeColorsCommand(working, t.EntityBox(t.customer_));
           return true;
         });
       }},
      {"zDiagramObjects.EditDiagramCommand", S::Undoable,
       [](T& t) {
         EditDiagramCommand(t.undo_, *t.sales_, [&t] {
           ApplyDiagramObjects(*t.sales_, {t.orders_, t.items_}, {t.customer_}, &t.undo_);
           t.sales_->Name = "SHOP";
           return true;
         });
       }},
      {"zEntityEditController.TEntityEditController", S::Undoable,
       [](T& t) {
         std::vector<TVELEntity*> changed;
         TEntityEditController controller(*t.project_, t.undo_, changed);
         controller.Load(t.orders_);
         Attr(t.orders_, "ORDERS_DATE", "DATE");
         TEntityGeneralValues values = controller.ReadValues();
         values.Name = "PURCHASES";
         values.Comment = "What customers bought";
         controller.Apply(values);
       }},
      {"zGridEditController.TGridEditController", S::Nothing,
       [](T& t) {
         TGridEditController controller(t.model_, TVELObjectType::Domain);
         controller.NewRowObject();
         // Cancel: the controller goes without writing back.
       }},
      {"zGridEditController.WriteBack", S::Undoable,
       [](T& t) {
         TGridEditController controller(t.model_, TVELObjectType::Sequence);
         controller.NewRowObject()->SetName("ORDER_NUMBERS");
         controller.WriteBack(t.undo_);
       }},
      {"zRelationshipCommands.EditRelationshipCommand", S::Undoable,
       [](T& t) {
         EditRelationshipCommand(*t.project_, t.undo_, *t.placed_, 0, [](TVELRelationship& relationship, int) {
           relationship.Note = "Who placed the order";
           return true;
         });
       }},
      {"zRelationshipCommands.AddRelationshipCommand", S::Undoable,
       [](T& t) {
         AddRelationshipCommand(
             *t.project_, t.undo_, *t.main_,
             [&t](int32_t& parent, int32_t& child) {
               parent = t.orders_->ID;
               child = t.items_->ID;
               return true;
             },
             [](TVELRelationship&, int) { return true; });
       }},

      // ---- the main window's object commands
      {"zObjectCommands.RecordShapesMove", S::Undoable,
       [](T& t) {
         t.Select({t.orders_, t.note_});
         RecordShapesMove(&t.main_->Selection());
         for (TDGObject* shape : t.main_->Selection().Items()) dynamic_cast<TDGControl*>(shape)->Left += 30;
       }},
      {"zObjectCommands.RecordConnectorMove", S::Undoable,
       [](T& t) {
         RecordConnectorMove(&t.Line(t.placed_));
         t.Line(t.placed_).SetRouting(2);
       }},
      {"zObjectCommands.DropUnchangedConnectorMove", S::Nothing,
       [](T& t) {
         RecordConnectorMove(&t.Line(t.placed_));
         DropUnchangedConnectorMove(&t.Line(t.placed_));
       }},
      {"zObjectCommands.DeleteShapes", S::Undoable, [](T& t) { DeleteShapes(&t.Box(t.orders_)); }},
      // OK of the label manager: a label renamed on the objects that wear it.
      {"zLabelChanges.ApplyLabelChangesCommand", S::None,
       [](T& t) {
         TVELLabels working;
         CopyLabels(t.project_->Labels, working);
         working.FindByName("Draft")->SetName("Final");
         ApplyLabelChangesCommand(&t.undo_, *t.project_, working);
       },
       [](T& t) {
         t.project_->Labels.AddLabel()->SetName("Draft");
         t.customer_->Labels = {"Draft"};
       }},
      {"zObjectCommands.CopyObjects", S::Nothing, [](T& t) { CopyObjects(&t.Box(t.customer_)); }},
      {"zObjectCommands.PasteObjects", S::Undoable, [](T&) { PasteObjects(); },
       [](T& t) {
         t.Select({t.customer_, t.orders_});
         CopyObjects(nullptr);
       }},
      {"zObjectCommands.DuplicateObjects", S::Undoable, [](T& t) { DuplicateObjects(&t.Box(t.items_), true); }},
      {"zObjectCommands.DeleteAttributeAsked", S::Undoable,
       [](T& t) {
         // As the object browser deletes an attribute.
         TVELAttribute& attribute = *t.orders_->Attributes.GetItem(t.orders_->Attributes.Count() - 1);
         DeleteModelObjectCommand(*t.project_, t.undo_, attribute, nullptr, DeleteAttributeAsked, "edit entity");
       }},
  };
}

}  // namespace

TEST(WindowCommandTable, EveryCommandTheWindowsRunHasARow) {
  std::set<std::string> rows;
  for (const TWindowCommandRow& row : WindowCommandRows())
    EXPECT_TRUE(rows.insert(row.Name).second) << row.Name << " twice";
  const std::set<std::string> declared = WindowCommands();
  for (const std::string& name : declared)
    EXPECT_TRUE(rows.contains(name) || kWindowElsewhere.contains(name)) << name << " has no row";
  for (const std::string& name : rows) EXPECT_TRUE(declared.contains(name)) << name << " is not declared";
  for (const std::string& name : kWindowElsewhere) EXPECT_TRUE(declared.contains(name)) << name << " is not declared";
}

TEST_P(WindowCommandTableTest, IsOneStepUndoneToTheByteOrNoStepThatUndoCouldRevert) {
  const TWindowCommandRow& row = GetParam();
  if (row.Prepare) {
    row.Prepare(*this);
    project_->RefreshAllDiagrams();
    undo_.Clear();
  }
  if (row.Step == TWindowStep::None) RecordEverything();
  const std::string before = Text();
  const int stepsBefore = undo_.Count();
  row.Run(*this);
  EXPECT_FALSE(undo_.Recording);
  const std::string after = Text();
  switch (row.Step) {
    case TWindowStep::Undoable:
      ASSERT_EQ(undo_.Count(), 1);
      EXPECT_TRUE(after != before) << "nothing changed";
      UndoLastActionQuietly(undo_, *project_);
      EXPECT_EQ(TextDifference(before, Text()), "");
      EXPECT_EQ(undo_.Count(), 0);
      break;
    case TWindowStep::None:
      EXPECT_TRUE(after != before) << "nothing changed";
      EXPECT_LE(undo_.Count(), stepsBefore) << "a step of its own";
      while (undo_.Count() > 0) UndoLastActionQuietly(undo_, *project_);
      EXPECT_EQ(TextDifference(after, Text()), "");
      break;
    case TWindowStep::Nothing:
      EXPECT_EQ(undo_.Count(), 0);
      EXPECT_EQ(TextDifference(before, after), "");
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(WindowCommands, WindowCommandTableTest, ::testing::ValuesIn(WindowCommandRows()),
                         [](const ::testing::TestParamInfo<TWindowCommandRow>& info) {
                           std::string name = info.param.Name;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });
