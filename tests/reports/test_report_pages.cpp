// Whole report runs: which pages a run writes, their head and menu, the
// diagrams with their image maps, details pages in portions, the single
// document of RTF and PDF output, and pages a browser reads as intended
// whatever the model's names hold.
#include <gtest/gtest.h>

#include <cstdio>

#include "diagram/dgImageExport.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "model/zAttribute.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zLabels.h"
#include "model/zRelationship.h"
#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zStringUtils.h"
#include "zFixedMetricsCanvas.h"
#include "zQtTestApp.h"
#include "zReportTestSupport.h"

using namespace ReportKeys;
namespace fs = std::filesystem;

namespace {

// Runs whole reports into a temporary folder and compares the bytes written. Most tests build a
// small model, change some settings with Set, call Generate and then read the pages back by name.
// The helpers here cut single parts out of a page or hand whole pages to an HTML parser, so that
// the tests check both exact markup and what a parser makes of it. Settings stay in the fixture's
// generator from one Generate to the next within a test, so the order of the Set calls matters.
class ReportPages : public ReportTest {
protected:
  // Two tables joined by a relationship, a domain used by one column.
  void BuildShop() {
    TVELEntity* customers = AddNamedEntity(*model_, "Customers");
    TVELAttribute* id = Attr(customers, "Id");
    id->SetPrimaryKey(true);
    Attr(customers, "Name", "VARCHAR");
    TVELEntity* orders = AddNamedEntity(*model_, "Orders");
    Attr(orders, "Number")->SetPrimaryKey(true);
    auto* domain = AddTopObject<TVELDomain>(*model_, "Money");
    domain->DataType->SetPropertyValue("DataType", "INTEGER");
    // The column refers to its domain by ID. This link is what makes the domain's details page
    // list "Orders.Total" among its columns.
    Attr(orders, "Total")->SetDomainID(domain->ID);
    // The name template is switched off so that the relationship goes by the literal name
    // "places", which the details page is searched for.
    AddRelationshipBetween(*model_, customers, orders, std::nullopt, "places")->UseNameTemplate = false;
  }

  // The problems html5lib finds in the pages; "" when there are none.
  std::string CheckPages(const std::vector<fs::path>& pages, const TStringList& texts, bool single) const {
    // Each path and text goes through ShellQuoted, because the texts hold quotes, "&" and "<",
    // which the shell would otherwise act on.
    std::string command = "/usr/bin/python3 " + ShellQuoted(SourceDir() + "/tests/reports/check_report_html.py");
    if (single) command += " --single";
    for (const std::string& text : texts) command += " --text " + ShellQuoted(text);
    for (const fs::path& page : pages) command += " " + ShellQuoted(page.string());
    // Error output is joined to the result, so a Python traceback also counts as a problem. The
    // echo covers a checker that exits with an error but prints nothing: without it the result
    // would be "", which means no problems.
    command += " 2>&1 || echo the checker failed";
    const std::string output = CommandOutput(command);
    // Exactly this line comes back only when the checker failed silently; it is returned without
    // its newline. Other output is passed on unchanged and shows up in the failed expectation.
    return output == "the checker failed\n" ? "the checker failed" : output;
  }

  // Style sheets and pictures in the folder are left out, since the checker parses HTML.
  std::vector<fs::path> HtmlPages() const {
    std::vector<fs::path> pages;
    for (const std::string& name : Files())
      if (name.ends_with(".html")) pages.push_back(dir_ / name);
    return pages;
  }

  // A missing interpreter and a missing module both give a nonzero status, so either one counts as
  // html5lib missing.
  static bool Html5libMissing() { return std::system("/usr/bin/python3 -c 'import html5lib' 2>/dev/null") != 0; }

  // Counts lines from 0, so Line(page, 3) is the fourth line. A page that is too short gives "",
  // which fails the comparison instead of reading past the end.
  static std::string Line(const std::string& page, int n) {
    TStringList lines = SplitLines(page);
    return n < static_cast<int>(lines.size()) ? lines[n] : std::string();
  }
};

// The texts of a page's menu entries, in order.
TStringList MenuCaptions(const std::string& page) {
  TStringList captions;
  const std::size_t start = page.find("<ul id=\"menu\">");
  const std::size_t end = page.find("</ul>", start);
  // p stands on the "\">" that closes an entry's opening tag, so the caption starts at p + 2 and
  // runs to the next "</a>": "<li><a href=\"entd.html\">Tables</a></li>" gives "Tables". On a page
  // without a menu each search starts at npos and finds nothing, so the list stays empty.
  for (std::size_t p = page.find("\">", page.find("<li><a", start)); p < end && p != std::string::npos;
       p = page.find("\">", page.find("<li><a", p))) {
    captions.push_back(page.substr(p + 2, page.find("</a>", p) - p - 2));
    if (page.find("<li><a", p) > end) break;
  }
  return captions;
}

}  // namespace

TEST_F(ReportPages, FixtureTargetWritesItsPagesWithTheMendedHead) {
  BuildShop();
  Set(OUTPUTPATHHTML, dir_.string());  // no "/" at the end
  // A key without caption: the domain details leave it out, the others show an empty caption.
  generator_.ReportLists.Selections[rlkDomainDetails].push_back("nosuch");
  // Unlike in the domain details, the unknown key is kept here and makes a row with an empty
  // caption, which the counts of the 200 wide cells below tell apart.
  generator_.ReportLists.Selections[rlkRelationshipDetails].push_back("nosuch");
  Generate();
  // The comparison is exact, so a page too many fails as well as a missing one. Views, procedures
  // and sequences have no pages because the target does not include them.
  EXPECT_EQ(Files(), (std::vector<std::string>{"attrd.html", "attrl.html", "domd.html", "doml.html", "entd.html",
                                               "entl.html", "erdiagram.html", "index.html", "quorbel.css",
                                               "reld.html", "rell.html"}));
  // The run writes the folder back into the settings with its "/" added, so later readers of the
  // key see the completed form.
  EXPECT_EQ(Get(OUTPUTPATHHTML), dir_.string() + "/");
  const std::string index = Page("index.html");
  EXPECT_EQ(Line(index, 3), "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  EXPECT_EQ(Line(index, 5), "<meta name=\"author\" content=\"Varlo for Zavuradir\">");
  EXPECT_EQ(MenuCaptions(index),
            (TStringList{"Project details", "Diagrams", "Tables", "Columns", "Relationships", "Domains"}));
  EXPECT_TRUE(index.ends_with("</body>\r\n</html>\r\n"));

  // The table list's default header, and its names linked to their details.
  const std::string entl = Page("entl.html");
  // The percentages are pinned as written. They add up to 29 + 24 + 10 + 38 = 101, so a change in
  // how widths are rounded shows up here.
  EXPECT_NE(entl.find("<tr><td valign=\"top\" width= \"29%\" class=\"fieldname\">Name</td><td valign=\"top\" width= "
                      "\"24%\" class=\"fieldname\">Primary key constraint name</td><td valign=\"top\" width= \"10%\" "
                      "class=\"fieldname\">Number of columns</td><td valign=\"top\" width= \"38%\" "
                      "class=\"fieldname\">Comment</td></tr>"),
            std::string::npos);
  // The tab of the page itself is plain text, while the tab of its sister page is a link.
  EXPECT_NE(entl.find("<div class=\"activetab\">List of tables</div>"), std::string::npos);
  EXPECT_NE(entl.find("<div class=\"tab\"><a href=\"entd.html\">Table details</a></div>"), std::string::npos);
  EXPECT_NE(entl.find("<A HREF=\"entd.html#Customers\">Customers</A>"), std::string::npos);
  const std::string entd = Page("entd.html");
  EXPECT_NE(entd.find("<A NAME=\"Orders\"></A>"), std::string::npos);
  EXPECT_NE(entd.find("<div class=\"details\">Relationships:</div>"), std::string::npos);
  EXPECT_EQ(entd.find("<td class=\"left\""), std::string::npos) << "no object browser by default";
  const std::string domd = Page("domd.html");
  EXPECT_NE(domd.find("<div class=\"objectname\">Domain: Money</div>"), std::string::npos);
  EXPECT_NE(domd.find("<td valign=\"top\" width= \"100%\" class=\"fieldname\">Columns</td>"), std::string::npos);
  // The link text is qualified with the table, but the anchor is the column's name alone, as the
  // column details page sets it.
  EXPECT_NE(domd.find("<A HREF=\"attrd.html#Total\">Orders.Total</A>"), std::string::npos);
  EXPECT_NE(Page("attrd.html").find("<A HREF=\"entd.html#Orders\">Orders</A>"), std::string::npos)
      << "a column's table links to its details";
  EXPECT_NE(Page("attrl.html").find("<A HREF=\"entd.html#Orders\">Orders</A>"), std::string::npos);
  EXPECT_EQ(CountOccurrences(domd, "width= \"200\""), 5);
  const std::string reld = Page("reld.html");
  EXPECT_NE(reld.find("<div class=\"objectname\">Relationship: places</div>"), std::string::npos);
  // One of the nine cells is the empty caption of "nosuch", which the next check looks for. In the
  // domain details the same unknown key adds no cell, so five are left there.
  EXPECT_EQ(CountOccurrences(reld, "width= \"200\""), 9);
  EXPECT_NE(reld.find("width= \"200\" class=\"fieldname\"></td>"), std::string::npos);
  // Rules have no defaults: a template or the dialog switches them on.
  EXPECT_FALSE(Exists("rulesl.html"));

  // Every page a browser reads as intended.
  if (Html5libMissing()) GTEST_SKIP() << "html5lib is missing for /usr/bin/python3";
  // Stands last because the skip above leaves the test: without html5lib the exact comparisons
  // have still been made.
  EXPECT_EQ(CheckPages(HtmlPages(), {"Customers", "Orders.Total"}, false), "");
}

TEST_F(ReportPages, WithoutTargetOnlyTitleDiagramsAndStyleSheet) {
  BuildShop();
  // A generator of its own, on which SetDbId is not called. Its include settings are therefore all
  // off, and what remains is the title page, the diagrams page and the style sheet.
  TVELReportGenerator generator;
  generator.DocumentSettings.SetValue(OUTPUTPATHHTML, dir_.string());
  generator.GenerateReport(*model_);
  EXPECT_EQ(Files(), (std::vector<std::string>{"erdiagram.html", "index.html", "quorbel.css"}));
  EXPECT_EQ(generator.DocumentSettings.GetValue(OUTPUTPATHHTML), dir_.string() + "/");
  EXPECT_EQ(MenuCaptions(ReadBytes(dir_ / "index.html")), (TStringList{"Project details", "Diagrams"}));
}

TEST_F(ReportPages, RunsThatCannotStartWriteNothing) {
  BuildShop();
  Set(OUTPUTTYPE, "xml");
  EXPECT_EQ(ErrorOf([&] { Generate(); }), "Unknown report output type \"xml\".");
  Set(OUTPUTTYPE, "html");
  // The failed call still stores the id, so the Generate below runs into the same undefined target
  // although the output type is valid again.
  EXPECT_NE(ErrorOf([&] { generator_.SetDbId("nosuchtarget"); }), "(no error)");
  EXPECT_EQ(Get(INCLUDETABLES), INCLUDEALL) << "the includes stay";
  EXPECT_NE(ErrorOf([&] { Generate(); }), "(no error)");
  EXPECT_TRUE(Files().empty());

  // Goes back to a defined target, so that the next failures can come only from the folder that
  // does not exist.
  generator_.SetDbId("reports");
  Set(OUTPUTPATHHTML, (dir_ / "missing").string());
  EXPECT_NE(ErrorOf([&] { Generate(); }), "(no error)");
  // With no style sheet to create, the run cannot fail on writing that file, so the missing folder
  // has to be noticed by another step.
  Set(CSSCREATEAUTOMATICALLY, "0");
  EXPECT_NE(ErrorOf([&] { Generate(); }), "(no error)");
  Set(OUTPUTTYPE, "PDF");
  Set(OUTPUTPATHPDF, (dir_ / "missing" / "model.pdf").string());
  EXPECT_NE(ErrorOf([&] { Generate(); }), "(no error)");
  EXPECT_TRUE(Files().empty());
}

TEST_F(ReportPages, KindsWithoutObjectsSayThatThereAreNone) {
  // The model has no objects here. The list and details flags of views are switched on while the
  // target's INCLUDEVIEWS stays at DONOTINCLUDE: the flags get the pages written, the include
  // setting keeps them out of the menu.
  Set(INCLUDELISTOFVIEWS, "1");
  Set(INCLUDEDETAILSOFVIEWS, "1");
  Set(INCLUDEDETAILSOFTABLES, "0");
  Generate();
  EXPECT_NE(Page("viewl.html").find("<td class=\"right\" valign=top>\r\nNo views available.\r\n"), std::string::npos);
  EXPECT_NE(Page("viewd.html").find("No views available."), std::string::npos);
  EXPECT_NE(Page("entl.html").find("No tables available."), std::string::npos);
  // The message takes the place of the table, so no header row stands above an empty body.
  EXPECT_EQ(Page("entl.html").find("<table width=\"100%\""), std::string::npos);
  // Views are excluded by the target: the menu leaves them out; tables point
  // to their list, which now has no details tab.
  EXPECT_EQ(Page("index.html").find("viewl.html"), std::string::npos);
  EXPECT_EQ(Page("entl.html").find("entd.html"), std::string::npos);
  EXPECT_FALSE(Exists("entd.html"));

  // A kind without list page is reached through its details page.
  Set(INCLUDELISTOFTABLES, "0");
  Set(INCLUDEDETAILSOFTABLES, "1");
  Generate();
  // The menu normally points to the list page; with that one off, the entry falls back to the
  // details page and keeps its caption.
  EXPECT_NE(Page("index.html").find("<li><a href=\"entd.html\">Tables</a></li>"), std::string::npos);
}

TEST_F(ReportPages, DiagramsGetTheirPicturesAndMaps) {
  EnsureGuiApplication();
  TFixedScratchCanvasScope metrics{7, 13};
  TVELLabels labels;
  TVELDiagrams diagrams;
  diagrams.DataDictionary = model_.get();
  diagrams.Labels = &labels;
  TVELEntity* orders = AddNamedEntity(*model_, "Orders");
  TVELDiagram* main = diagrams.AddMainDiagram();
  TVELDiagram* second = diagrams.AddDiagram();
  for (TVELDiagram* diagram : {main, second})
    dynamic_cast<TDGControl*>(diagram->CreateShape(orders))->SetBounds(10, 10, 100, 50);
  SaveDiagramImage(*main, dir_ / "p_main.png", 0, 0, true, false, true, 100);
  SaveDiagramImage(*second, dir_ / "p_second.png", 0, 0, true, false, true, 100);
  // A stored map is a template: the run replaces "VARLO_MAP" with a numbered name and "<entfile>"
  // with the table details page. Both diagrams get the same text, so that only the numbering can
  // keep their maps apart.
  const std::string map = "<map name=\"VARLO_MAP\"><area shape=\"rect\" coords=\"0,0,100,50\" href=\"<entfile>#Orders\"></map>";
  // The five lists are joined with "||||" and run in parallel: entry 0 of each describes the first
  // diagram, entry 1 the second.
  Set(ERDIAGRAMNAMES, "Main & co||||Second");
  Set(ERDIAGRAMIMAGEFILENAMES, "p_main.png||||p_second.png");
  Set(ERDIAGRAMIMAGEHEIGHTS, "54||||54");
  Set(ERDIAGRAMIMAGEWIDTHS, "104||||104");
  Set(ERIMAGEMAPS, map + "||||" + map);
  Generate();
  const std::string page = Page("erdiagram.html");
  // The name is escaped in the heading, and usemap and the map's own name carry the same number,
  // which ties the picture to its areas.
  EXPECT_NE(page.find("<div class=\"objectname\">Main &amp; co</div><img alt=\"\" src=\"p_main.png\" height=\"54\" "
                      "width=\"104\" border=\"0\" usemap=\"#VLZ_MAP0\">\r\n<map name=\"VLZ_MAP0\"><area shape=\"rect\" "
                      "coords=\"0,0,100,50\" href=\"entd.html#Orders\"></map>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("usemap=\"#VLZ_MAP1\">\r\n<map name=\"VLZ_MAP1\">"), std::string::npos);
  // The singular key is overwritten for each diagram, so after the run it holds the last one's
  // file.
  EXPECT_EQ(Get(ERDIAGRAMIMAGEFILENAME), "p_second.png");
  if (!Html5libMissing()) {
    EXPECT_EQ(CheckPages(HtmlPages(), {"Main & co", "Second"}, false), "");
  }

  // Lists out of step with the image files raise, never read past their end.
  for (const char* key : {ERDIAGRAMIMAGEHEIGHTS, ERDIAGRAMIMAGEWIDTHS, ERIMAGEMAPS, ERDIAGRAMNAMES}) {
    const std::string kept = Get(key);
    // Cuts one list to its first entry, for example "54||||54" to "54", while two image files
    // remain. The second diagram then asks for entry 1, the index the message names.
    Set(key, kept.substr(0, kept.find("||||")));
    EXPECT_EQ(ErrorOf([&] { Generate(); }), "List index out of bounds (1).") << key;
    // Put back before the next turn, so that each list is tested as the only short one.
    Set(key, kept);
  }
  // Without maps the pictures are plain.
  Set(ERIMAGEMAPS, "");
  // Having no maps at all is allowed, in contrast to a map list that is merely shorter than the
  // list of files.
  Generate();
  EXPECT_EQ(Page("erdiagram.html").find("usemap"), std::string::npos);
  diagrams.Clear();
  // The application context outlives this test, so it must not keep pointing to a diagram that is
  // gone.
  AppContext().ActiveDiagram = nullptr;
}

TEST_F(ReportPages, ObjectBrowserListsTheObjectsOfADetailsPage) {
  BuildShop();
  Set(DOPTIONSHTMLOBJECTBROWSER, "1");
  Generate();
  const std::string entd = Page("entd.html");
  // The entries are links within the page and match the named anchors that the details sections
  // set.
  EXPECT_NE(entd.find("<td class=\"left\" valign=top>\r\n<ul id=\"objectbrowser\">\r\n"
                      "<li><a href=\"#Customers\">Customers</a></li>\r\n<li><a href=\"#Orders\">Orders</a></li>\r\n"
                      "</ul>\r\n</td>"),
            std::string::npos)
      << entd;
}

TEST_F(ReportPages, ModelTextNeverBecomesMarkup) {
  // Skipped at the start, because all checks of this test need the parser.
  if (Html5libMissing()) GTEST_SKIP() << "html5lib is missing for /usr/bin/python3";
  BuildShop();
  TVELEntity* script = AddNamedEntity(*model_, "<script>alert(1)</script>");
  script->SetPropertyValue("Comment", "a & <i>b</i>");
  // The quote would end an attribute value early if it went unescaped into an anchor or a link.
  Attr(script, "x\"y");
  const std::string umlauts = "Größe";
  Attr(AddNamedEntity(*model_, umlauts), "Wert");
  generator_.TitlePageSettings.SetValue("Title", "Shop & <Co>");
  generator_.TitlePageSettings.SetValue("Author", "<b>me</b>");
  Set(kReportHTMLTitleKey, "Shop & <Co>");
  Set(DOPTIONSHTMLOBJECTBROWSER, "1");
  Generate();
  // The texts are given as typed, not in their escaped form, and are the same for the separate
  // pages and the single document.
  const TStringList texts{"<script>alert(1)</script>", "a & <i>b</i>", umlauts, "Shop & <Co>", "<b>me</b>", "x\"y"};
  EXPECT_EQ(CheckPages(HtmlPages(), texts, false), "");

  // The single document of PDF output, read the same way.
  Set(OUTPUTTYPE, "PDF");
  Set(OUTPUTPATHPDF, (dir_ / "single" / "model.pdf").string());
  // The test has to create the folder itself, since a run into a missing folder raises.
  fs::create_directory(dir_ / "single");
  EnsureGuiApplication();
  Generate();
  EXPECT_EQ(CheckPages({dir_ / "single" / "model.html"}, texts, true), "");
}

TEST_F(ReportPages, SingleDocumentOfPdfOutput) {
  BuildShop();
  fs::create_directory(dir_ / "D");
  Set(OUTPUTTYPE, "PDF");
  Set(OUTPUTPATHPDF, (dir_ / "D" / "model.pdf").string());
  generator_.TitlePageSettings.SetValue("Title", "Shop");
  TStringList progress;
  // The callback refers to the local list, so runs that report to it have to happen inside this
  // test.
  generator_.OnProgress = [&](TVELReportGenerator*, const std::string& text) { progress.push_back(text); };
  EnsureGuiApplication();
  Generate();
  EXPECT_EQ(generator_.DocumentBaseName, (dir_ / "D" / "model").string());
  EXPECT_TRUE(Files() == std::vector<std::string>{"D"}) << "nothing in the HTML folder";
  // The HTML document the PDF is made from stays beside it under the same base name.
  EXPECT_EQ(ReadBytes(dir_ / "D" / "model.html").empty(), false);
  EXPECT_TRUE(ReadBytes(dir_ / "D" / "model.pdf").starts_with("%PDF-"));
  const std::string document = ReadBytes(dir_ / "D" / "model.html");
  EXPECT_TRUE(document.starts_with("<!DOCTYPE html PUBLIC"));
  EXPECT_EQ(Line(document, 3), "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  // The single document has neither the page head nor the menu; page breaks separate its sections
  // instead.
  EXPECT_EQ(document.find("<div class=\"top\">"), std::string::npos);
  EXPECT_EQ(document.find("<ul id=\"menu\">"), std::string::npos);
  EXPECT_NE(document.find("<p STYLE=\"page-break-before: always\">"), std::string::npos);
  // Values that are not set leave an empty entry such as "font-style: ;" in the inline style, and
  // the entry is not dropped.
  EXPECT_NE(document.find("style=\" background-color: #fff4c2; color: #333333; font-size: 10; font-weight: normal; "
                          "font-style: ; font-decoration: \""),
            std::string::npos);
  EXPECT_NE(document.find("<font face=\"Verdana, Arial\" color=\"green\" size=\"10\">List of tables</font><BR><BR>"),
            std::string::npos);
  // No line end follows here, unlike on the separate HTML pages, which end with "</html>\r\n".
  EXPECT_TRUE(document.ends_with("</body>\r\n</html>"));
  EXPECT_EQ(progress.front(), "Building ER diagrams.");
  EXPECT_EQ(progress[1], "Building Table list page.");
  EXPECT_NE(std::find(progress.begin(), progress.end(), "Building relationship detail page."), progress.end());
  EXPECT_EQ(progress.back(), "Generating PDF file.");

  // RTF output names its document after its own file.
  Set(OUTPUTTYPE, "rtf");
  // The PDF path is still set to model.pdf, so finding other.html proves that the base name comes
  // from the key of the current output type.
  Set(OUTPUTFILERTF, (dir_ / "D" / "other.doc").string());
  Generate();
  EXPECT_TRUE(fs::exists(dir_ / "D" / "other.html"));
  EXPECT_TRUE(ReadBytes(dir_ / "D" / "other.doc").starts_with("{\\rtf1"));
}

TEST_F(ReportPages, DetailsPagesGoOutInPortions) {
  // Only column details: the keep-alive hook runs after each portion written
  // (after the 1st, 26th, 51st object) and once before the conversion.
  fs::create_directory(dir_ / "D");
  Set(OUTPUTTYPE, "PDF");
  Set(OUTPUTPATHPDF, (dir_ / "D" / "model.pdf").string());
  // Of the flags the target switches on, this leaves only the column details, so that the hook's
  // calls can be traced to one page.
  for (const char* flag : {INCLUDELISTOFTABLES, INCLUDEDETAILSOFTABLES, INCLUDELISTOFCOLUMNS,
                           INCLUDELISTOFRELATIONSHIPS, INCLUDERELATIONSHIPDETAILS, INCLUDELISTOFDOMAINS,
                           INCLUDEDETAILSOFDOMAINS})
    Set(flag, "0");
  Set(SORTOBJECTS, "0");
  TVELEntity* table = AddNamedEntity(*model_, "T");
  int calls = 0;
  generator_.OnKeepAlive = [&] { ++calls; };
  // With 25 columns the hook runs after the 1st and before the conversion, which makes 2. With 26
  // a second portion is written and makes 3; with 51 there are calls after the 1st, 26th and 51st
  // and the final one, 4. Without columns only the final call is left.
  struct Case {
    int columns;
    int calls;
  } cases[] = {{0, 1}, {1, 2}, {25, 2}, {26, 3}, {30, 3}, {51, 4}};
  int made = 0;
  EnsureGuiApplication();
  for (const Case& c : cases) {
    // Adds just the columns still missing, as the model is kept between cases. The cases must
    // therefore be listed with rising column counts.
    for (; made < c.columns; ++made) Attr(table, "c" + std::to_string(made + 1));
    calls = 0;
    Generate();
    EXPECT_EQ(calls, c.calls) << c.columns << " columns";
    const std::string document = ReadBytes(dir_ / "D" / "model.html");
    // Counts anchors by the first letter, which works because the column names start with "c" and
    // the table is called "T".
    EXPECT_EQ(CountOccurrences(document, "<A NAME=\"c"), c.columns);
    if (c.columns == 30) {
      // Thirty columns take more than one portion, so this shows that the later portion is
      // appended behind the first.
      EXPECT_LT(document.find("<A NAME=\"c1\">"), document.find("<A NAME=\"c30\">"));
    }
  }
}

TEST_F(ReportPages, StyleSheetFromTheSettings) {
  Set(CSSFILENAMETOUSE, "quorbel.css");
  Generate();
  const std::string sheet = Page("quorbel.css");
  EXPECT_TRUE(sheet.starts_with(".top\r\n{\r\nfont-family : Verdana, Geneva, Arial, Helvetica, sans-serif;\r\n"
                                "padding: 10px;\r\n"));
  // Rules are separated by a line holding a single space, and the comparisons keep to it byte for
  // byte.
  EXPECT_NE(sheet.find("width: 90%;\r\n}\r\n \r\n.bottom\r\n"), std::string::npos);
  EXPECT_NE(sheet.find("font-size: 13pt;\r\n"), std::string::npos);
  EXPECT_NE(sheet.find("font-weight: bold;\r\n}\r\n \r\n#menu\r\n"), std::string::npos) << "the title rule ends bold";
  EXPECT_NE(sheet.find(".tab A\r\n{\r\ncolor: #008000;\r\n} \r\n \r\n"), std::string::npos);
  EXPECT_NE(sheet.find("div.row\r\n{\r\nclear: both;\r\nheight:23px;\r\nfont-size: 18px;\r\n"), std::string::npos);
  EXPECT_NE(sheet.find("font-family: Verdana, Geneva, Arial, Helvetica, sans-serif;\r\nfont-size: 10pt;\r\n}\r\n \r\n"
                       "#objectbrowser li\r\n"),
            std::string::npos);
  // The empty font-style comes from a key that has no default; it is filled further down by
  // setting CSSOBJECTNAMEFONTSTYLE.
  EXPECT_NE(sheet.find(".objectname\r\n{\r\ncolor: #333333;\r\nfont-family: Verdana, Geneva, Arial, Helvetica, "
                       "sans-serif;\r\nfont-size: 10pt;\r\nfont-weight: bold;\r\nfont-style: ;\r\n"),
            std::string::npos);
  EXPECT_TRUE(sheet.ends_with("color: #333333;\r\nTEXT-DECORATION: none;\r\n}\r\n \r\n"));
  EXPECT_EQ(CountOccurrences(sheet, "{\r\n"), 35);

  // Values go in as stored; a sheet of the user's own stays when not created.
  Set("CSSOBJECTNAMEFONTSTYLE", "italic");
  Set("CSSTOPFONTSIZE", "1.5em");
  Generate();
  EXPECT_NE(Page("quorbel.css").find("font-style: italic;\r\n"), std::string::npos);
  EXPECT_NE(Page("quorbel.css").find("font-size: 1.5em;\r\n"), std::string::npos);
  // Written after the last run that creates the sheet, so the next run would overwrite it if the
  // setting below were ignored.
  WriteBytes(dir_ / "quorbel.css", "mine");
  Set(CSSCREATEAUTOMATICALLY, "0");
  Generate();
  EXPECT_EQ(Page("quorbel.css"), "mine");
  // The pages link to the sheet by its name whether or not the run created it.
  EXPECT_NE(Page("index.html").find("href=\"quorbel.css\" title=\"report\">"), std::string::npos);
}
