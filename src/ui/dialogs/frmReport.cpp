#include "ui/dialogs/frmReport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <system_error>

#include "diagram/zDiagrams.h"
#include "elements/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "project/zProject.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportGeneratorConst.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/crovanectrlsDualList.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmHTMLSettings.h"
#include "ui/dialogs/frmItemsSelection.h"
#include "ui/dialogs/frmMSWordSettings.h"
#include "ui/dialogs/frmPDFSettings.h"
#include "ui/dialogs/frmSelectTableProperties.h"
#include "ui/dialogs/zFormBuilders.h"
#include "ui/dialogs/zGenerateSelection.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"
#include "utils/zScopeExit.h"

namespace fs = std::filesystem;
using namespace ReportKeys;

namespace {

constexpr const char* kTemplateFilter = "Varlo Report Template (*.vrt)|*.vrt|All files (*.*)|*.*";
constexpr const char* kTemplateValue = "TemplateDOTvrt";

std::string ReportsRegistryKey() { return std::string(kAppRegistryKey) + "\\REPORTS"; }

struct TTitleEntry {
  const char* Caption;
  const char* Key;
};
constexpr TTitleEntry kTitleEntries[7] = {
    {"Title:", "Title"},       {"Description:", "Description"}, {"Author:", "Author"},
    {"Copyright text:", "Copyright"}, {"Database:", "Database"}, {"Database type:", "DatabaseType"},
    {"Date:", "Date"},
};

struct TChapter {
  const char* Caption;
  const char* Setting;
  // -1: the table properties dialog.
  int Kind;
  TVELObjectType Type;
};
constexpr TChapter kChapters[kReportChapterCount] = {
    {"List of tables/entities", INCLUDELISTOFTABLES, rlkTableList, TVELObjectType::Entity},
    {"Table/entity details", INCLUDEDETAILSOFTABLES, -1, TVELObjectType::Entity},
    {"List of relationships", INCLUDELISTOFRELATIONSHIPS, rlkRelationshipList, TVELObjectType::Relationship},
    {"Relationship details", INCLUDERELATIONSHIPDETAILS, rlkRelationshipDetails, TVELObjectType::Relationship},
    {"List of views", INCLUDELISTOFVIEWS, rlkViewList, TVELObjectType::View},
    {"View details", INCLUDEDETAILSOFVIEWS, rlkViewDetails, TVELObjectType::View},
    {"List of procedures", INCLUDELISTOFPROCEDURES, rlkProcedureList, TVELObjectType::Procedure},
    {"Procedure details", INCLUDEDETAILSOFPROCEDURES, rlkProcedureDetails, TVELObjectType::Procedure},
    {"List of sequences", INCLUDELISTOFSEQUENCES, rlkSequenceList, TVELObjectType::Sequence},
    {"Sequence details", INCLUDEDETAILSOFSEQUENCES, rlkSequenceDetails, TVELObjectType::Sequence},
    {"List of domains", INCLUDELISTOFDOMAINS, rlkDomainList, TVELObjectType::Domain},
    {"Domain details", INCLUDEDETAILSOFDOMAINS, rlkDomainDetails, TVELObjectType::Domain},
    {"List of columns/attributes", INCLUDELISTOFCOLUMNS, rlkColumnList, TVELObjectType::Attribute},
    {"Column/attribute details", INCLUDEDETAILSOFCOLUMNS, rlkColumnDetails, TVELObjectType::Attribute},
    {"List of rules", INCLUDELISTOFRULES, rlkRuleList, TVELObjectType::Rule},
    {"Rule details", INCLUDEDETAILSOFRULES, rlkRuleDetails, TVELObjectType::Rule},
};
// New keys are appended in this order (the rule flags have no default).
constexpr int kChapterStoreOrder[kReportChapterCount] = {0, 6, 4, 10, 8, 12, 2, 14, 1, 7, 5, 11, 9, 13, 3, 15};
constexpr int kFirstRuleChapter = 14;

constexpr const char* kFontCaptions[4] = {"Main menu font", "Field header font", "Field data font",
                                          "Item header font"};
struct TBackground {
  const char* Caption;
  const char* Setting;
};
constexpr TBackground kBackgrounds[4] = {
    {"Main menu background", "CSSMENUBACKGROUNDCOLOR"},
    {"Field header background", "CSSFIELDNAMEBACKGROUND"},
    {"Item header background", "CSSOBJECTNAMEBACKGROUND"},
    {"Field data background", "CSSFIELDDATABACKGROUND"},
};
// Field header, field data, menu, item header.
constexpr int kBackgroundStoreOrder[4] = {1, 3, 0, 2};

TVELProject* ReportProject() { return AppContext().ActiveProject; }

const TVELDatabaseSettings* ReportTarget() {
  TVELProject* project = ReportProject();
  return project != nullptr ? project->DataDictionary.DatabaseSettings.get() : nullptr;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QRadioButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->adjustSize();
  return button;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int width = 105) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->resize(std::max(width, button->sizeHint().width()), 25);
  return button;
}

QLabel* MakeText(QWidget* parent, const char* text, int left, int top, int width, int height) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setWordWrap(true);
  label->setGeometry(left, top, width, height);
  return label;
}

}  // namespace

TFormReport::TFormReport(QWidget* parent, TVELReportGenerator& generator)
    : TFormSTD(parent, "FormReport"), Generator(&generator) {
  setWindowTitle(QStringLiteral("Generate report"));
  HelpTopic = "Generatingreports";
  bOK->setText(QStringLiteral("&Generate report"));
  bOK->resize(std::max(kButtonWidth, bOK->sizeHint().width()), kButtonHeight);
  resize(687, 526);
  lInfo = MakeText(Panel1,
                   "The report describes your model as HTML pages, as an RTF document that word processors such as "
                   "MS Word open, or as a PDF file. Choose below what it holds and how it looks.",
                   8, 4, 671, 32);
  lInfo->setObjectName(QStringLiteral("lInfo"));
  CreateOutputPanel();
  CreatePages();
  bLoadSettings = MakeButton(pButtons, "bLoadSettings", "Load settings...");
  bLoadSettings->move(8, 8);
  bSaveSettings = MakeButton(pButtons, "bSaveSettings", "Save settings...");
  bSaveSettings->move(bLoadSettings->x() + bLoadSettings->width() + 5, 8);
  connect(bLoadSettings, &QPushButton::clicked, this, GuardedSlot([this] { LoadSettingsClick(); }));
  connect(bSaveSettings, &QPushButton::clicked, this, GuardedSlot([this] { SaveSettingsClick(); }));
}

void TFormReport::CreateOutputPanel() {
  auto* panel = new QWidget(Panel1);
  panel->setObjectName(QStringLiteral("pOutput"));
  panel->setGeometry(4, 40, 679, 100);
  auto* group = new QButtonGroup(this);
  struct TRow {
    QRadioButton** Radio;
    const char* Name;
    const char* Caption;
    QPushButton** Button;
    const char* ButtonName;
    const char* ButtonCaption;
  };
  const TRow rows[3] = {
      {&rbHTML, "rbHTML", "Output to HTML", &bHTMLSettings, "bHTMLSettings", "HTML settings..."},
      {&rbRTF, "rbRTF", "Output to MS Word", &bMSWordSettings, "bMSWordSettings", "MS Word settings..."},
      {&rbPDF, "rbPDF", "Output to PDF", &bPDFSettings, "bPDFSettings", "PDF settings..."},
  };
  eHTMLDirectory = new TVELLabeledDirectoryPicker(panel);
  eHTMLDirectory->setObjectName(QStringLiteral("eHTMLDirectory"));
  eRTFFile = new TVELLabeledFilePicker(panel);
  eRTFFile->setObjectName(QStringLiteral("eRTFFile"));
  eRTFFile->Filter = "MS Word files (*.doc)|*.doc|All files (*.*)|*.*";
  eRTFFile->DefaultExt = "doc";
  ePDFFile = new TVELLabeledFilePicker(panel);
  ePDFFile->setObjectName(QStringLiteral("ePDFFile"));
  ePDFFile->Filter = "PDF files (*.pdf)|*.pdf|All files (*.*)|*.*";
  ePDFFile->DefaultExt = "pdf";
  TVELLabeledEdit* paths[3] = {eHTMLDirectory, eRTFFile, ePDFFile};
  int radioWidth = 0;
  for (const TRow& row : rows) {
    *row.Radio = MakeRadio(panel, row.Name, row.Caption);
    radioWidth = std::max(radioWidth, (*row.Radio)->width());
  }
  for (int i = 0; i < 3; ++i) {
    const TRow& row = rows[i];
    const int top = 6 + i * 30;
    group->addButton(*row.Radio);
    (*row.Radio)->move(8, top + 2);
    // The path controls have no caption.
    paths[i]->BoundLabel()->SetCaption(QString());
    *row.Button = MakeButton(panel, row.ButtonName, row.ButtonCaption, 120);
    (*row.Button)->move(panel->width() - (*row.Button)->width() - 8, top - 1);
    // The bound "..." button sits 2 pixels right of the edit, 20 wide.
    const int left = 16 + radioWidth;
    paths[i]->setGeometry(left, top, (*row.Button)->x() - 30 - left, 22);
    connect(*row.Radio, &QRadioButton::toggled, this, GuardedSlot([this] { UpdateEnabling(); }));
  }
  group->setExclusive(true);
  connect(bHTMLSettings, &QPushButton::clicked, this,
          GuardedSlot([this] { ShowHTMLSettings(Generator->DocumentSettings); }));
  connect(bMSWordSettings, &QPushButton::clicked, this,
          GuardedSlot([this] { ShowMSWordSettings(Generator->DocumentSettings); }));
  connect(bPDFSettings, &QPushButton::clicked, this,
          GuardedSlot([this] { ShowPDFSettings(Generator->DocumentSettings); }));
}

void TFormReport::CreatePages() {
  PageControl = new QTabWidget(Panel1);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setGeometry(4, 144, 679, 336);
  auto addPage = [this](const char* name, const char* caption) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    PageControl->addTab(page, QString::fromLatin1(caption));
    return page;
  };

  QWidget* title = addPage("tsTitlePage", "Title page");
  MakeText(title, "* Please note that a field will not be added when you leave it empty.", 8, 8, 600, 20);
  for (int i = 0; i < 7; ++i) {
    TitleEdits[i] = MakeNamedLabeled<TVELLabeledEdit>(title, (std::string("eTitle") + kTitleEntries[i].Key).c_str(),
                                                      kTitleEntries[i].Caption, 100);
    TitleEdits[i]->setGeometry(16 + TitleEdits[i]->CaptionWidth(), 36 + i * 30, 500, 22);
  }

  QWidget* diagrams = addPage("tsDiagrams", "Diagrams to include");
  MakeText(diagrams, "Select the diagrams you want to see in the report.", 8, 8, 600, 20);
  DiagramsList = new TVELDualListBox(diagrams);
  DiagramsList->setObjectName(QStringLiteral("DiagramsList"));
  DiagramsList->SetCaption1(QStringLiteral("Diagrams excluded:"));
  DiagramsList->SetCaption2(QStringLiteral("Diagrams included:"));
  DiagramsList->setGeometry(8, 32, 655, 260);

  QWidget* objects = addPage("tsObjects", "Objects to include");
  QGroupBox* objectsGroup = MakeNamedGroup(objects, "rgObjects", "Objects to be included: ");
  objectsGroup->setGeometry(8, 8, 655, 74);
  rbAllObjects = MakeRadio(objectsGroup, "rbAllObjects", "All objects");
  rbAllObjects->move(16, 22);
  rbActiveDiagramObjects = MakeRadio(objectsGroup, "rbActiveDiagramObjects", "Only objects of active diagram");
  rbActiveDiagramObjects->move(16, 46);
  QGroupBox* indexes = MakeNamedGroup(objects, "gbIndexes", "Indexes: ");
  indexes->setGeometry(8, 92, 655, 52);
  chIgnoreIndexesOnKeys = MakeNamedCheck(indexes, "chIgnoreIndexesOnKeys", "Ignore indexes on keys");
  chIgnoreIndexesOnKeys->move(16, 22);

  QWidget* elements = addPage("tsElements", "Elements to include");
  gbChapters = MakeNamedGroup(elements, "gbChapters", "Chapters: ");
  gbChapters->setGeometry(8, 4, 655, 296);
  for (int i = 0; i < kReportChapterCount; ++i) {
    const int column = i % 2;
    const int top = 20 + (i / 2) * 28;
    chChapters[i] = MakeNamedCheck(gbChapters, (std::string("chChapter") + std::to_string(i)).c_str(),
                                   kChapters[i].Caption);
    chChapters[i]->move(16 + column * 320, top + 3);
    bConfigure[i] = MakeButton(gbChapters, (std::string("bConfigure") + std::to_string(i)).c_str(), "Configure...", 90);
    bConfigure[i]->move(16 + column * 320 + 200, top);
    connect(chChapters[i], &QCheckBox::clicked, this, GuardedSlot([this] { UpdateEnabling(); }));
    connect(bConfigure[i], &QPushButton::clicked, this, GuardedSlot([this, i] { ConfigureClick(i); }));
  }

  QWidget* fonts = addPage("tsFonts", "Fonts and colors");
  QGroupBox* fontGroup = MakeNamedGroup(fonts, "gbFonts", "Fonts: ");
  fontGroup->setGeometry(8, 8, 320, 150);
  QGroupBox* colorGroup = MakeNamedGroup(fonts, "gbColors", "Colors: ");
  colorGroup->setGeometry(340, 8, 320, 150);
  for (int i = 0; i < 4; ++i) {
    FontPickers[i] = MakeNamedLabeled<TVELLabeledFontPicker>(
        fontGroup, (std::string("bFont") + std::to_string(i)).c_str(), kFontCaptions[i], 150);
    FontPickers[i]->setGeometry(24 + FontPickers[i]->CaptionWidth(), 24 + i * 30, 75, 24);
    ColorPickers[i] = MakeNamedLabeled<TVELLabeledColorPicker>(
        colorGroup, (std::string("bColor") + std::to_string(i)).c_str(), kBackgrounds[i].Caption, 170);
    ColorPickers[i]->setGeometry(24 + ColorPickers[i]->CaptionWidth(), 24 + i * 30, 75, 24);
  }

  QWidget* misc = addPage("tsMisc", "Misc. options");
  QGroupBox* miscGroup = MakeNamedGroup(misc, "gbMisc", "Misc. options: ");
  miscGroup->setGeometry(8, 8, 655, 74);
  chSortObjects = MakeNamedCheck(miscGroup, "chSortObjects", "Sort database objects");
  chSortObjects->move(16, 22);
  chIgnoreComments = MakeNamedCheck(miscGroup, "chIgnoreComments", "Ignore comments in code");
  chIgnoreComments->move(16, 46);
  QGroupBox* labels = MakeNamedGroup(misc, "gbLabels", "Logical or physical labels: ");
  labels->setGeometry(8, 92, 655, 140);
  MakeText(labels,
           "The labels decide whether the report uses the logical names (e.g. entity) or the physical names "
           "(e.g. table). The properties that can be shown for each kind of database object also differ between "
           "a logical and a physical report.",
           16, 20, 620, 54);
  rbPhysical = MakeRadio(labels, "rbPhysical", "Physical");
  rbPhysical->move(16, 82);
  rbLogical = MakeRadio(labels, "rbLogical", "Logical");
  rbLogical->move(16, 106);

  QWidget* conditional = addPage("tsConditional", "Conditional generation");
  MakeText(conditional,
           "Conditional generation lets you generate selected parts of your data model. Please define the "
           "generation directive(s) that must be used for the model to database generation.",
           8, 8, 655, 40);
  cbDirective = MakeNamedLabeled<TVELLabeledComboBox>(conditional, "cbDirective", "Generation directive:", -1, lpAbove);
  cbDirective->setEditable(true);
  cbDirective->setGeometry(8, 76, 400, 22);

  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this] { PageChanged(); }));
  // The width was chosen for other fonts: the window grows until every tab
  // shows its whole caption.
  const int wanted = PageControl->tabBar()->sizeHint().width() + 8;
  if (wanted > PageControl->width()) {
    const int grow = wanted - PageControl->width();
    PageControl->resize(wanted, PageControl->height());
    resize(width() + grow, height());
  }
}

void TFormReport::PageChanged() {
  if (loading_) return;
  StoreControls();
  LoadControls();
}

void TFormReport::InitControls() {
  const TScopedFlag loading(loading_);
  const TVELDatabaseSettings* target = ReportTarget();
  if (target == nullptr || !target->enablerules) {
    gbChapters->resize(gbChapters->width(), 233);
    for (int i = kFirstRuleChapter; i < kReportChapterCount; ++i) {
      chChapters[i]->hide();
      bConfigure[i]->hide();
    }
  }
  LoadControls();
  TVELProject* project = ReportProject();
  const std::string values[7] = {
      project != nullptr ? project->ProjectName() : std::string(),
      project != nullptr ? project->ProjectDescription() : std::string(),
      project != nullptr ? project->Author() : std::string(),
      project != nullptr ? project->Copyright() : std::string(),
      std::string(),
      target != nullptr ? target->dbmsname : std::string(),
      FromQString(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)),
  };
  for (int i = 0; i < 7; ++i) TitleEdits[i]->setText(ToQString(values[i]));
  UpdateEnabling();
  PageControl->setCurrentIndex(0);
}

void TFormReport::LoadControls() {
  const TScopedFlag loading(loading_);
  TVELSettingsList& settings = Generator->DocumentSettings;
  for (int i = 0; i < 7; ++i)
    TitleEdits[i]->setText(ToQString(Generator->TitlePageSettings.GetValue(kTitleEntries[i].Key)));
  (Fields.ObjectsOption == 1 ? rbActiveDiagramObjects : rbAllObjects)->setChecked(true);
  if (Fields.ObjectsOption != 0 && Fields.ObjectsOption != 1) {
    rbAllObjects->setAutoExclusive(false);
    rbActiveDiagramObjects->setAutoExclusive(false);
    rbAllObjects->setChecked(false);
    rbActiveDiagramObjects->setChecked(false);
    rbAllObjects->setAutoExclusive(true);
    rbActiveDiagramObjects->setAutoExclusive(true);
  }
  chIgnoreIndexesOnKeys->setChecked(Fields.IgnoreIndexesOnKeys);

  TStringList included;
  SplitString(settings.GetValue(ERDIAGRAMNAMES), included, kListSeparator);
  std::vector<std::string> names;
  if (TVELProject* project = ReportProject()) project->Diagrams.GetNames(names);
  TStringList excluded(names.begin(), names.end());
  RemoveListItems(excluded, included);
  DiagramsList->SetItems1(excluded);
  DiagramsList->SetItems2(included);

  for (int i = 0; i < kReportChapterCount; ++i) {
    const bool on = settings.GetValue(kChapters[i].Setting) == "1";
    chChapters[i]->setChecked(on);
    bConfigure[i]->setEnabled(on);
  }
  for (int i = 0; i < 4; ++i) ColorPickers[i]->SetColor(HtmlToColor(settings.GetValue(kBackgrounds[i].Setting)));
  for (int i = 0; i < 4; ++i) {
    const TFont current = FromQFont(FontPickers[i]->font(), TFont{});
    const TFont font = ReportFontFromSettings(settings, kReportFontKeys[i], current);
    FontPickers[i]->setFont(ToQFont(font));
    FontColors[i] = font.Color;
  }
  chSortObjects->setChecked(settings.GetValue(SORTOBJECTS) == "1");
  chIgnoreComments->setChecked(settings.GetValue(IGNORECOMMENTSINCODE) == "1");
  (Fields.UsePhysicalLabel ? rbPhysical : rbLogical)->setChecked(true);

  for (QWidget* w : std::initializer_list<QWidget*>{eHTMLDirectory, eRTFFile, ePDFFile, bHTMLSettings,
                                                     bMSWordSettings, bPDFSettings})
    w->setEnabled(false);
  const std::string type = settings.GetValue(OUTPUTTYPE);
  QRadioButton* outputs[3] = {rbHTML, rbRTF, rbPDF};
  const char* types[3] = {"HTML", "RTF", "PDF"};
  QRadioButton* chosen = nullptr;
  for (int i = 0; i < 3 && chosen == nullptr; ++i)
    if (SameText(type, types[i])) chosen = outputs[i];
  for (QRadioButton* button : outputs) button->setAutoExclusive(false);
  for (QRadioButton* button : outputs) button->setChecked(button == chosen);
  for (QRadioButton* button : outputs) button->setAutoExclusive(true);
  eHTMLDirectory->setText(ToQString(AddTrailingBackslash(settings.GetValue(OUTPUTPATHHTML))));
  eRTFFile->setText(ToQString(settings.GetValue(OUTPUTFILERTF)));
  ePDFFile->setText(ToQString(settings.GetValue(OUTPUTPATHPDF)));

  cbDirective->setEditText(ToQString(settings.GetValue(GENERATIONDIRECTIVE)));
  const QString directive = cbDirective->currentText();
  cbDirective->clear();
  if (TVELProject* project = ReportProject())
    for (const std::string& item : project->Settings.GenerationDirectives) cbDirective->addItem(ToQString(item));
  cbDirective->setEditText(directive);
  UpdateEnabling();
}

void TFormReport::StoreControls() {
  TVELSettingsList& settings = Generator->DocumentSettings;
  for (int i = 0; i < 7; ++i)
    Generator->TitlePageSettings.SetValue(kTitleEntries[i].Key, FromQString(TitleEdits[i]->text()));
  settings.SetValue(ERDIAGRAMNAMES, JoinStrings(DiagramsList->GetItems2(), kListSeparator));
  Fields.ObjectsOption = rbActiveDiagramObjects->isChecked() ? 1 : rbAllObjects->isChecked() ? 0 : -1;
  Fields.IgnoreIndexesOnKeys = chIgnoreIndexesOnKeys->isChecked();
  for (int i : kChapterStoreOrder) settings.SetValue(kChapters[i].Setting, BoolToDigit(chChapters[i]->isChecked()));
  for (int i : kBackgroundStoreOrder)
    settings.SetValue(kBackgrounds[i].Setting, ColorToHtml(ColorPickers[i]->Color()));
  for (int i = 0; i < 4; ++i) {
    TFont font = FromQFont(FontPickers[i]->font(), TFont{});
    font.Color = FontColors[i];
    StoreReportFont(settings, kReportFontKeys[i], font);
  }
  settings.SetValue(SORTOBJECTS, BoolToDigit(chSortObjects->isChecked()));
  settings.SetValue(IGNORECOMMENTSINCODE, BoolToDigit(chIgnoreComments->isChecked()));
  Fields.UsePhysicalLabel = rbPhysical->isChecked();
  settings.SetValue(OUTPUTTYPE, rbHTML->isChecked() ? "HTML" : rbRTF->isChecked() ? "RTF" : "PDF");
  settings.SetValue(OUTPUTPATHHTML, AddTrailingBackslash(FromQString(eHTMLDirectory->text())));
  settings.SetValue(OUTPUTFILERTF, FromQString(eRTFFile->text()));
  settings.SetValue(OUTPUTPATHPDF, FromQString(ePDFFile->text()));
  const std::string directive = FromQString(cbDirective->currentText());
  settings.SetValue(GENERATIONDIRECTIVE, directive);
  if (TVELProject* project = ReportProject()) {
    TStringList shown;
    for (int i = 0; i < cbDirective->count(); ++i) shown.push_back(FromQString(cbDirective->itemText(i)));
    project->Settings.GenerationDirectives = UpdateDirectiveHistory(directive, shown);
  }
}

void TFormReport::UpdateEnabling() {
  const TVELDatabaseSettings* target = ReportTarget();
  const bool views = target != nullptr && target->enableviews;
  const bool procedures = target != nullptr && target->enableprocedures;
  const bool sequences = target != nullptr && target->enablesequences;
  for (int i : {4, 5}) chChapters[i]->setEnabled(views);
  for (int i : {6, 7}) chChapters[i]->setEnabled(procedures);
  for (int i : {8, 9}) chChapters[i]->setEnabled(sequences);
  for (int i = 0; i < kReportChapterCount; ++i) bConfigure[i]->setEnabled(chChapters[i]->isChecked());
  eHTMLDirectory->setEnabled(rbHTML->isChecked());
  bHTMLSettings->setEnabled(rbHTML->isChecked());
  eRTFFile->setEnabled(rbRTF->isChecked());
  bMSWordSettings->setEnabled(rbRTF->isChecked());
  ePDFFile->setEnabled(rbPDF->isChecked());
  bPDFSettings->setEnabled(rbPDF->isChecked());
}

void TFormReport::ConfigureClick(int chapter) {
  const TChapter& c = kChapters[chapter];
  if (c.Kind < 0) {
    ShowTableProperties(Generator->DocumentSettings, Generator->ReportLists);
    return;
  }
  TVELProject* project = ReportProject();
  ShowPropertySelection(c.Type, *Generator->ReportLists.GetListSelection(c.Kind), Generator->ReportLists,
                        project != nullptr ? project->DataDictionary.GetTargetDBMSId() : std::string());
}

void TFormReport::ApplyChanges() {
  TReportOutputChoice choice;
  choice.Title = FromQString(TitleEdits[0]->text());
  choice.Type = rbHTML->isChecked() ? "HTML" : rbRTF->isChecked() ? "RTF" : rbPDF->isChecked() ? "PDF" : "";
  choice.HtmlFolder = FromQString(eHTMLDirectory->text());
  choice.RtfFile = FromQString(eRTFFile->text());
  choice.PdfFile = FromQString(ePDFFile->text());
  const TReportRefusal refusal =
      CheckReportOutput(choice, [](const fs::path& file) { return ConfirmOverwrite(file); });
  if (refusal) {
    if (refusal.Title) {
      PageControl->setCurrentIndex(0);
      if (TitleEdits[0]->isEnabled()) TitleEdits[0]->setFocus();
    }
    throw EVELError(refusal.Message);
  }
  StoreControls();
  ApplyReportCaptions(Generator->DocumentSettings, Fields.UsePhysicalLabel);
  ApplyReportIncludes(Generator->DocumentSettings, Fields.ObjectsOption);
  if (TVELProject* project = ReportProject()) StoreReportRunSettings(project->Settings.Rep_Settings, Fields);
}

std::string TFormReport::GetTemplateBody() const { return ::GetTemplateBody(*Generator, Fields); }

bool TFormReport::LoadTemplate(std::string_view text) { return ::LoadTemplate(text, *Generator, Fields); }

fs::path TFormReport::TemplateFileName() const {
  return ReadRegistryString(ReportsRegistryKey(), kTemplateValue, DefaultReportTemplateFile().string());
}

void TFormReport::SaveSettingsClick() {
  StoreControls();
  const fs::path file = PickReportTemplateFile(true, TemplateFileName());
  if (file.empty()) return;
  std::error_code ec;
  if (fs::exists(file, ec) && !Confirm("File already exist. Do you wish to overwrite?")) return;
  WriteReportTemplateFile(file, *Generator, Fields);
  WriteRegistryString(ReportsRegistryKey(), kTemplateValue, file.string());
}

void TFormReport::LoadSettingsClick() {
  const fs::path file = PickReportTemplateFile(false, TemplateFileName());
  if (file.empty()) return;
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    ShowError("File does not exist.");
    return;
  }
  LoadTemplate(ReadReportTemplateFile(file));
  WriteRegistryString(ReportsRegistryKey(), kTemplateValue, file.string());
  LoadControls();
}

fs::path PickReportTemplateFile(bool save, const fs::path& initial) {
  QFileDialog dialog(MainWindowWidget());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The overwrite question is the dialog's caller's own.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(ToQtFileFilters(kTemplateFilter));
  dialog.setDefaultSuffix(QStringLiteral("vrt"));
  if (!initial.empty()) {
    if (initial.has_parent_path()) dialog.setDirectory(ToQPath(initial.parent_path()));
    dialog.selectFile(ToQPath(initial));
  }
  if (RunModal(dialog) != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? fs::path() : FromQPath(chosen.first());
}

bool ShowReportDialog(TVELReportGenerator& generator) {
  TFormReport form(MainWindowWidget(), generator);
  return RunModal(form) == mrOK;
}
