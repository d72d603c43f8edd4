// What the help pages tell a user of undo is what the program does: every
// sentence of a page that speaks of undo is matched by one row below, and
// the row's claim agrees with the command it describes, as the command
// tables of the project and the windows run it (one step that undo takes
// back, or no step), or with the window test that pins the run (no step and
// the undo list emptied).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

enum class TClaim { Step, NoStep, Emptied };

struct TUndoClaim {
  const char* Page;
  // A part of the sentence that says it.
  const char* Says;
  TClaim Claim;
  // "row:<name>" of a command table, or "test:<suite>.<name>" of a window test.
  const char* Evidence;
};

const std::vector<TUndoClaim>& Claims() {
  using C = TClaim;
  static const std::vector<TUndoClaim> claims = {
      {"Applyingnametemplates", "renames the objects in one step that Undo takes back", C::Step,
       "test:ProjectDialogsTest.AChangedRelationshipTemplateRenamesOnlyItsFollowersAndRedrawsEveryDiagram"},
      {"Copyingattributes", "in one step that Undo takes back", C::Step, "row:zAttributeCommands.CopyAttributesCommand"},
      {"Deletinganentity", "The deletion is one undo step", C::Step, "row:DeleteModelObjectCommand"},
      {"Deletingarelationship", "deletion is one undo step", C::Step, "row:DeleteObjectsCommand"},
      {"Domains", "as one undo step", C::Step, "row:zGridEditController.WriteBack"},
      {"Procedures", "as one undo step", C::Step, "row:zGridEditController.WriteBack"},
      {"Sequences", "as one undo step", C::Step, "row:zGridEditController.WriteBack"},
      {"Views", "as one undo step", C::Step, "row:zGridEditController.WriteBack"},
      {"Hidingattributes", "Undo does not bring the former choice back", C::NoStep, "row:SetHiddenAttributesCommand"},
      {"Hidingattributes", "take it off them, in one undo step", C::Step, "row:ManageDiagramOccurrencesCommand"},
      {"Managingsubdiagrams", "takes the others off it, in one undo step", C::Step,
       "row:zDiagramObjects.EditDiagramCommand"},
      {"Modifyingobjectnames", "renames the objects in one step that Undo takes back", C::Step,
       "test:NamingToolsTest.ACaseChangeIsOneActionTakenBackByOneUndo"},
      {"Searchinginmodel", "all replacements are one undo step", C::Step,
       "row:zSearchReplace.ReplaceInSearchResults"},
      {"Settingentityproperties", "as one step that Undo takes back", C::Step,
       "row:zEntityEditController.TEntityEditController"},
      {"Settingprojectdisplayprefer", "Undo does not bring the former settings back", C::NoStep,
       "row:SetDisplayPreferencesCommand"},
      {"Settingprojectpropertiesand", "OK stores the settings; that is no undo step", C::NoStep,
       "test:ProjectOptionsWindowTest.OKStoresTheDefaultSchemaAsATemplateAndAppliesChangedTemplates"},
      {"Settingprojectpropertiesand", "each template's renaming as one step that Undo takes back", C::Step,
       "test:ProjectDialogsTest.AChangedRelationshipTemplateRenamesOnlyItsFollowersAndRedrawsEveryDiagram"},
      {"Settingrelationshipproperties", "in one undo step; Cancel changes nothing", C::Step,
       "row:zRelationshipCommands.EditRelationshipCommand"},
      {"Smartrelationshipfinder", "the undo list is emptied", C::Emptied,
       "test:SmartFinderCommandTest.OnlyContinueCreatesAndEmptiesTheUndoList"},
      {"UpdatingModel", "it empties the undo list", C::Emptied,
       "test:UpdateRunsTest.UpdateModelFromScriptMergesTheChosenObjects"},
      {"Updatingindexesonkeys", "the undo list is\nemptied", C::Emptied,
       "test:KeyIndexCommandTest.AddsThenDeletesThePrimaryKeyIndexAndEmptiesTheUndoList"},
      {"Usingthetodolist", "Undo does not bring the item back", C::NoStep, "row:SetToDoCommand"},
      {"Workingwithschemas", "OK applies the changes in one undo step", C::Step, "row:zSchemaAssignments.Apply"},
  };
  return claims;
}

std::string PageOrSourceText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The page's text without tags, whitespace runs as one blank.
std::string PlainText(const std::string& page) {
  std::string text = std::regex_replace(page, std::regex("<[^>]*>"), " ");
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

std::string Squeezed(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

// The sentences of the plain text that name undo.
std::vector<std::string> UndoSentences(const std::string& text) {
  std::vector<std::string> sentences;
  const std::regex sentence(R"([^.!?]*[Uu]ndo[^.!?]*[.!?])");
  for (std::sregex_iterator it(text.begin(), text.end(), sentence), end; it != end; ++it)
    sentences.push_back(it->str());
  return sentences;
}

// Every row of the two command tables with the step it claims: "Undoable",
// "None" or "Nothing".
std::map<std::string, std::string> TableSteps() {
  std::map<std::string, std::string> steps;
  const std::regex row(R"re(\{"([\w.]+)",\s*(?:TStep|S)::(\w+))re");
  for (const char* table : {"tests/project/test_command_table.cpp", "tests/ui/main/test_window_command_table.cpp"}) {
    const std::string text = PageOrSourceText(fs::path(SourceDir()) / table);
    for (std::sregex_iterator it(text.begin(), text.end(), row), end; it != end; ++it) steps[(*it)[1]] = (*it)[2];
  }
  return steps;
}

// The body of the test of that suite and name, found under tests/; empty
// when there is none.
std::string BodyOfTest(const std::string& suite, const std::string& name) {
  const std::string opening = suite + ", " + name + ")";
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(SourceDir()) / "tests")) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string text = PageOrSourceText(entry.path());
    const std::size_t at = text.find(opening);
    if (at == std::string::npos) continue;
    const std::size_t next = text.find("\nTEST", at);
    return text.substr(at, next == std::string::npos ? std::string::npos : next - at);
  }
  return {};
}

}  // namespace

TEST(HelpUndoClaims, EverySentenceOnUndoIsARowAndEveryRowAgreesWithItsCommand) {
  const fs::path help = fs::path(SourceDir()) / "data" / "help";
  std::map<std::string, int> used;
  for (const auto& entry : fs::directory_iterator(help)) {
    if (entry.path().extension() != ".html") continue;
    const std::string page = entry.path().stem().string();
    for (const std::string& sentence : UndoSentences(PlainText(PageOrSourceText(entry.path())))) {
      int matches = 0;
      for (std::size_t i = 0; i < Claims().size(); ++i)
        if (page == Claims()[i].Page && sentence.find(Squeezed(Claims()[i].Says)) != std::string::npos) {
          ++matches;
          ++used[std::to_string(i)];
        }
      EXPECT_EQ(matches, 1) << page << ": \"" << sentence << "\" needs exactly one row";
    }
  }
  for (std::size_t i = 0; i < Claims().size(); ++i)
    EXPECT_EQ(used[std::to_string(i)], 1) << Claims()[i].Page << ": \"" << Claims()[i].Says << "\" is on no page";

  const std::map<std::string, std::string> steps = TableSteps();
  for (const TUndoClaim& claim : Claims()) {
    const std::string evidence = claim.Evidence;
    SCOPED_TRACE(std::string(claim.Page) + ": " + evidence);
    if (evidence.starts_with("row:")) {
      const auto found = steps.find(evidence.substr(4));
      ASSERT_NE(found, steps.end()) << "no command table has the row";
      ASSERT_NE(claim.Claim, TClaim::Emptied) << "a command table never empties the list";
      EXPECT_EQ(found->second, claim.Claim == TClaim::Step ? "Undoable" : "None");
      continue;
    }
    ASSERT_TRUE(evidence.starts_with("test:"));
    const std::size_t dot = evidence.find('.');
    const std::string body = BodyOfTest(evidence.substr(5, dot - 5), evidence.substr(dot + 1));
    ASSERT_FALSE(body.empty()) << "no such test";
    // The test pins the claim: an emptied list, a step counted, or none.
    const char* pin = claim.Claim == TClaim::Emptied ? R"(Count\(\),\s*0\))"
                      : claim.Claim == TClaim::Step  ? R"((Count\(\),\s*1\)|OneUndo|UndoLast))"
                                                     : R"(Count\(\),\s*\d\))";
    EXPECT_TRUE(std::regex_search(body, std::regex(pin))) << "the test does not pin the claim";
  }
}
