// A report generator's settings: the order of a fresh generator's keys, the
// defaults, and the include settings that follow the target.
#include <gtest/gtest.h>

#include "reports/zReportGenerator.h"
#include "utils/zFileUtils.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

using namespace ReportKeys;

namespace {

// Checks a generator's settings without running a report. This table names the twenty keys that
// depend on the target, in the order a fresh generator holds them: five for tables and columns,
// which share one include key, then three each for procedures, views, sequences, domains and
// relationships. The tests read the keys through it as one list, so its order is also the order of
// the expected values below. Changing the order here means changing those lists too.
const char* const kTargetKeys[] = {
    "INCLUDELISTOFTABLES",        "INCLUDEDETAILSOFTABLES",     "INCLUDELISTOFCOLUMNS",
    "INCLUDEDETAILSOFCOLUMNS",    "INCLUDETABLES",              "INCLUDELISTOFPROCEDURES",
    "INCLUDEDETAILSOFPROCEDURES", "INCLUDEPROCEDURES",          "INCLUDELISTOFVIEWS",
    "INCLUDEDETAILSOFVIEWS",      "INCLUDEVIEWS",               "INCLUDELISTOFSEQUENCES",
    "INCLUDEDETAILSOFSEQUENCES",  "INCLUDESEQUENCES",           "INCLUDELISTOFDOMAINS",
    "INCLUDEDETAILSOFDOMAINS",    "INCLUDEDOMAINS",             "INCLUDELISTOFRELATIONSHIPS",
    "INCLUDERELATIONSHIPDETAILS", "INCLUDERELATIONSHIPS",
};

// Gives the values by position in kTargetKeys, so one comparison covers all twenty and a failure
// shows the whole set.
TStringList TargetValues(const TVELReportGenerator& generator) {
  TStringList values;
  for (const char* key : kTargetKeys) values.push_back(generator.DocumentSettings.GetValue(key));
  return values;
}

}  // namespace

TEST(ReportSettings, FreshGeneratorHasItsKeysInOrder) {
  TVELReportGenerator generator;
  const TStringList& names = generator.DocumentSettings.Names();
  // A key that is not there gives names.size(), 267 here, so the check against 181 below also
  // fails for a missing key.
  auto at = [&](std::string_view key) {
    return static_cast<int>(std::find(names.begin(), names.end(), key) - names.begin());
  };
  // 181 style keys, 16 document defaults, 31 captions, 18 files, the title, 20 target keys.
  ASSERT_EQ(names.size(), 181u + 16 + 31 + 18 + 1 + 20);
  // The fixed indexes from here on rely on the size assertion above, which ends the test if the
  // list is shorter.
  EXPECT_EQ(names[0], "CSSFILENAMETOUSE");
  EXPECT_EQ(names[1], "CSSCREATEAUTOMATICALLY");
  EXPECT_EQ(names[2], "CSSTOPFONTFAMILY");
  EXPECT_EQ(at("CSSMENUCOLOR"), at("CSSMENUFONTWEIGHT") + 1);
  EXPECT_EQ(at("CSSMENUBACKGROUNDCOLOR"), at("CSSMENUCOLOR") + 1);
  EXPECT_EQ(at("CSSCHAPTERNAMECOLOR"), at("CSSOBJECTNAMEBACKGROUND") + 1);
  // The chapter name block takes eleven keys, from its color at + 1 to its background at + 11, and
  // the details block follows directly.
  EXPECT_EQ(at("CSSCHAPTERNAMEBACKGROUND"), at("CSSOBJECTNAMEBACKGROUND") + 11);
  EXPECT_EQ(at("CSSDETAILSCOLOR"), at("CSSCHAPTERNAMEBACKGROUND") + 1);
  EXPECT_EQ(names[180], "CSSOBJECTBROWSERACURRENTTEXTDECORATION");
  // Kept spellings, and the keys without default are absent.
  for (const char* key : {"CSSBOTTONBORDER", "CSSTABAVISISTEDCOLOR", "CSSOBJECTBROWESERFONTFAMILY"})
    EXPECT_LT(at(key), 181) << key;
  // These keys are not stored with an empty value but are absent, hence -1.
  for (const char* key : {"CSSOBJECTNAMEFONTSTYLE", "CSSMENUFONTSTYLE", "CSSCHAPTERNAMEFONTSTYLE", "INCLUDERULES",
                          "C_APPNAME", "IGNORECOMMENTSINCODE", "ERDIAGRAMNAMES"})
    EXPECT_EQ(generator.DocumentSettings.IndexOf(key), -1) << key;

  // The first and last key of a group pin its borders: document defaults 181 to 196, captions 197
  // to 227, files 228 to 245, the title at 246 and the target keys from 247 to 266.
  EXPECT_EQ(names[181], "INCLUDEDETAILSOFTABLESCOLUMNS");
  EXPECT_EQ(names[196], "SORTOBJECTS");
  EXPECT_EQ(names[197], "CAPTIONTITLEPAGE");
  EXPECT_EQ(names[227], "CAPTIONVIEWSDETAILS");
  EXPECT_EQ(names[228], "FILETITLEPAGE");
  EXPECT_EQ(names[245], "ERFILEDIAGRAM");
  EXPECT_EQ(names[246], "HTMLTitle");
  for (std::size_t i = 0; i < std::size(kTargetKeys); ++i) EXPECT_EQ(names[247 + i], kTargetKeys[i]);

  const TVELSettingsList& s = generator.DocumentSettings;
  EXPECT_EQ(s.GetValue(CSSFILENAMETOUSE), "quorbel.css");
  EXPECT_EQ(s.GetValue(OUTPUTTYPE), "HTML");
  EXPECT_EQ(s.GetValue(kReportHTMLTitleKey), "Report");
  EXPECT_EQ(s.GetValue(CAPTIONVIEWS), "Views");
  // Worked out at run time, so the expected paths fit whichever user's documents folder the test
  // runs with.
  const std::string documents = AddTrailingBackslash(GetMyDocumentsFolder().string());
  EXPECT_EQ(s.GetValue(OUTPUTPATHHTML), documents);
  EXPECT_EQ(s.GetValue(OUTPUTPATHPDF), documents + "myreport.pdf");
  EXPECT_EQ(s.GetValue(OUTPUTFILERTF), documents + "myreport.doc");
  EXPECT_TRUE(generator.TitlePageSettings.Count() == 0);
  EXPECT_EQ(generator.TargetId(), "");
  EXPECT_EQ(generator.ReportLists.Selections[rlkTableList], generator.ReportLists.DefaultSelections[rlkTableList]);
}

TEST(ReportSettings, IncludesFollowTheTarget) {
  TFixtureTargetsScope targets;
  TVELReportGenerator generator;
  // The values follow kTargetKeys: flags are "0" or "1", while each group's include key holds a
  // word.
  const TStringList none{"0", "0", "0", "0", "DONOTINCLUDE", "0", "0", "DONOTINCLUDE", "0", "0",
                         "DONOTINCLUDE", "0", "0", "DONOTINCLUDE", "0", "0", "DONOTINCLUDE", "0", "0", "DONOTINCLUDE"};
  EXPECT_EQ(TargetValues(generator), none) << "without target nothing is reported";

  generator.SetDbId("reports");
  // This target brings tables, columns, domains and relationships; the three groups in between
  // stay off.
  EXPECT_EQ(TargetValues(generator),
            (TStringList{"1", "1", "1", "1", "INCLUDEALL", "0", "0", "DONOTINCLUDE", "0", "0", "DONOTINCLUDE", "0", "0",
                         "DONOTINCLUDE", "1", "1", "INCLUDEALL", "1", "1", "INCLUDEALL"}));

  // The same id keeps the user's choice; another id resets all twenty.
  generator.DocumentSettings.SetValue(INCLUDETABLES, INCLUDESELECTED);
  generator.DocumentSettings.SetValue(INCLUDELISTOFDOMAINS, "0");
  generator.SetDbId("reports");
  EXPECT_EQ(generator.DocumentSettings.GetValue(INCLUDETABLES), INCLUDESELECTED);
  EXPECT_EQ(generator.DocumentSettings.GetValue(INCLUDELISTOFDOMAINS), "0");
  // INCLUDETABLES goes back from INCLUDESELECTED to INCLUDEALL, and domains and relationships,
  // which this target does not include, are switched off.
  generator.SetDbId("poor");
  EXPECT_EQ(TargetValues(generator),
            (TStringList{"1", "1", "1", "1", "INCLUDEALL", "0", "0", "DONOTINCLUDE", "0", "0", "DONOTINCLUDE", "0", "0",
                         "DONOTINCLUDE", "0", "0", "DONOTINCLUDE", "0", "0", "DONOTINCLUDE"}));

  // A target without definition raises, with its id stored and the includes kept.
  generator.DocumentSettings.SetValue(INCLUDEVIEWS, INCLUDESELECTED);
  // INCLUDEVIEWS was given a value that the target did not set, so a reset before the error would
  // be noticed.
  EXPECT_NE(ErrorOf([&] { generator.SetDbId("nosuchtarget"); }), "(no error)");
  EXPECT_EQ(generator.TargetId(), "nosuchtarget");
  EXPECT_EQ(generator.DocumentSettings.GetValue(INCLUDEVIEWS), INCLUDESELECTED);
  EXPECT_EQ(generator.DocumentSettings.GetValue(INCLUDETABLES), INCLUDEALL);
}

TEST(ReportSettings, OutputFolderFollowsTheOutputType) {
  TVELReportGenerator generator;
  TVELSettingsList& s = generator.DocumentSettings;
  s.SetValue(OUTPUTPATHHTML, "/tmp/html");
  s.SetValue(OUTPUTPATHPDF, "/tmp/pdf/r.pdf");
  s.SetValue(OUTPUTFILERTF, "/tmp/rtf/r.doc");
  // The type is compared without regard to case, and an unknown type falls back to the RTF file's
  // folder here, although a report run refuses it. For PDF and RTF the folder is cut from the
  // file's path: "/tmp/pdf/r.pdf" gives "/tmp/pdf/".
  struct Case {
    const char* type;
    const char* folder;
  } cases[] = {{"HTML", "/tmp/html/"}, {"html", "/tmp/html/"}, {"PDF", "/tmp/pdf/"}, {"Rtf", "/tmp/rtf/"},
               {"other", "/tmp/rtf/"}};
  for (const Case& c : cases) {
    s.SetValue(OUTPUTTYPE, c.type);
    EXPECT_EQ(generator.GetOutputFolder(), c.folder) << c.type;
  }
  // Folders stored with "\" between them are read as folders.
  s.SetValue(OUTPUTTYPE, "PDF");
  // The backslash is taken as a separator, so the file name is cut off behind it and the result
  // ends in "/".
  s.SetValue(OUTPUTPATHPDF, "reports\\r.pdf");
  EXPECT_EQ(generator.GetOutputFolder(), "reports/");
}
