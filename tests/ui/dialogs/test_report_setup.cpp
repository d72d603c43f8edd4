// What the report and layout dialogs decide without a window: template
// bytes, captions and includes, fonts as style settings, the order of the
// refusals, picture sizes, and the layout options and preview.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "elements/zSettingsList.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportGeneratorConst.h"
#include "ui/dialogs/zLayoutDialogSetup.h"
#include "ui/dialogs/zReportSetup.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;
using namespace ReportKeys;

namespace {

class ReportTemplateTest : public ::testing::Test {
protected:
  fs::path dir_ = MakeTestTempDir();
  TVELReportGenerator generator_;
  TReportDialogFields fields_;
  ~ReportTemplateTest() override { fs::remove_all(dir_); }
  std::string Saved(const std::string& name) {
    const fs::path file = dir_ / name;
    WriteReportTemplateFile(file, generator_, fields_);
    return ReadFileBytes(file);
  }
};

}  // namespace

TEST_F(ReportTemplateTest, SavedTemplateHasItsFixedFrameAndRepeatsItsBytes) {
  generator_.TitlePageSettings.SetValue("Title", "Caf\xc3\xa9 <orders>");
  generator_.ReportLists.ObjectSelections[rosTables] = {"sales.Orders"};
  const std::string bytes = Saved("a.vrt");
  const std::string head = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><DBREPORTTEMPLATE>";
  ASSERT_EQ(head.size(), 61u);
  EXPECT_EQ(bytes.substr(0, 61), head);
  const std::string version =
      "\r\n<REPORTTEMPLATEFILEFORMATVERSION>10</REPORTTEMPLATEFILEFORMATVERSION>\r\n<DOCUMENTSETTINGS>";
  EXPECT_EQ(bytes.substr(61, version.size()), version);
  EXPECT_NE(bytes.find("\r\n<ONLYOBJECTSINACTIVEDIAGRAM>0</ONLYOBJECTSINACTIVEDIAGRAM>"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n<IGNOREINDEXESONKEYS>0</IGNOREINDEXESONKEYS>"), std::string::npos);
  EXPECT_TRUE(bytes.ends_with("</USEPHYSICALLABEL></DBREPORTTEMPLATE>"));
  // The declared code page: "é" is one byte, the markup escaped.
  EXPECT_NE(bytes.find("<TITLE>Caf\xe9 &lt;orders&gt;</TITLE>"), std::string::npos);

  TVELReportGenerator other;
  TReportDialogFields fields;
  LoadTemplate(ReadReportTemplateFile(dir_ / "a.vrt"), other, fields);
  EXPECT_EQ(other.TitlePageSettings.GetValue("Title"), "Caf\xc3\xa9 <orders>");
  EXPECT_EQ(other.ReportLists.ObjectSelections[rosTables], TStringList{"sales.Orders"});
  WriteReportTemplateFile(dir_ / "b.vrt", other, fields);
  EXPECT_EQ(ReadFileBytes(dir_ / "b.vrt"), bytes);
}

TEST_F(ReportTemplateTest, LoadingMergesSettingsAndReadsTheThreeFields) {
  fields_ = {1, true, true};
  generator_.DocumentSettings.SetValue(SORTOBJECTS, "1");
  const std::string text = ReportTemplateText(generator_, fields_);

  TVELReportGenerator other;
  other.DocumentSettings.SetValue("MYOWNKEY", "kept");
  TReportDialogFields fields;
  // Tags are found without regard to case.
  EXPECT_TRUE(LoadTemplate(ReplaceAllIgnoringCase(text, "DOCUMENTSETTINGS", "DocumentSettings"), other, fields));
  EXPECT_EQ(other.DocumentSettings.GetValue(SORTOBJECTS), "1");
  EXPECT_EQ(other.DocumentSettings.GetValue("MYOWNKEY"), "kept");
  EXPECT_EQ(fields.ObjectsOption, 1);
  EXPECT_TRUE(fields.IgnoreIndexesOnKeys);
  EXPECT_TRUE(fields.UsePhysicalLabel);
}

TEST_F(ReportTemplateTest, MissingOrBadElements) {
  generator_.DocumentSettings.SetValue(OUTPUTTYPE, "RTF");
  generator_.ReportLists.Selections[rlkTableList] = {"Name"};
  generator_.ReportLists.ObjectSelections[rosTables] = {"A"};

  // Without the objects element, only the active diagram's objects.
  TReportDialogFields fields;
  LoadTemplate("<DBREPORTTEMPLATE></DBREPORTTEMPLATE>", generator_, fields);
  EXPECT_EQ(fields.ObjectsOption, 1);
  // A file that is no template empties the selections and keeps the settings.
  EXPECT_TRUE(generator_.ReportLists.Selections[rlkTableList].empty());
  EXPECT_TRUE(generator_.ReportLists.ObjectSelections[rosTables].empty());
  EXPECT_EQ(generator_.DocumentSettings.GetValue(OUTPUTTYPE), "RTF");

  // A bad objects option raises after the settings and lists were replaced.
  fields = {0, true, false};
  const std::string bad =
      "<DOCUMENTSETTINGS><OUTPUTTYPE>PDF</OUTPUTTYPE></DOCUMENTSETTINGS><REPORTLISTS><TABLELIST>Name</TABLELIST>"
      "</REPORTLISTS><ONLYOBJECTSINACTIVEDIAGRAM>x</ONLYOBJECTSINACTIVEDIAGRAM><USEPHYSICALLABEL>1</USEPHYSICALLABEL>";
  EXPECT_THROW(LoadTemplate(bad, generator_, fields), EVELError);
  EXPECT_EQ(generator_.DocumentSettings.GetValue(OUTPUTTYPE), "PDF");
  EXPECT_EQ(fields.ObjectsOption, 0);
  EXPECT_TRUE(fields.IgnoreIndexesOnKeys);
  EXPECT_FALSE(fields.UsePhysicalLabel);
}

TEST(ReportSetupTest, CaptionsIncludesAndRunSettings) {
  TVELSettingsList settings;
  ApplyReportCaptions(settings, false);
  EXPECT_EQ(settings.GetValue(CAPTIONENTITY), "Entity");
  EXPECT_EQ(settings.GetValue(CAPTIONATTRIBUTESDETAILS), "Attribute details");
  ApplyReportCaptions(settings, true);
  EXPECT_EQ(settings.GetValue(CAPTIONENTITIESLIST), "List of tables");
  EXPECT_EQ(settings.GetValue(CAPTIONATTRIBUTESDETAILS), "Column details");

  ApplyReportIncludes(settings, 1);
  for (const auto& [key, value] :
       {std::pair{INCLUDETABLES, INCLUDESELECTED}, {INCLUDEPROCEDURES, DONOTINCLUDE}, {INCLUDEVIEWS, DONOTINCLUDE},
        {INCLUDEDOMAINS, INCLUDEALL}, {INCLUDESEQUENCES, DONOTINCLUDE}, {INCLUDERELATIONSHIPS, INCLUDESELECTED},
        {INCLUDERULES, INCLUDESELECTED}})
    EXPECT_EQ(settings.GetValue(key), value) << key;
  ApplyReportIncludes(settings, 0);
  EXPECT_EQ(settings.GetValue(INCLUDEPROCEDURES), INCLUDEALL);

  TVELSettingsList rep;
  rep.SetValue("Stale", "x");
  StoreReportRunSettings(rep, {1, true, false});
  EXPECT_EQ(rep.GetAsText(), "OnlyObjectsInActiveDiagram=1;IgnoreIndexesOnKeys=1");
  StoreReportRunSettings(rep, {2, false, false});
  EXPECT_EQ(rep.GetValue("OnlyObjectsInActiveDiagram"), "0");
}

TEST(ReportSetupTest, FontsTravelThroughTheirStyleSettings) {
  TVELSettingsList settings;
  const TReportFontKeys& keys = kReportFontKeys[1];
  TFont font;
  font.Name = "Liberation Serif";
  font.Size = 11;
  font.Color = 0x00336699;  // blue 0x33, green 0x66, red 0x99
  font.Style = fsBold | fsItalic | fsUnderline | fsStrikeOut;
  StoreReportFont(settings, keys, font);
  EXPECT_EQ(settings.GetValue("CSSFIELDNAMEFONTWEIGHT"), "bold");
  EXPECT_EQ(settings.GetValue("CSSFIELDNAMEFONTSTYLE"), "italic");
  EXPECT_EQ(settings.GetValue("CSSFIELDNAMEFONTDECORATION"), "underline,line-through");
  EXPECT_EQ(settings.GetValue("CSSFIELDNAMECOLOR"), "#996633");
  const TFont back = ReportFontFromSettings(settings, keys, TFont{});
  EXPECT_EQ(back.Name, font.Name);
  EXPECT_EQ(back.Size, 11);
  EXPECT_EQ(back.Color, font.Color);
  EXPECT_EQ(back.Style, font.Style);

  // Words match case-sensitively; a size that is no number keeps the font's.
  for (const auto& [text, style] : {std::pair<const char*, TFontStyles>{"strikeout", fsStrikeOut},
                                    {"Bold", 0}, {"normal, bold, none", fsBold}, {"", 0}})
    EXPECT_EQ(ReportFontStyles(text), style) << text;
  settings.SetValue("CSSFIELDNAMEFONTSIZE", "10pt");
  TFont current;
  current.Size = 14;
  EXPECT_EQ(ReportFontFromSettings(settings, keys, current).Size, 14);
  settings.SetValue("CSSFIELDNAMECOLOR", "#zz0000");
  EXPECT_THROW(ReportFontFromSettings(settings, keys, current), EVELError);
}

TEST(ReportSetupTest, OutputRefusalsComeInTheirOrder) {
  const fs::path dir = MakeTestTempDir();
  const std::string existing = (dir / "old.pdf").string();
  WriteFileAtomically(existing, "x");
  struct TCase {
    TReportOutputChoice Choice;
    bool Overwrite;
    const char* Message;
  };
  const TCase cases[] = {
      {{" ", "HTML", dir.string()}, true, ""},  // the title is optional, as its page says
      {{"T", "HTML", "/tmp/nope"}, true, "HTML output directory \"/tmp/nope\" does not exist."},
      {{"T", "HTML", dir.string()}, true, ""},
      {{"T", "PDF", "", "", ""}, true, "Output file must have a \".PDF\" extension."},
      {{"T", "PDF", "", "", "x.doc"}, true, "Output file must have a \".PDF\" extension."},
      {{"T", "RTF", "", "x.pdf", ""}, true, "Output file must have a \".DOC\" extension."},
      {{"T", "PDF", "", "", "out.Pdf"}, true, ""},
      {{"T", "", "", "", ""}, true, "Output file name is required."},
      {{"T", "PDF", "", "", existing}, false, "Please select a non existing file name."},
      {{"T", "PDF", "", "", existing}, true, ""},
  };
  for (const TCase& c : cases) {
    const TReportRefusal refusal = CheckReportOutput(c.Choice, [&](const fs::path& file) {
      return c.Overwrite || !fs::exists(file);
    });
    EXPECT_EQ(refusal.Message, c.Message) << c.Choice.Type << " " << c.Choice.PdfFile;
    EXPECT_EQ(refusal.Title, std::string(c.Message) == "Title is required.");
  }
  fs::remove_all(dir);
}

TEST(ReportSetupTest, PictureLimitsAndSizes) {
  struct TCase {
    const char* Type;
    const char* Size;
    const char* Orientation;
    TReportImageLimit Limit;
  };
  const TCase cases[] = {
      {"HTML", "", "", {900, 0}},
      {"RTF", "A4", "portrait", {836, 1136}},
      {"PDF", "A4", "Portrait", {836, 1123}},
      {"RTF", "A4", "Landscape", {1209, 763}},
      // Names the paper table lacks are A4.
      {"RTF", "B5", "PORTRAIT", {836, 1136}},
      {"PDF", "Letter", "PORTRAIT", {844, 1046}},
  };
  for (const TCase& c : cases) {
    TVELSettingsList settings;
    settings.SetValue(OUTPUTTYPE, c.Type);
    settings.SetValue(std::string(c.Type) == "PDF" ? DOPTIONSPDFPAGESIZE : DOPTIONSRTFPAGESIZE, c.Size);
    settings.SetValue(std::string(c.Type) == "PDF" ? DOPTIONSPDFPAGEORIENTATION : DOPTIONSRTFPAGEORIENTATION,
                      c.Orientation);
    const TReportImageLimit limit = ReportImageLimits(settings);
    EXPECT_EQ(limit.Width, c.Limit.Width) << c.Type << c.Size << c.Orientation;
    EXPECT_EQ(limit.Height, c.Limit.Height) << c.Type << c.Size << c.Orientation;
  }

  int width = 0, height = 0;
  LimitReportImageSize({900, 0}, 1800, 600, width, height);
  EXPECT_EQ(width, 900);
  EXPECT_EQ(height, 300);
  LimitReportImageSize({900, 0}, 500, 3000, width, height);
  EXPECT_EQ(width, 500);
  EXPECT_EQ(height, 3000);
  // Too tall: the width shrinks by 10 until the height fits.
  LimitReportImageSize({836, 1136}, 600, 1200, width, height);
  EXPECT_EQ(width, 560);
  EXPECT_EQ(height, 1120);

  EXPECT_EQ(ReportImageFileName("/p/shop model.vlz", "Main Diagram", ".PNG"), "shop model_Main_Diagram.PNG");
  EXPECT_EQ(ReportImageFileName("/p/a.vlz", "x/y:z?", ".PNG"), "a_xyz.PNG");
}

TEST(LayoutDialogSetupTest, OptionsReadStoreAndRefuse) {
  EXPECT_EQ(LayoutGroupingItems(false), (std::vector<std::string>{"Do not group", "Connected objects"}));
  EXPECT_EQ(LayoutGroupingItems(true).size(), 4u);
  EXPECT_EQ(LayoutItemIndex(LayoutGroupingItems(false), "Schema/owner name"), 0);
  EXPECT_EQ(LayoutItemIndex(LayoutGroupingItems(false), "connected OBJECTS"), 1);

  TVELSettingsList settings;
  settings.SetValue("AutoLayoutMaxControlsPerGroup", "");
  settings.SetValue("AutoLayoutMinControlsPerGroup", "0");
  TLayoutDialogValues values = ReadLayoutDialogValues(settings);
  EXPECT_EQ(values.MaxControlsPerGroup, 10000);
  EXPECT_EQ(values.MinControlsPerGroup, 1);
  settings.SetValue("AutoLayoutMaxControlsPerGroup", " 40 ");
  settings.SetValue("AutoLayoutMinControlsPerGroup", "x");
  values = ReadLayoutDialogValues(settings);
  EXPECT_EQ(values.MaxControlsPerGroup, 40);
  EXPECT_EQ(values.MinControlsPerGroup, 1);

  struct TCase {
    int Min;
    int Max;
    const char* Message;
  };
  const TCase cases[] = {
      {0, 10, "Min. number of controls per group may not be less or equal than zero."},
      {-3, 10, "Min. number of controls per group may not be less or equal than zero."},
      {1, 5, "Max. number of controls per group may not be less than 6."},
      {8, 7, "Max. number of controls per group may not be less than min. number of controls per group."},
      {6, 6, ""},
  };
  for (const TCase& c : cases) {
    values.MinControlsPerGroup = c.Min;
    values.MaxControlsPerGroup = c.Max;
    TVELSettingsList stored;
    std::string message;
    try {
      StoreLayoutDialogValues(stored, values);
    } catch (const EVELError& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.Message) << c.Min << " " << c.Max;
    EXPECT_EQ(stored.Count(), message.empty() ? 7 : 0);
  }
}

TEST(LayoutDialogSetupTest, PreviewFitsTheExtentIntoTheFrame) {
  // No view: client 0 widens nothing; the scale is capped at 0.7.
  TLayoutPreview p = ComputeLayoutPreview(100, 50, 300, 150, 0, 0, 100, 500, 400);
  EXPECT_DOUBLE_EQ(p.Scale, 0.7);
  EXPECT_EQ(p.Width, 140);
  EXPECT_EQ(p.Height, 70);
  EXPECT_EQ(p.Left, 180);
  EXPECT_EQ(p.Top, 165);
  EXPECT_EQ(p.OffsetX, -100);
  EXPECT_EQ(p.OffsetY, -50);
  // A wide diagram is scaled to the frame's width.
  p = ComputeLayoutPreview(0, 0, 2001, 501, 0, 0, 100, 500, 400);
  EXPECT_DOUBLE_EQ(p.Scale, 0.25);
  EXPECT_EQ(p.Width, 500);
  EXPECT_EQ(p.Height, 125);
  EXPECT_EQ(p.OffsetX, -1);
  // A view 800 pixels wide at 200 % shows 400 units: the extent is widened around its middle.
  p = ComputeLayoutPreview(300, 10, 400, 20, 800, 0, 200, 1000, 1000);
  EXPECT_EQ(p.OffsetX, -150);
  EXPECT_EQ(p.Width, 280);
}
