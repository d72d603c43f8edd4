// Every command of project/ on one small project, from a table: a command
// that is an undo step leaves exactly one, and undoing it gives back the
// project text byte for byte; an edit the user gets no step for leaves none,
// and undoing what the list still holds keeps the edit. The table is checked
// against the commands the headers declare, so a new command needs a row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "project/zDiagramDrops.h"
#include "project/zSmallEditCommands.h"
#include "project/zWindowEditCommands.h"
#include "utils/zAppContext.h"
#include "zCommandTableFixture.h"

namespace {

// Whether the user gets an undo step for the command.
enum class TStep { Undoable, None };

class CommandTableTest;

struct TCommandRow {
  const char* Name;
  TStep Step;
  std::function<void(CommandTableTest&)> Run;
};

// The table's rows reach into the project they run on.
class CommandTableTest : public TCommandTableProject, public ::testing::WithParamInterface<TCommandRow> {};

void PrintTo(const TCommandRow& row, std::ostream* out) { *out << row.Name; }

// The commands the headers of project/ declare: every function whose name
// ends in "Command".
std::set<std::string> DeclaredCommands() {
  std::set<std::string> names;
  const std::regex declaration(R"(\b([A-Z]\w*Command)\s*\()");
  for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/src/project")) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    const std::string body = text.str();
    for (std::sregex_iterator it(body.begin(), body.end(), declaration), end; it != end; ++it)
      names.insert((*it)[1].str());
  }
  return names;
}

// Commands the table leaves to a test of their own, and why.
const std::set<std::string> kElsewhere = {
    // The generic value change; test_undo_transaction.cpp runs it both ways.
    "ChangeValueCommand",
    "ChangeValuesCommand",
    // Acts only on keys a server named after a table the alter road renamed;
    // test_naming_tools.cpp runs it and undoes it to the byte.
    "FollowRenamedKeyNamesCommand",
    // Acts only on relationships a key repair left empty, after a question.
    "CheckOrphanedRelationshipsCommand",
    // The view options are in no project text; a test below runs it.
    "ApplyViewOptionsToDiagramsCommand",
    // The package library's items for an editor, before anything is
    // synchronised; a test below runs them.
    "AddPackageItemCommand",
    "RemovePackageItemNamedCommand",
};

std::vector<TCommandRow> CommandRows() {
  using T = CommandTableTest;
  const auto yes = [](std::string_view) { return true; };
  return {
      {"AddModelObjectCommand", TStep::Undoable,
       [](T& t) {
         AddModelObjectCommand(*t.project_, t.undo_, *t.main_, TVELObjectType::Entity, 700, 40,
                               [](TVELNamedObject&) { return true; });
       }},
      {"AddStampCommand", TStep::Undoable, [](T& t) { AddStampCommand(*t.project_, t.undo_, *t.main_, 900, 500); }},
      {"ConnectShapesCommand", TStep::Undoable,
       [](T& t) {
         ConnectShapesCommand(*t.project_, t.undo_, *t.main_, TConnectTool::Identifying, t.Box(t.orders_),
                              t.Box(t.items_));
       }},
      {"DeleteObjectsCommand", TStep::Undoable,
       [](T& t) { DeleteObjectsCommand(*t.project_, t.undo_, {t.customer_->ID}, "delete object(s)"); }},
      {"DeleteShapesFromDiagramCommand", TStep::Undoable,
       [](T& t) { DeleteShapesFromDiagramCommand(*t.project_, t.undo_, *t.sales_, {&t.Box(t.customer_, t.sales_)}); }},
      {"DeleteShapesCommand", TStep::Undoable,
       [yes](T& t) { DeleteShapesCommand(*t.project_, t.undo_, *t.main_, {&t.Box(t.orders_)}, yes); }},
      {"PasteObjectsCommand", TStep::Undoable,
       [](T& t) {
         PasteObjectsCommand(*t.project_, t.undo_, *t.main_,
                             t.project_->CopySelectionToText({t.customer_, t.orders_, t.placed_}, t.main_));
       }},
      {"DuplicateObjectsCommand", TStep::Undoable,
       [](T& t) {
         DuplicateObjectsCommand(*t.project_, t.undo_, *t.main_, t.project_->CopySelectionToText({t.items_}, t.main_),
                                 true);
       }},
      {"DeleteModelObjectCommand", TStep::Undoable,
       [](T& t) {
         DeleteModelObjectCommand(*t.project_, t.undo_, *t.orders_, nullptr, nullptr, "delete entity");
       }},
      {"DeleteDiagramCommand", TStep::Undoable,
       [](T& t) { DeleteDiagramCommand(*t.project_, t.undo_, *t.sales_, nullptr); }},
      {"NewDiagramCommand", TStep::Undoable,
       [](T& t) { NewDiagramCommand(*t.project_, t.undo_, [](TVELDiagram&) { return true; }); }},
      {"NewDiagramFromSelectionCommand", TStep::Undoable,
       [](T& t) {
         t.main_->Selection().Add(&t.Box(t.items_));
         NewDiagramFromSelectionCommand(*t.project_, t.undo_, [](TVELDiagram& source, TVELDiagram& target) {
           for (TDGObject* shape : source.Selection().Items()) target.Diagrams->CopyShapeToDiagram(shape, &target);
         });
       }},
      {"AddEntityToDiagramCommand", TStep::Undoable,
       [](T& t) { AddEntityToDiagramCommand(*t.project_, t.undo_, *t.items_, *t.sales_, 300, 300); }},
      {"ManageDiagramOccurrencesCommand", TStep::Undoable,
       [](T& t) { ManageDiagramOccurrencesCommand(*t.project_, t.undo_, *t.customer_, {}); }},
      {"AddPackageEntityCommand", TStep::Undoable,
       [](T& t) { AddPackageEntityCommand(*t.project_, t.undo_, *t.audit_, *t.main_, 900, 40); }},
      {"ApplyPackageToEntityCommand", TStep::Undoable,
       [](T& t) { ApplyPackageToEntityCommand(*t.project_, t.undo_, *t.audit_, *t.items_, false); }},

      {"SetAutoSizeCommand", TStep::None,
       [](T& t) { SetAutoSizeCommand(&t.undo_, t.Box(t.note_), !t.Box(t.note_).AutoSize); }},
      {"SetTransparencyCommand", TStep::None,
       [](T& t) { SetTransparencyCommand(&t.undo_, {&t.Box(t.note_)}, !t.Box(t.note_).GetTransparent()); }},
      {"SetTextAlignmentCommand", TStep::None,
       [](T& t) {
         auto& area = dynamic_cast<TDGTextAreaControl&>(t.Box(t.note_));
         SetTextAlignmentCommand(&t.undo_, area, area.Alignment == 0 ? 1 : 0);
       }},
      {"SetWordWrapCommand", TStep::None,
       [](T& t) {
         auto& area = dynamic_cast<TDGTextAreaControl&>(t.Box(t.note_));
         SetWordWrapCommand(&t.undo_, area, area.WordWrap == 0);
       }},
      {"SetPaddingCommand", TStep::None,
       [](T& t) {
         auto& area = dynamic_cast<TDGTextAreaControl&>(t.Box(t.note_));
         SetPaddingCommand(&t.undo_, *t.main_, area, area.Padding + 5);
       }},
      {"SetCaptionPlaceCommand", TStep::None,
       [](T& t) {
         SetCaptionPlaceCommand(&t.undo_, dynamic_cast<TDGGroupBoxControl&>(t.Box(t.group_)), 1, 2);
       }},
      {"SetStackingCommand", TStep::None,
       [](T& t) { SetStackingCommand(&t.undo_, *t.main_, t.Box(t.customer_), true); }},
      {"HideConnectorCommand", TStep::None,
       [](T& t) { HideConnectorCommand(&t.undo_, *dynamic_cast<TDGConnector*>(t.main_->ShapeOf(t.placed_))); }},
      {"SetLinesHiddenCommand", TStep::None,
       [](T& t) {
         SetLinesHiddenCommand(&t.undo_, {{dynamic_cast<TDGConnector*>(t.main_->ShapeOf(t.placed_)), true}});
       }},
      {"FitEntityWidthCommand", TStep::None,
       [](T& t) {
         auto& box = dynamic_cast<TDGEntityControl&>(t.Box(t.items_));
         box.AutoSize = false;
         box.Width = 5;
         t.RecordEverything();
         FitEntityWidthCommand(&t.undo_, box);
       }},
      {"SetHiddenAttributesCommand", TStep::None,
       [](T& t) {
         SetHiddenAttributesCommand(&t.undo_, dynamic_cast<TDGEntityControl&>(t.Box(t.items_)),
                                    {t.items_->Attributes.Items().back()->ID});
       }},
      {"ChangeLabelsCommand", TStep::None,
       [](T& t) { ChangeLabelsCommand(&t.undo_, {t.customer_, t.note_}, {"billing"}, true); }},
      {"SetToDoCommand", TStep::None,
       [](T& t) { SetToDoCommand(&t.undo_, *t.orders_->Attributes.Items().front(), "check the type"); }},
      {"AddDiagramFolderCommand", TStep::None,
       [](T& t) { AddDiagramFolderCommand(&t.undo_, t.project_->Diagrams, "Billing"); }},
      {"RenameDiagramFolderCommand", TStep::None,
       [](T& t) { RenameDiagramFolderCommand(&t.undo_, t.project_->Diagrams, "Areas", "Regions"); }},
      {"DeleteDiagramFolderCommand", TStep::None,
       [](T& t) { DeleteDiagramFolderCommand(&t.undo_, t.project_->Diagrams, "Areas"); }},
      {"MoveDiagramInBrowserCommand", TStep::None,
       [](T& t) { MoveDiagramInBrowserCommand(&t.undo_, t.project_->Diagrams, t.sales_, nullptr, "", "Areas"); }},
      {"SetDiagramBackgroundCommand", TStep::None,
       [](T& t) { SetDiagramBackgroundCommand(&t.undo_, *t.sales_, t.sales_->BackgroundColor ^ 0x00FFFF); }},
      {"SetDiagramDisplayCommand", TStep::None,
       [](T& t) {
         SetDiagramDisplayCommand(&t.undo_, *t.sales_, TVELDiagramDisplay::Notation, t.sales_->Notation == 0 ? 1 : 0);
         SetDiagramDisplayCommand(&t.undo_, *t.main_, TVELDiagramDisplay::ShowPKIndicator, !t.main_->ShowPKIndicator);
       }},
      // The entity colour of the boxes still in the default: the preferences,
      // and every box drawn in the old default.
      {"SetDisplayPreferencesCommand", TStep::None,
       [](T& t) {
         t.RecordEverything();
         SetDisplayPreferencesCommand(&t.undo_, t.project_->Diagrams,
                                      {{"DefEntColor", "255"}, {"EntPKFont", "Courier New,9,1,0,0,0"}});
       }},
      // The items of a package the entity uses go; the entity's attributes
      // from them go with them, and no step undoes that.
      {"DeletePackageCommand", TStep::None,
       [](T& t) {
         ApplyPackageToEntityCommand(*t.project_, t.undo_, *t.audit_, *t.items_, true);
         DeletePackageCommand(&t.undo_, t.model_, *t.packages_, *t.audit_);
       }},
      {"DeletePackageItemCommand", TStep::None,
       [](T& t) {
         // The package is its file, written without the item.
         const std::filesystem::path base = std::filesystem::path(::testing::TempDir()) / "command_table_packages";
         std::filesystem::create_directories(base / "sqlite3");
         AppContext().PackagesBaseFolder = base;
         t.packages_->TargetID = "sqlite3";
         ApplyPackageToEntityCommand(*t.project_, t.undo_, *t.audit_, *t.items_, true);
         TVELPackageItem* item = t.audit_->GetItem(0);
         try {
           DeletePackageItemCommand(&t.undo_, t.model_, *t.packages_, *t.audit_, *item);
         } catch (...) {
           AppContext().PackagesBaseFolder.clear();
           throw;
         }
         AppContext().PackagesBaseFolder.clear();
         EXPECT_TRUE(std::filesystem::exists(base / "sqlite3" / "Audit.apk"));
       }},
      {"SyncWithPackagesCommand", TStep::None,
       [](T& t) {
         SyncWithPackagesCommand(&t.undo_, t.model_, [&t] { t.items_->Attributes.Items().back()->SetName("RENAMED"); });
       }},
  };
}

}  // namespace

TEST(CommandTable, EveryDeclaredCommandHasARow) {
  std::set<std::string> rows;
  for (const TCommandRow& row : CommandRows()) EXPECT_TRUE(rows.insert(row.Name).second) << row.Name << " twice";
  const std::set<std::string> declared = DeclaredCommands();
  for (const std::string& name : declared)
    EXPECT_TRUE(rows.contains(name) || kElsewhere.contains(name)) << name << " has no row";
  for (const std::string& name : rows) EXPECT_TRUE(declared.contains(name)) << name << " is not declared";
}

TEST_P(CommandTableTest, IsOneStepUndoneToTheByteOrNoStepThatUndoCouldRevert) {
  const TCommandRow& row = GetParam();
  if (row.Step == TStep::Undoable) {
    const std::string before = Text();
    row.Run(*this);
    EXPECT_FALSE(undo_.Recording);
    ASSERT_EQ(undo_.Count(), 1);
    EXPECT_NE(Text(), before);
    UndoLastActionQuietly(undo_, *project_);
    EXPECT_EQ(TextDifference(before, Text()), "");
    EXPECT_EQ(undo_.Count(), 0);
    return;
  }
  RecordEverything();
  const std::string before = Text();
  row.Run(*this);
  EXPECT_FALSE(undo_.Recording);
  const std::string after = Text();
  EXPECT_NE(after, before);
  EXPECT_LE(undo_.Count(), 1) << "a step of its own";
  // Whatever the list still holds, undoing it keeps the edit.
  while (undo_.Count() > 0) UndoLastActionQuietly(undo_, *project_);
  EXPECT_EQ(TextDifference(after, Text()), "");
}

// The program's view options reach every diagram, and neither the project
// text nor the undo list changes.
TEST_F(CommandTableTest, ViewOptionsReachEveryDiagramAndLeaveTextAndUndoAlone) {
  RecordEverything();
  const std::string before = Text();
  TVELApplicationOptions options;
  options.SnapToGrid = true;
  options.GridSize = 17;
  options.DisplayShadows = false;
  options.DisplayPageDividers = false;
  ApplyViewOptionsToDiagramsCommand(project_->Diagrams, options);
  for (TVELDiagram* diagram : {main_, sales_}) {
    EXPECT_TRUE(diagram->SnapToGrid);
    EXPECT_FALSE(diagram->Shadows);
    EXPECT_FALSE(diagram->ShowPageLines);
  }
  EXPECT_EQ(TextDifference(before, Text()), "");
  EXPECT_EQ(undo_.Count(), 1);
}

// A new item for the editor, and the cancelled editor's item taken out again:
// the library only, never the model or the undo list.
TEST_F(CommandTableTest, PackageItemsForTheEditorComeAndGoInTheLibraryOnly) {
  const std::string before = Text();
  TVELPackageItem* item = AddPackageItemCommand(*audit_);
  ASSERT_NE(item, nullptr);
  item->SetName("updated_at");
  EXPECT_EQ(audit_->Items.Count(), 2);
  EXPECT_TRUE(RemovePackageItemNamedCommand(*audit_, "updated_at"));
  EXPECT_FALSE(RemovePackageItemNamedCommand(*audit_, "updated_at"));
  EXPECT_EQ(audit_->Items.Count(), 1);
  EXPECT_EQ(TextDifference(before, Text()), "");
  EXPECT_EQ(undo_.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTableTest, ::testing::ValuesIn(CommandRows()),
                         [](const ::testing::TestParamInfo<TCommandRow>& info) { return std::string(info.param.Name); });
