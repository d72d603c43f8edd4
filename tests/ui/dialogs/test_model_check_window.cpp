// The model check window: what it counts and shows, and how messages about a
// copy of the model reach the project's model.
#include <QLabel>
#include <QTest>

#include "ui/dialogs/frmModelCheck.h"
#include "ui/dialogs/zModelCheckTally.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace {

TEST(ModelCheckTally, ShowsEveryTenthObjectFromTheFirst) {
  auto model = NewModel("full");
  std::vector<TVELEntity*> objects;
  for (int i = 1; i <= 25; ++i) objects.push_back(AddNamedEntity(*model, "T" + std::to_string(i)));
  TModelCheckTally tally;
  tally.Start();
  std::vector<std::string> shown;
  for (TVELEntity* object : objects)
    if (auto name = tally.StepObject(object)) shown.push_back(*name);
  EXPECT_FALSE(tally.StepObject(nullptr));
  EXPECT_EQ(shown, (std::vector<std::string>{"T1", "T11", "T21"}));
}

TEST(ModelCheckTally, CountsByKindAndReportsOnlyChangedCounts) {
  TModelCheckTally tally;
  tally.Start();
  auto first = tally.TakeChangedCounts();
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[2], 0);
  for (TVELMessageKind kind : {TVELMessageKind::Hint, TVELMessageKind::Warning, TVELMessageKind::Warning,
                               TVELMessageKind::Info, TVELMessageKind::Found})
    tally.Count(kind);
  EXPECT_EQ(tally.Counts, (std::array<int, 3>{1, 2, 0}));
  const auto changed = tally.TakeChangedCounts();
  EXPECT_EQ(changed[0], 1);
  EXPECT_EQ(changed[1], 2);
  EXPECT_FALSE(changed[2]);
  EXPECT_FALSE(tally.TakeChangedCounts()[1]);
}

TEST(ModelCheckTally, MessagesAboutACopyNameTheTargetAndTheProjectsObject) {
  auto project = NewModel("full");
  auto copy = NewModel("full2");
  TVELEntity* original = AddNamedEntity(*project, "Orders");
  TVELEntity* copied = AddNamedEntity(*copy, "Orders");
  TVELEntity* onlyInCopy = AddNamedEntity(*copy, "Extra");
  ASSERT_EQ(original->ID, copied->ID);
  EXPECT_EQ(TModelCheckTally::MessageText(*copy, "No columns.", true), "* Full Test SQL 2 * No columns.");
  EXPECT_EQ(TModelCheckTally::MessageText(*copy, "No columns.", false), "No columns.");
  EXPECT_EQ(TModelCheckTally::MapObject(*copy, project.get(), copied), original);
  EXPECT_EQ(TModelCheckTally::MapObject(*copy, project.get(), onlyInCopy), nullptr);
  EXPECT_EQ(TModelCheckTally::MapObject(*copy, copy.get(), copied), copied);
  EXPECT_EQ(TModelCheckTally::MapObject(*copy, nullptr, copied), copied);
}

class ModelCheckWindowTest : public UiTest {};

TEST_F(ModelCheckWindowTest, AnEmptyModelPassesWithNoCounts) {
  auto model = NewModel("full");
  TFormModelCheck form(nullptr);
  int modal = 0;
  OnModal([&](QDialog& d) {
    ++modal;
    ExpectCaptionsFit(d);
    Screenshot(d);
    d.done(mrOK);
  });
  int errors = 0;
  form.OnErrors = [&](QObject*) { ++errors; };
  EXPECT_TRUE(form.Run(true, model.get(), model.get()));
  EXPECT_EQ(modal, 1);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(form.lblObject->text(), "Model checked");
  for (QLabel* count : form.lblCounts) EXPECT_EQ(count->text(), "0");

  // Without waitForOK the window just goes.
  modal = 0;
  EXPECT_TRUE(form.Run(false, model.get(), model.get()));
  EXPECT_EQ(modal, 0);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ModelCheckWindowTest, WarningsAloneStillPass) {
  auto model = NewModel("full");
  // A table without columns or key draws warnings only.
  AddNamedEntity(*model, "Orders");
  TFormModelCheck form(nullptr);
  int errors = 0;
  form.OnErrors = [&](QObject*) { ++errors; };
  EXPECT_TRUE(form.Run(false, model.get(), model.get()));
  EXPECT_GT(form.Tally().Counts[1], 0);
  EXPECT_EQ(form.Tally().Counts[2], 0);
  EXPECT_EQ(errors, 0);
}

TEST_F(ModelCheckWindowTest, ErrorsFailTheCheckAndFireOnErrorsOnce) {
  auto project = NewModel("full");
  // Two tables of one name is an error on every target.
  AddNamedEntity(*project, "Orders");
  AddNamedEntity(*project, "Orders");
  auto copy = NewModel("full2");
  AddNamedEntity(*copy, "Orders");
  AddNamedEntity(*copy, "Orders");
  TFormModelCheck form(nullptr);
  form.PrefixWithTarget = true;
  int errors = 0;
  std::vector<std::string> texts;
  std::vector<TVELNamedObject*> objects;
  form.OnErrors = [&](QObject*) { ++errors; };
  form.OnMessage = [&](TVELObject*, TVELMessageKind, const std::string& text, TVELNamedObject* object) {
    texts.push_back(text);
    objects.push_back(object);
  };
  EXPECT_FALSE(form.Run(false, copy.get(), project.get()));
  EXPECT_EQ(errors, 1);
  EXPECT_GT(form.Tally().Counts[2], 0);
  ASSERT_FALSE(texts.empty());
  for (const std::string& text : texts) EXPECT_EQ(text.rfind("* Full Test SQL 2 * ", 0), 0u) << text;
  for (TVELNamedObject* object : objects)
    if (object) EXPECT_EQ(object->Owner, static_cast<TVELObject*>(project.get()));
}

}  // namespace
