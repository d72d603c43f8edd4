// What the project's script and option windows decide without a widget: the
// scripts a target offers, where the options are kept, the renaming after a
// changed name template and the commands that apply default options.
#include <gtest/gtest.h>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "model/zIndex.h"
#include "targets/zDatabaseSettings.h"
#include "ui/dialogs/zProjectOptions.h"
#include "zProjectDialogsSupport.h"

TEST_F(ProjectDialogsTest, ScriptsOfferedFollowTheTargetsTypeAndAlterSupport) {
  struct TCase {
    const char* target;
    std::vector<std::string> keys;
  };
  const TCase cases[] = {
      {"dbindependent", {"BeginDatabaseScript", "EndDatabaseScript"}},
      {"poor", {"BeginDatabaseScript", "EndDatabaseScript"}},
      {"full",
       {"BeginDatabaseScript", "EndDatabaseScript", "BeginDropDatabaseScript", "EndDropDatabaseScript",
        "BeginAlterDatabaseScript", "EndAlterDatabaseScript"}},
  };
  for (const TCase& c : cases) {
    OpenProject(c.target);
    std::vector<std::string> keys;
    for (const TGenerationScriptEntry& entry : OfferedGenerationScripts(project_->DataDictionary.DatabaseSettings.get()))
      keys.push_back(entry.Key);
    EXPECT_EQ(keys, c.keys) << c.target;
  }
}

TEST_F(ProjectDialogsTest, TheDefaultSchemaIsANameTemplateThatNewEntitiesTake) {
  OpenProject("full");
  TProjectOptionsValues values = ReadProjectOptions(*project_);
  EXPECT_EQ(values.NameTemplates[7], "%parent%_%child%");
  values.ProjectName = "Shop";
  values.DefaultSchemaName = "dbo";
  values.DefTableOptions = "ENGINE=X";
  values.NameTemplates[8] = "IX_%table%";
  StoreProjectOptions(*project_, values);
  EXPECT_EQ(project_->ProjectName(), "Shop");
  EXPECT_EQ(project_->GetNameTemplates().GetValue("DEFAULTSCHEMANAME"), "dbo");
  EXPECT_EQ(project_->GetCommonSettings().IndexOf("DefaultSchemaName"), -1);
  EXPECT_EQ(project_->GetCommonSettings().GetValue("DEFTABLEOPTIONS"), "ENGINE=X");
  EXPECT_EQ(project_->GetNameTemplates().GetValue("INDEXNAMETEMPLATE"), "IX_%table%");
  TVELEntity* entity = AddEntity("Orders", 10);
  EXPECT_EQ(entity->Schema, "dbo");
  EXPECT_EQ(entity->TableOptions, "ENGINE=X");
  EXPECT_EQ(ReadProjectOptions(*project_).DefaultSchemaName, "dbo");
}

TEST_F(ProjectDialogsTest, AChangedRelationshipTemplateRenamesOnlyItsFollowersAndRedrawsEveryDiagram) {
  OpenProject("full");
  TVELEntity* boss = AddEntity("Boss", 10);
  TVELEntity* worker = AddEntity("Worker", 300);
  TVELRelationship* follows = AddRelationship(boss, worker);
  TVELRelationship* own = AddRelationship(worker, boss);
  ASSERT_EQ(follows->NameTemplate, "%parent%_%child%");
  own->SetNameTemplate("MINE");
  // Each diagram holds a selected shape: a redraw takes it out of its
  // selection and back, which the selection reports. On the second diagram,
  // which shows no relationship, the renamed relationship's parent is redrawn
  // once, and the redraw of every diagram reaches it once more.
  TVELDiagram* main = project_->Diagrams.GetMainDiagram();
  TVELDiagram* second = project_->Diagrams.AddDiagram();
  second->CreateShape(boss);
  int redrawn = 0;
  for (TVELDiagram* diagram : {main, second}) {
    if (diagram == main) continue;
    for (TDGObject* shape : boss->DiagramShapes)
      if (shape->Panel == diagram) diagram->Selection().Add(shape);
    diagram->Selection().OnChange = [&](TDGSelection*) { ++redrawn; };
  }
  const std::array<std::string, 9> before = ReadProjectOptions(*project_).NameTemplates;
  const std::string text = ModelText();

  // The index template renames nothing and redraws nothing.
  TProjectOptionsValues values = ReadProjectOptions(*project_);
  values.NameTemplates[8] = "IX_%table%";
  StoreProjectOptions(*project_, values);
  EXPECT_TRUE(ApplyChangedNameTemplates(*project_, before).empty());
  EXPECT_EQ(undo_.Count(), 0);
  EXPECT_EQ(redrawn, 0);

  values.NameTemplates[7] = "R_%child%";
  StoreProjectOptions(*project_, values);
  EXPECT_EQ(ApplyChangedNameTemplates(*project_, before), (std::vector<std::string>{"RELNAMETEMPLATE"}));
  EXPECT_EQ(follows->NameTemplate, "R_%child%");
  EXPECT_EQ(follows->GetName(), "R_Worker");
  EXPECT_EQ(own->NameTemplate, "MINE");
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(redrawn, 2);

  Undo();
  EXPECT_EQ(ModelText(), text);
}

TEST_F(ProjectDialogsTest, DefaultOptionsReachEveryEntityOrIndexInOneAction) {
  OpenProject("full");
  EXPECT_EQ(ApplyTableOptionsToAllEntities(*project_, &undo_, "ENGINE=X"), 0);
  EXPECT_EQ(undo_.Count(), 0);

  TVELEntity* a = AddEntity("A", 10);
  AddEntity("B", 300);
  TVELIndex* index = a->AddChild<TVELIndex>(false);
  index->Name = "IX_A";
  const std::string text = ModelText();
  EXPECT_EQ(ApplyTableOptionsToAllEntities(*project_, &undo_, "ENGINE=X"), 2);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "apply table options");
  EXPECT_EQ(a->TableOptions, "ENGINE=X");
  Undo();
  EXPECT_EQ(ModelText(), text);

  // Only the entity with an index changes.
  EXPECT_EQ(ApplyIndexOptionsToAllIndexes(*project_, &undo_, "FILLFACTOR 80"), 1);
  ASSERT_EQ(undo_.Count(), 1);
  EXPECT_EQ(undo_.GetAction(0)->Description, "apply index options");
  EXPECT_EQ(a->Indexes.GetObjectAs<TVELIndex>(0)->IndexOptions, "FILLFACTOR 80");
  Undo();
  EXPECT_EQ(ModelText(), text);

  EXPECT_EQ(AppliedOptionsMessage(true),
            "All entities now have the table options you filled out in the memo Default table options: on tab "
            "\"Default object options\".");
  EXPECT_EQ(AppliedOptionsMessage(false),
            "All indexes now have the index options you filled out in the memo Default index options: on tab "
            "\"Default object options\".");
}
