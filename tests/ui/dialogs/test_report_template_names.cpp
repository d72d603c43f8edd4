// A report template from elsewhere that names a file outside the output
// folder is refused as a whole when it is loaded, naming the key; its style
// values end at their first line break.
#include <gtest/gtest.h>

#include <string>

#include "elements/zSettingsList.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportGeneratorConst.h"
#include "ui/dialogs/zReportSetup.h"
#include "utils/zError.h"

using namespace ReportKeys;

TEST(ReportTemplateNames, ATemplateNamingFilesOutsideIsRefusedWholeOnLoad) {
  for (const char* key : {FILEENTITIESLIST, CSSFILENAMETOUSE, ERFILEDIAGRAM}) {
    SCOPED_TRACE(key);
    TVELReportGenerator source;
    TReportDialogFields fields;
    source.DocumentSettings.SetValue(key, "../../home/user/.profile");
    source.DocumentSettings.SetValue("CAPTIONENTITY", "Changed");
    const std::string text = ReportTemplateText(source, fields);

    TVELReportGenerator target;
    target.DocumentSettings.SetValue("CAPTIONENTITY", "Kept");
    const std::string before = target.DocumentSettings.GetAsText();
    std::string error;
    try {
      LoadTemplate(text, target, fields);
    } catch (const EVELError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, std::string("The report template is refused: \"") + key +
                         "\" names \"../../home/user/.profile\", which is not a bare file name in the output folder.");
    EXPECT_EQ(target.DocumentSettings.GetAsText(), before);
  }

  TVELReportGenerator source;
  TReportDialogFields fields;
  source.DocumentSettings.SetValue("CSSMENUCOLOR", "#112233\r\n* { display: none }");
  TVELReportGenerator target;
  LoadTemplate(ReportTemplateText(source, fields), target, fields);
  EXPECT_EQ(target.DocumentSettings.GetValue("CSSMENUCOLOR"), "#112233");
}
