/*
 * Compares two sqlite3 models in statement mode, where objects are judged by the create text that
 * a template source fills in for them. The sample builder gives both models a table, a view and a
 * text area that differ in one column's type and in the note's text. The comparison writes its
 * findings into a list, and the test reads status and lines back by position. A second test asks
 * the same kind of source for one view's text directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compare/zDDComparer.h"
#include "generation/zComparisonScripts.h"
#include "generation/zModelScripts.h"
#include "model/zPrepareOptions.h"
#include "model/zTextArea.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"

namespace {

// Objects are added in the order in which the test reads the records back: table, view, note. The
// view is the same on both sides, so it serves as the unchanged case.
void BuildStatementSample(TVELDataDictionary& model, bool right) {
  TVELEntity* entity = AddNamedEntity(model, "T");
  AddTypedAttribute(*entity, "ID", "INTEGER")->SetPrimaryKey(true);
  AddTypedAttribute(*entity, "NAME", right ? "TEXT" : "INTEGER");
  AddTopObject<TVELView>(model, "V")->Code = "CREATE VIEW V AS SELECT ID FROM T";
  AddTopObject<TVELTextArea>(model, "NOTE")->Text = right ? "changed" : "original";
  model.SelectAllObjects();
}

}  // namespace

TEST(ComparisonScripts, StatementModeComparesTheFilledCreateText) {
  auto left = std::make_unique<TVELDataDictionary>();
  auto right = std::make_unique<TVELDataDictionary>();
  TShippedTargetsScope targets;
  left->SetTargetDBMS("sqlite3");
  right->SetTargetDBMS("sqlite3");
  BuildStatementSample(*left, false);
  BuildStatementSample(*right, true);

  TVELTemplateDDLSource source;
  TVELDifferences differences;
  TVELSettingsList options;
  options.SetValue(PrepareOptions::DONOTDELETETEXTAREASANDGROUPBOXES, "1");
  CompareDictionaries(left.get(), right.get(), differences, &options, nullptr, "", false, false, true, &source);
  ASSERT_EQ(Names(differences).size(), 3u);
  const auto* table = static_cast<const TVELDifference*>(differences.GetObject(0));
  const auto* view = static_cast<const TVELDifference*>(differences.GetObject(1));
  const auto* note = static_cast<const TVELDifference*>(differences.GetObject(2));
  EXPECT_EQ(table->Status, TVELDifferenceStatus::Changed);
  EXPECT_EQ(JoinLines(table->LeftLines, false),
            TrimTrailingBlanksAndBreaks(TrimLinesRight(GetFullCreateScript(
                *static_cast<TVELEntity*>(left->FindByName("T")), left->DatabaseSettings.get(), false))));
  EXPECT_NE(JoinLines(table->LeftLines, false).find("CREATE TABLE"), std::string::npos);
  EXPECT_EQ(view->Status, TVELDifferenceStatus::Unchanged);
  // The view's code has no terminator, so the semicolon at the end comes from the filled
  // statement.
  EXPECT_EQ(JoinLines(view->LeftLines, false), "CREATE VIEW V AS SELECT ID FROM T;");
  // Text areas give no statement, so they never differ here.
  EXPECT_EQ(note->Status, TVELDifferenceStatus::Unchanged);
  EXPECT_TRUE(note->LeftLines.empty());

  // Without a source of statements statement mode cannot run.
  EXPECT_THROW(CompareDictionaries(left.get(), right.get(), differences, nullptr, nullptr, "", false, false, true),
               EVELError);
}

TEST(ComparisonScripts, SwitchedOffTemplateStillGivesItsText) {
  auto model = NewModel("full");
  auto* view = AddTopObject<TVELView>(*model, "V");
  view->Code = "CREATE VIEW V AS SELECT 1";
  // The leading asterisk switches the template off, yet the filled text must hold the view's code
  // and no asterisk.
  model->DatabaseSettings->SQLCreateView = "*%viewcode%";
  TVELTemplateDDLSource source;
  EXPECT_EQ(source.GetDDLText(*view), "CREATE VIEW V AS SELECT 1");
}
