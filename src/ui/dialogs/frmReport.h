#pragma once
// "Generate report": sets up one report generator before its run, and keeps
// the set-up as report template files. The dialog edits the generator's
// settings and lists in place; three choices it keeps itself (objects option,
// ignore indexes on keys, physical labels) and hands on only on OK.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "ui/controls/frmSTD.h"
#include "ui/dialogs/zReportSetup.h"
#include "utils/zGraphicUtils.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TVELDualListBox;
class TVELLabeledColorPicker;
class TVELLabeledComboBox;
class TVELLabeledDirectoryPicker;
class TVELLabeledEdit;
class TVELLabeledFilePicker;
class TVELLabeledFontPicker;
class TVELReportGenerator;

inline constexpr int kReportChapterCount = 16;

class TFormReport : public TFormSTD {
public:
  TFormReport(QWidget* parent, TVELReportGenerator& generator);

  TVELReportGenerator* Generator;
  TReportDialogFields Fields;

  QLabel* lInfo = nullptr;
  QRadioButton* rbHTML = nullptr;
  QRadioButton* rbRTF = nullptr;
  QRadioButton* rbPDF = nullptr;
  TVELLabeledDirectoryPicker* eHTMLDirectory = nullptr;
  TVELLabeledFilePicker* eRTFFile = nullptr;
  TVELLabeledFilePicker* ePDFFile = nullptr;
  QPushButton* bHTMLSettings = nullptr;
  QPushButton* bMSWordSettings = nullptr;
  QPushButton* bPDFSettings = nullptr;
  QTabWidget* PageControl = nullptr;
  // Title, description, author, copyright, database, database type, date.
  std::array<TVELLabeledEdit*, 7> TitleEdits{};
  TVELDualListBox* DiagramsList = nullptr;
  QRadioButton* rbAllObjects = nullptr;
  QRadioButton* rbActiveDiagramObjects = nullptr;
  QCheckBox* chIgnoreIndexesOnKeys = nullptr;
  QGroupBox* gbChapters = nullptr;
  // In the order of the chapters table: tables, table details, relationships,
  // relationship details, views, view details, procedures, procedure details,
  // sequences, sequence details, domains, domain details, columns, column
  // details, rules, rule details.
  std::array<QCheckBox*, kReportChapterCount> chChapters{};
  std::array<QPushButton*, kReportChapterCount> bConfigure{};
  // Main menu, field header, field data, item header.
  std::array<TVELLabeledFontPicker*, 4> FontPickers{};
  // A font picker holds no colour; each font's colour is kept here.
  std::array<TColor, 4> FontColors{};
  // Main menu, field header, item header, field data backgrounds.
  std::array<TVELLabeledColorPicker*, 4> ColorPickers{};
  QCheckBox* chSortObjects = nullptr;
  QCheckBox* chIgnoreComments = nullptr;
  QRadioButton* rbPhysical = nullptr;
  QRadioButton* rbLogical = nullptr;
  TVELLabeledComboBox* cbDirective = nullptr;
  QPushButton* bLoadSettings = nullptr;
  QPushButton* bSaveSettings = nullptr;

  void LoadControls();
  void StoreControls();
  void UpdateEnabling();
  void ConfigureClick(int chapter);
  std::string GetTemplateBody() const;
  bool LoadTemplate(std::string_view text);
  void SaveSettingsClick();
  void LoadSettingsClick();

protected:
  void InitControls() override;
  void ApplyChanges() override;

private:
  void CreateOutputPanel();
  void CreatePages();
  void PageChanged();
  std::filesystem::path TemplateFileName() const;
  bool loading_ = false;
};

// True when the dialog was closed with OK.
bool ShowReportDialog(TVELReportGenerator& generator);
// The template file the user picks in the program's own file dialog; empty
// when cancelled. Saving leaves the overwrite question to the caller.
std::filesystem::path PickReportTemplateFile(bool save, const std::filesystem::path& initial);
