/*
 * Checks the HTML report of a comparison at three levels: the markup of one line of text, the page
 * as a list of lines, and the file written to disk. Rows go into a list by AddRow, and the title,
 * side captions and target file travel in a settings list from PageSettings. The page leaves out
 * rows that are not selected or are unchanged, groups the rest by kind, and colours every detail
 * line by its own status. The expected strings are exact, so a change to the markup has to be
 * repeated here and in the fixture page.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compare/zDifferencesHtml.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace {

using S = TVELDifferenceStatus;

// The export takes no path argument; it learns the target from FILENAME. Some of the values hold
// characters that mean something in HTML, and TEXTAFTERTITLE holds markup.
std::unique_ptr<TVELSettingsList> PageSettings(const std::filesystem::path& file) {
  auto settings = std::make_unique<TVELSettingsList>();
  settings->SetValue("FILENAME", file.string());
  settings->SetValue("TITLE", "Differences & more");
  settings->SetValue("TEXTAFTERTITLE", "<BR><B>Source:</B> model");
  settings->SetValue("LEFT", "Model");
  settings->SetValue("RIGHT", "Database <live>");
  return settings;
}

// Mind the order: names are passed left then right here, while a TVELDiffDetailsItem is written
// right then left.
TVELDifference* AddRow(TVELDifferences& list, TVELObjectType type, S status, bool selected, const std::string& left,
                       const std::string& right, std::vector<TVELDiffDetailsItem> details) {
  auto* difference = list.Add(std::make_unique<TVELDifference>(&list));
  difference->ObjectType = type;
  difference->Status = status;
  difference->Selected = selected;
  difference->LeftName = left;
  difference->RightName = right;
  difference->Details = std::move(details);
  return difference;
}

// The section headers and the headings of the blocks, in page order.
std::vector<std::string> Headings(const TStringList& lines) {
  std::vector<std::string> result;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A section header stands whole on one line, but a block puts its heading text on the line
    // after the H3 tag, hence the i + 1.
    if (lines[i].find("<H2>") != std::string::npos) result.push_back(lines[i]);
    if (lines[i].find("<H3>") != std::string::npos) result.push_back(lines[i + 1]);
  }
  return result;
}

}  // namespace

TEST(DifferencesHtml, LinesAreWrappedEscapedAndMarked) {
  // 61 characters is one more than the width of 60. A break comes only at a blank, so a long word
  // is not cut. In the last case the blank after the first 30 letters stays, and the one after 30
  // + 1 + 30 = 61 characters gets the break. A text over the width also ends in an extra &nbsp;,
  // as after the "c", while shorter texts do not.
  const std::string long61(61, 'x');
  const struct {
    std::string text;
    std::string html;
  } cases[] = {
      {"", "&nbsp;"},
      {long61, long61 + "&nbsp;<BR>"},
      {"NAME <BOLD>VARCHAR(60)</BOLD>",
       "NAME&nbsp;<FONT COLOR=\"#FF0000\"><SPAN STYLE=\"background-color: #FDF5DF;\">VARCHAR(60)</SPAN></FONT>"},
      {"a <bold>b</Bold>", "a&nbsp;<FONT COLOR=\"#FF0000\"><SPAN STYLE=\"background-color: #FDF5DF;\">b</SPAN></FONT>"},
      {"a<b & c", "a&lt;b&nbsp;&amp;&nbsp;c"},
      {"CHECK (a > 0)", "CHECK&nbsp;(a&nbsp;&gt;&nbsp;0)"},
      // Marks do not count towards the wrap, every other character does.
      {"<BOLD>" + std::string(60, 'y') + "</BOLD>",
       "<FONT COLOR=\"#FF0000\"><SPAN STYLE=\"background-color: #FDF5DF;\">" + std::string(60, 'y') +
           "</SPAN></FONT>"},
      {std::string(30, 'a') + " " + std::string(30, 'b') + " c",
       std::string(30, 'a') + "&nbsp;" + std::string(30, 'b') + "&nbsp;<BR>c&nbsp;"},
  };
  for (const auto& c : cases) EXPECT_EQ(DifferenceLineToHtml(c.text), c.html) << c.text;
}

TEST(DifferencesHtml, PageWithNothingToExport) {
  const std::filesystem::path file = std::filesystem::path(MakeTestTempDir()) / "empty.html";
  TVELDifferences differences;
  // Every row here is left out for a reason of its own: the first is not selected, the second is
  // unchanged although selected, and the third is of a kind that has no section on the page.
  AddRow(differences, TVELObjectType::Entity, S::Changed, false, "T", "T", {});
  AddRow(differences, TVELObjectType::View, S::Unchanged, true, "V", "V", {});
  AddRow(differences, TVELObjectType::Relationship, S::Changed, true, "R", "R", {});
  ExportDifferencesToHtml(differences, *PageSettings(file));
  EXPECT_EQ(ReadBytes(file), ReadBytes(FixturesDir() + "/html/differences_empty.html"));
}

TEST(DifferencesHtml, SectionsAndBlocksInKindAndStatusOrder) {
  TVELDifferences differences;
  // Rows go in out of page order. OLD is added before the pair A and B, yet the changed pair is
  // expected first. A changed pair is headed "A - B", a one-sided row by the one name it has.
  AddRow(differences, TVELObjectType::Entity, S::LeftOnly, true, "OLD", "", {{"", "Name: OLD", S::LeftOnly}});
  AddRow(differences, TVELObjectType::Entity, S::Changed, true, "A", "B",
         {{"Name: B", "Name: A", S::Unchanged},
          {"NAME <BOLD>VARCHAR(60)</BOLD>", "NAME <BOLD>VARCHAR(50)</BOLD>", S::Changed}});
  AddRow(differences, TVELObjectType::View, S::LeftOnly, true, "V_OLD", "", {{"", "Code: x", S::LeftOnly}});
  AddRow(differences, TVELObjectType::Sequence, S::RightOnly, true, "", "SEQ", {{"Name: SEQ", "", S::RightOnly}});
  AddRow(differences, TVELObjectType::Entity, S::Changed, false, "SKIPPED", "SKIPPED", {});
  AddRow(differences, TVELObjectType::View, S::Unchanged, true, "V_SAME", "V_SAME", {});
  AddRow(differences, TVELObjectType::Relationship, S::RightOnly, true, "", "R", {});
  const TStringList lines = DifferencesHtmlLines(differences, *PageSettings("unused.html"));
  EXPECT_EQ(Headings(lines),
            (std::vector<std::string>{
                "<TR><TD colspan=2 BGCOLOR=\"#FFFFFF\"><FONT size=\"4\"><BR><H2><A NAME=\"tables\">Tables</A></H2>"
                "</FONT></TD></TR>",
                "A - B", "OLD",
                "<TR><TD colspan=2 BGCOLOR=\"#FFFFFF\"><FONT size=\"4\"><BR><H2><A NAME=\"views\">Views</A></H2>"
                "</FONT></TD></TR>",
                "V_OLD",
                "<TR><TD colspan=2 BGCOLOR=\"#FFFFFF\"><FONT size=\"4\"><BR><H2><A NAME=\"sequences\">Sequences</A>"
                "</H2></FONT></TD></TR>",
                "SEQ"}));
  // The colours of each line status, left then right cell.
  auto rowOf = [&](const std::string& leftCell) {
    // A table row takes eight lines, with the opening tags of the cells at 1 and 4 and their texts
    // at 2 and 5. The search meets the left text at place 2, so the row runs from i - 2 to i + 5,
    // and starting at 2 keeps that range inside the list.
    for (std::size_t i = 2; i < lines.size(); ++i)
      if (lines[i] == leftCell) return std::vector<std::string>(lines.begin() + i - 2, lines.begin() + i + 6);
    // An empty result marks a text that was not found, and the size assertions below stop the test
    // before it is indexed.
    return std::vector<std::string>{};
  };
  // Both cells of a changed line share one colour, and the 50 stands left although its item lists
  // the 60 first.
  EXPECT_EQ(rowOf("NAME&nbsp;<FONT COLOR=\"#FF0000\"><SPAN STYLE=\"background-color: #FDF5DF;\">VARCHAR(50)</SPAN>"
                  "</FONT>"),
            (std::vector<std::string>{
                "<TR>", "<TD BGCOLOR=#DBF1F3><FONT FACE=\"courier\" size=\"2\" COLOR=#000080>",
                "NAME&nbsp;<FONT COLOR=\"#FF0000\"><SPAN STYLE=\"background-color: #FDF5DF;\">VARCHAR(50)</SPAN></FONT>",
                "</FONT></TD>", "<TD BGCOLOR=#DBF1F3><FONT FACE=\"courier\" size=\"2\" COLOR=#000080>",
                "NAME&nbsp;<FONT COLOR=\"#FF0000\"><SPAN STYLE=\"background-color: #FDF5DF;\">VARCHAR(60)</SPAN></FONT>",
                "</FONT></TD>", "</TR>"}));
  // On a one-sided line the side that has the text is coloured and the other cell stays white.
  const std::vector<std::string> leftOnly = rowOf("Name:&nbsp;OLD");
  ASSERT_EQ(leftOnly.size(), 8u);
  EXPECT_EQ(leftOnly[1], "<TD BGCOLOR=#D7FDAC><FONT FACE=\"courier\" size=\"2\" COLOR=#008000>");
  EXPECT_EQ(leftOnly[4], "<TD BGCOLOR=#FFFFFF><FONT FACE=\"courier\" size=\"2\" COLOR=#000000>");
  // This line belongs to a changed table but is grey, because the colour follows the status of the
  // line and not of the row.
  const std::vector<std::string> unchanged = rowOf("Name:&nbsp;A");
  ASSERT_EQ(unchanged.size(), 8u);
  EXPECT_EQ(unchanged[1], "<TD BGCOLOR=#EEEEEE><FONT FACE=\"courier\" size=\"2\" COLOR=#000000>");
  // Here the right text is the one found, at place 5 of its row. So seq - 4 opens the left cell,
  // seq - 3 is its blank filler and seq - 1 opens the right cell.
  const auto seq = std::find(lines.begin(), lines.end(), "Name:&nbsp;SEQ");
  ASSERT_NE(seq, lines.end());
  EXPECT_EQ(*(seq - 4), "<TD BGCOLOR=#FFFFFF><FONT FACE=\"courier\" size=\"2\" COLOR=#000000>");
  EXPECT_EQ(*(seq - 3), "&nbsp;");
  EXPECT_EQ(*(seq - 1), "<TD BGCOLOR=#D7FDAC><FONT FACE=\"courier\" size=\"2\" COLOR=#008000>");
  // Each block ends with one empty line.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), ""), 4);
}

TEST(DifferencesHtml, FileIsUtf8AndReplacedWhole) {
  const std::filesystem::path folder = MakeTestTempDir();
  const std::filesystem::path file = folder / "page.html";
  WriteBytes(file, "old page");
  TVELDifferences differences;
  AddRow(differences, TVELObjectType::Entity, S::RightOnly, true, "", "Größ" "e", {});
  ExportDifferencesToHtml(differences, *PageSettings(file));
  const std::string page = ReadBytes(file);
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // \x9F escape.
  EXPECT_NE(page.find("Gr\xC3\xB6\xC3\x9F" "e"), std::string::npos);
  EXPECT_EQ(page.find("old page"), std::string::npos);
  // Nine bytes are the seven of the closing tag and the two of the line break.
  EXPECT_EQ(page.substr(page.size() - 9), "</HTML>\r\n");

  // A folder that cannot be written: the export raises and leaves nothing behind.
  const std::filesystem::path locked = folder / "locked";
  std::filesystem::create_directory(locked);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Permissions do not hold back a privileged user, so a real attempt to create a file decides
  // whether the locked case can be tested at all.
  const bool writable = [&] {
    std::FILE* probe = std::fopen((locked / "probe").c_str(), "w");
    if (probe != nullptr) std::fclose(probe);
    return probe != nullptr;
  }();
  if (!writable) {
    EXPECT_THROW(ExportDifferencesToHtml(differences, *PageSettings(locked / "page.html")), EVELError);
    // An empty folder rules out a half-written page as well as a leftover temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(locked));
  }
  // Entries of a folder without write permission cannot be deleted, so the right is given back
  // before the test ends.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  // A missing folder fails the same way.
  EXPECT_THROW(ExportDifferencesToHtml(differences, *PageSettings(folder / "missing" / "page.html")), EVELError);
  // The export must not create the parent folder on its own.
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}
