// The program's help: every topic a window opens has its page in the help
// folder, the pages hold together, and Help opens the page (the index for a
// topic without one, one message when the folder is missing).
#include <gtest/gtest.h>

#include <QPushButton>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/zProject.h"
#include "project/zUndo.h"
#include "ui/controls/zHelpRouter.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zComparisonDialogRules.h"
#include "ui/editors/frmEntity.h"
#include "ui/editors/zGridEditController.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zTestPaths.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

fs::path HelpSource() { return fs::path(SourceDir()) / "data" / "help"; }

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Points the data root at the help the program ships, while it lives.
class TShippedHelpScope {
public:
  explicit TShippedHelpScope(const fs::path& root = fs::path(SourceDir()) / "data")
      : previous_(AppContext().DataRootOverride()) {
    AppContext().SetDataRootOverride(root);
  }
  ~TShippedHelpScope() { AppContext().SetDataRootOverride(previous_); }

private:
  fs::path previous_;
};

// The topics the windows name in their code: literal topics handed to
// ShowHelpTopic, set as a form's HelpTopic or kHelpTopic, or passed to the
// pick list of a delete command. Topics handed over in a variable are only
// those of the forms named above, the comparison modes and the grids, which
// the test asks for themselves; any other variable fails the test, so a new
// way of naming a topic is not missed.
std::set<std::string> TopicsInTheCode() {
  const std::regex literal(R"re((?:ShowHelpTopic\(|HelpTopic = |kHelpTopic = |PickAndDeleteObject\([^,()]+, )"([^"]+)")re");
  const std::regex anyCall(R"re(ShowHelpTopic\(([^)]*)\))re");
  const std::set<std::string> knownVariables = {"HelpTopic", "kHelpTopic", "topic", "layout_.HelpTopic",
                                                "std::string_view topic"};
  std::set<std::string> topics;
  for (const char* folder : {"src/ui", "src/app"})
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(SourceDir()) / folder)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      const std::string text = FileText(entry.path());
      for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) topics.insert((*it)[1]);
      for (std::sregex_iterator it(text.begin(), text.end(), anyCall), end; it != end; ++it) {
        const std::string argument = (*it)[1];
        if (argument.empty() || argument[0] == '"') continue;
        EXPECT_TRUE(knownVariables.count(argument)) << entry.path() << " opens help topic " << argument;
      }
    }
  for (const int mode : {cmUpdateModel, cmUpdateDatabase, cmCompareVersions})
    for (const bool sql : {false, true}) topics.insert(CompareModeTexts(mode, sql).HelpTopic);
  TFixtureTargetsScope targets;
  const std::unique_ptr<TVELDataDictionary> model = NewModel("full");
  for (const TVELObjectType kind :
       {TVELObjectType::Domain, TVELObjectType::Sequence, TVELObjectType::Procedure, TVELObjectType::View,
        TVELObjectType::Rule}) {
    const std::string topic = GridKindLayout(kind, *model).HelpTopic;
    if (!topic.empty()) topics.insert(topic);
  }
  return topics;
}

// The relative links of a page (href and src), anchors cut off.
std::vector<std::string> Links(const std::string& page) {
  const std::regex link(R"re((?:href|src)="([^"#]*)[^"]*")re");
  std::vector<std::string> links;
  for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it) links.push_back((*it)[1]);
  return links;
}

class HelpTest : public UiTest {
protected:
  std::vector<fs::path> opened_;
  void SetUp() override {
    UiTest::SetUp();
    AppContext().HelpHook = nullptr;
    AppContext().ShellOpener = [this](const fs::path& file, const fs::path&) {
      opened_.push_back(file);
      return true;
    };
  }
  void TearDown() override {
    AppContext().ShellOpener = nullptr;
    UiTest::TearDown();
  }
};

}  // namespace

TEST(HelpPages, EveryTopicTheWindowsOpenHasItsPageAndEveryLinkResolves) {
  const std::set<std::string> topics = TopicsInTheCode();
  ASSERT_GE(topics.size(), 30u) << "the scan of the windows' code found too few help topics";
  EXPECT_TRUE(topics.count("index"));
  EXPECT_TRUE(topics.count("Settingentityproperties"));
  TShippedHelpScope help;
  for (const std::string& topic : topics) {
    SCOPED_TRACE(topic);
    EXPECT_TRUE(fs::is_regular_file(HelpSource() / (topic + ".html")));
    EXPECT_EQ(THelpRouter::PageOf(topic).filename().string(), topic + ".html");
  }

  const std::string index = FileText(HelpSource() / "index.html");
  std::set<std::string> pages;
  for (const auto& entry : fs::directory_iterator(HelpSource())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".html") {
      EXPECT_EQ(name, "help.css") << "the help folder holds pages and their one style sheet only";
      continue;
    }
    pages.insert(name);
    SCOPED_TRACE(name);
    const std::string page = FileText(entry.path());
    EXPECT_NE(page.find("<link rel=\"stylesheet\" href=\"help.css\">"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("style=\""), std::string::npos) << "pages take their looks from help.css alone";
    EXPECT_NE(page.find("<h1>"), std::string::npos);
    for (const std::string& link : Links(page)) {
      EXPECT_EQ(link.find(':'), std::string::npos) << "the help links outside itself: " << link;
      EXPECT_TRUE(fs::is_regular_file(HelpSource() / link)) << "a link leads nowhere: " << link;
    }
    if (name != "index.html") {
      EXPECT_NE(page.find("href=\"index.html\""), std::string::npos) << "the page does not lead back to the contents";
      EXPECT_NE(index.find("href=\"" + name + "\""), std::string::npos) << "the contents do not list the page";
    }
  }
  // Each page is the page of a topic a window opens.
  for (const std::string& page : pages) EXPECT_TRUE(topics.count(page.substr(0, page.size() - 5))) << page;
}

TEST_F(HelpTest, TopicsWithoutTheirPageOpenTheIndexAndNothingLeavesTheFolder) {
  TShippedHelpScope help;
  for (const char* topic : {"", "NoSuchTopic", "../data/help/index", "/etc/passwd", "settingentityproperties"}) {
    SCOPED_TRACE(topic);
    opened_.clear();
    ShowHelpTopic(topic);
    ASSERT_EQ(opened_.size(), 1u);
    const std::string expected =
        std::string(topic) == "settingentityproperties" ? "Settingentityproperties.html" : "index.html";
    EXPECT_EQ(opened_[0].filename().string(), expected);
    EXPECT_EQ(fs::canonical(opened_[0].parent_path()), fs::canonical(HelpSource()));
  }
  EXPECT_TRUE(prompter_.Log.empty()) << prompter_.Log.front();
}

TEST_F(HelpTest, TheEntityEditorsHelpButtonOpensItsPage) {
  TFixtureTargetsScope targets;
  TVELProject project;
  project.DataDictionary.SetTargetDBMS("full");
  project.Diagrams.AddMainDiagram();
  TVELUndoList undo;
  undo.DataDictionary = &project.DataDictionary;
  AppContext().ActiveProject = &project;
  AppContext().ActiveDiagram = project.Diagrams.GetMainDiagram();
  AppContext().UndoList = &undo;
  TVELEntity* entity = AddTopObject<TVELEntity>(project.DataDictionary, "ORDERS");
  OnModal([this](QDialog& dialog) {
    auto& form = dynamic_cast<TFormEntity&>(dialog);
    {
      TShippedHelpScope help;
      QTest::mouseClick(form.bHelp, Qt::LeftButton);
    }
    Screenshot(form, ".Help");
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  std::vector<TVELEntity*> changed;
  EditEntity(entity, nullptr, changed, -1, -1);
  AppContext().ActiveProject = nullptr;
  AppContext().ActiveDiagram = nullptr;
  AppContext().UndoList = nullptr;
  AppContext().RunModalHook = nullptr;
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], HelpSource() / "Settingentityproperties.html");
}

TEST_F(HelpTest, AMissingHelpFolderIsOneMessageNamingWhereItWasLookedFor) {
  const fs::path empty = fs::path(dir_) / "program";
  fs::create_directories(empty);
  TShippedHelpScope help(empty);
  ShowHelpTopic("Settingentityproperties");
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(prompter_.Log, (TStringList{"Error: The help is not installed: \"" + (empty / "help" / "index.html").string() +
                                        "\" was not found."}));
}
