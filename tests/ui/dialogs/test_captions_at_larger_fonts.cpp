// The windows a desktop scaled to 125 % shows with a quarter larger text:
// every caption, check box, button and column header still shows its whole
// text, on every page of the window.
#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>

#include "compare/zObjectFilters.h"
#include "elements/zSettingsList.h"
#include "reports/zReportGenerator.h"
#include "ui/dialogs/frmAutoLayout.h"
#include "ui/dialogs/frmCompareOptions.h"
#include "ui/dialogs/frmFilters.h"
#include "ui/dialogs/frmGenerate.h"
#include "ui/dialogs/frmImageExportOptions.h"
#include "ui/dialogs/frmImportDatabase.h"
#include "ui/dialogs/frmReport.h"
#include "zGenerationDialogsSupport.h"

namespace {

class CaptionsAtLargerFontsTest : public GenerationDialogsTest {
protected:
  // Each page of each tab control in the window, measured and pictured.
  static void ExpectEveryPageFits(QWidget& window, const std::string& name) {
    const QList<QTabWidget*> tabs = window.findChildren<QTabWidget*>();
    if (tabs.isEmpty()) {
      ExpectCaptionsFit(window);
      Screenshot(window, "_" + name);
      return;
    }
    for (QTabWidget* pages : tabs) {
      if (!pages->isVisibleTo(&window)) continue;
      for (int page = 0; page < pages->count(); ++page) {
        if (!pages->isTabVisible(page)) continue;
        pages->setCurrentIndex(page);
        SCOPED_TRACE(name + " page " + pages->tabText(page).toStdString());
        ExpectCaptionsFit(window);
        Screenshot(window, "_" + name + "_" + std::to_string(page + 1));
      }
    }
  }
};

}  // namespace

TEST_F(CaptionsAtLargerFontsTest, EveryCaptionIsWholeAt125Percent) {
  OpenProject("full");
  AddEntity("Customer", 10);
  TVELReportGenerator generator;
  generator.SetDbId("full");
  TVELNamedObjectsList filters;
  FiltersFromText("Keys+Include+And+Table=Name=Starts with=PK_", filters);
  const TStringList types = {"Table", "View"};
  const TStringList properties = {"Name", "Schema name"};
  struct Window {
    std::string name;
    std::function<std::unique_ptr<QWidget>()> make;
  };
  const Window windows[] = {
      {"generate", [&] { return std::make_unique<TFormGenerate>(main_.get(), *project_, project_->DataDictionary); }},
      {"image_export_options", [&] { return std::make_unique<TFormImageExportOptions>(main_.get()); }},
      {"layout",
       [&] { return std::make_unique<TFormAutolayout>(main_.get(), *project_->Diagrams.GetMainDiagram()); }},
      {"report", [&] { return std::make_unique<TFormReport>(main_.get(), generator); }},
      {"import_database",
       [&] {
         auto form = std::make_unique<TFormImportDatabase>(main_.get(), false);
         form->DBID = "sqlite3";
         return form;
       }},
      {"compare_options", [&] { return std::make_unique<TFormCompareOptions>(main_.get(), 0, false); }},
      {"filter",
       [&] {
         return std::make_unique<TFormFilter>(main_.get(), filters, *filters.GetObjectAs<TVELFilter>(0), types,
                                              properties);
       }},
  };
  const TLargerFontsScope larger;
  for (const Window& window : windows) {
    SCOPED_TRACE(window.name);
    std::unique_ptr<QWidget> form = window.make();
    ShowActive(*form);
    ExpectEveryPageFits(*form, window.name);
  }
}
