#include "ui/dialogs/frmOptions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <algorithm>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zQtCanvas.h"
#include "utils/zStringUtils.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

QGroupBox* Group(QWidget* page, QVBoxLayout* pageLayout, const char* caption) {
  auto* group = new QGroupBox(QString::fromUtf8(caption), page);
  pageLayout->addWidget(group);
  auto* layout = new QVBoxLayout(group);
  layout->setSpacing(4);
  return group;
}

QCheckBox* Check(QGroupBox* group, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), group);
  box->setObjectName(QString::fromLatin1(name));
  group->layout()->addWidget(box);
  return box;
}

template <class T>
T* Labeled(QGroupBox* group, const char* name, const char* caption, int captionWidth) {
  auto* row = new QWidget(group);
  row->setMinimumHeight(24);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(captionWidth + 8, 0, 0, 0);
  auto* control = new T(row);
  control->setObjectName(QString::fromLatin1(name));
  control->BoundLabel()->SetCaption(QString::fromUtf8(caption));
  control->SetCaptionWidth(captionWidth);
  rowLayout->addWidget(control);
  group->layout()->addWidget(row);
  control->PositionLabel();
  return control;
}

std::string FolderText(const QString& typed) { return AddTrailingBackslash(S(typed)); }

}  // namespace

TFormOptions::TFormOptions(QWidget* parent) : TFormSimple(parent, "FormOptions") {
  setWindowTitle(QStringLiteral("Options"));
  resize(460, 560);
  PageControl = new QTabWidget(Panel1);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  Panel1Layout->addWidget(PageControl);

  auto page = [this](const char* name, const char* caption) {
    auto* widget = new QWidget(PageControl);
    widget->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(widget);
    PageControl->addTab(widget, QString::fromUtf8(caption));
    return std::pair{widget, layout};
  };
  auto [env, envLayout] = page("tsEnvironment", "Environment");
  auto [dirs, dirsLayout] = page("tsDirectories", "Directories and files");
  auto [fks, fksLayout] = page("tsForeignKeys", "Foreign keys");
  tsEnvironment = env;
  tsDirectories = dirs;
  tsForeignKeys = fks;

  QGroupBox* diagram = Group(env, envLayout, "Diagram window: ");
  chDisplayGrid = Check(diagram, "chDisplayGrid", "Display grid");
  chSnapToGrid = Check(diagram, "chSnapToGrid", "Snap objects to grid");
  eGridSize = Labeled<TVELLabeledIntegerEdit>(diagram, "eGridSize", "Grid size:", 198);
  chPageDividers = Check(diagram, "chPageDividers", "Display page dividers");
  eGridPointColor =
      Labeled<TVELLabeledColorPicker>(diagram, "eGridPointColor", "Grid point / page divider color:", 198);
  QGroupBox* objects = Group(env, envLayout, "Objects: ");
  chAutoSizeEntities = Check(objects, "chAutoSizeEntities", "Automatically size entities");
  chShadows = Check(objects, "chShadows", "Shadows");
  QGroupBox* misc = Group(env, envLayout, "Miscellaneous: ");
  chConfirmDeletions = Check(misc, "chConfirmDeletions", "Confirm deletions");
  QGroupBox* project = Group(env, envLayout, "Project: ");
  chAutoOpen = Check(project, "chAutoOpen", "Auto-reload last project");
  QGroupBox* browser = Group(env, envLayout, "Object browser: ");
  chDisplaySchemaNamesInObjectBrowser =
      Check(browser, "chDisplaySchemaNamesInObjectBrowser", "Display schema names in object browser");
  QGroupBox* font = Group(env, envLayout, "Application font: ");
  chUseDefaultFont = Check(font, "chUseDefaultFont", "Use default font (system font)");
  eCustomAppFont = Labeled<TVELLabeledFontPicker>(font, "eCustomAppFont", "Custom font:", 108);
  envLayout->addStretch();

  auto folder = [&](const char* name, const char* caption, const char* explanation, QLabel*& label) {
    QGroupBox* group = Group(dirs, dirsLayout, "");
    label = new QLabel(QString::fromUtf8(explanation), group);
    label->setWordWrap(true);
    group->layout()->addWidget(label);
    auto* picker = Labeled<TVELLabeledDirectoryPicker>(group, name, caption, 108);
    return picker;
  };
  eDataDirectory = folder("eDataDirectory", "Data directory:",
                          "The data directory is the place where temporary data files are placed that are used by "
                          "Varlo's script generator.",
                          lDataDirectory);
  ePackagesDirectory = folder("ePackagesDirectory", "Packages directory:",
                              "The package directory is the directory where Varlo will search for attribute "
                              "packages (*.apk files).",
                              lPackagesDirectory);
  eLogFilesDirectory = folder("eLogFilesDirectory", "Log files directory:",
                              "The log files directory is the directory where Varlo will save the generated log "
                              "files.",
                              lLogFilesDirectory);
  dirsLayout->addStretch();

  QGroupBox* generation = Group(fks, fksLayout, "Foreign key column name generation option: ");
  eFKColumnNameTemplate =
      Labeled<TVELLabeledEdit>(generation, "eFKColumnNameTemplate", "Foreign key column name template:", 198);
  QGroupBox* propagation = Group(fks, fksLayout, "Foreign key propagation: ");
  cbNameConflictResolution =
      Labeled<TVELLabeledComboBox>(propagation, "cbNameConflictResolution", "Name conflict resolution:", 198);
  chFKPropagateOnDelete = Check(propagation, "chFKPropagateOnDelete", "Propagate on delete");
  chAutoCreateFK = Check(propagation, "chAutoCreateFK", "Automatically create foreign keys");
  fksLayout->addStretch();

  connect(chDisplayGrid, &QCheckBox::toggled, this, GuardedSlot([this] { UpdateEnabled(); }));
  connect(chUseDefaultFont, &QCheckBox::toggled, this, GuardedSlot([this] { UpdateEnabled(); }));
  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this](int index) {
            QWidget* first = index == 0 ? static_cast<QWidget*>(chDisplayGrid)
                             : index == 1 ? static_cast<QWidget*>(eDataDirectory)
                                          : static_cast<QWidget*>(eFKColumnNameTemplate);
            first->setFocus();
          }));
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic("Systemoptions"); }));
}

void TFormOptions::InitControls() {
  const TVELApplicationOptions& o = AppContext().Options;
  const TVELRelationshipSettings& r = AppContext().Relationships;
  const TVELProgramOptions& p = ProgramOptions();
  chDisplayGrid->setChecked(o.DisplayGrid);
  eGridSize->SetValue(o.GridSize);
  chPageDividers->setChecked(o.DisplayPageDividers);
  eGridPointColor->SetColor(o.GridPointColor);
  chSnapToGrid->setChecked(o.SnapToGrid);
  chAutoSizeEntities->setChecked(o.AutoSizeEntities);
  chShadows->setChecked(o.DisplayShadows);
  chConfirmDeletions->setChecked(p.ConfirmDeletions);
  chAutoOpen->setChecked(p.AutoOpen);
  chDisplaySchemaNamesInObjectBrowser->setChecked(p.DisplaySchemaNamesInObjectBrowser);
  chUseDefaultFont->setChecked(!p.UseAppFont);
  eCustomAppFont->setFont(ToQFont(p.AppFont));
  eDataDirectory->setText(Q(p.DataDirectory.string()));
  ePackagesDirectory->setText(Q(p.PackagesDirectory.string()));
  eLogFilesDirectory->setText(Q(p.LogFilesDirectory.string()));
  eFKColumnNameTemplate->setText(Q(r.FKAttributeNameTemplate));
  cbNameConflictResolution->clear();
  cbNameConflictResolution->addItems({QStringLiteral("Reuse existing"), QStringLiteral("Auto (re)name")});
  cbNameConflictResolution->setCurrentIndex(r.NameConflictResolution <= 1 ? r.NameConflictResolution : 0);
  chFKPropagateOnDelete->setChecked(r.FKPropagateOnDelete);
  chAutoCreateFK->setChecked(r.AutoCreateFK);
  UpdateEnabled();
}

void TFormOptions::FormShow() {
  PageControl->setCurrentIndex(0);
  chDisplayGrid->setFocus();
}

void TFormOptions::UpdateEnabled() {
  const bool grid = chDisplayGrid->isChecked();
  chSnapToGrid->setEnabled(grid);
  eGridSize->setEnabled(grid);
  eGridSize->BoundLabel()->setEnabled(grid);
  eCustomAppFont->setEnabled(!chUseDefaultFont->isChecked());
}

void TFormOptions::Validate() {
  auto refuse = [this](QWidget* control, const std::string& message) {
    for (QWidget* w = control; w != nullptr; w = w->parentWidget())
      if (int index = PageControl->indexOf(w); index >= 0) PageControl->setCurrentIndex(index);
    control->setFocus();
    throw EVELError(message);
  };
  const int grid = eGridSize->Value();
  if (grid < 10) refuse(eGridSize, "Minimum grid size is 10.");
  if (grid > 200) refuse(eGridSize, "Maximum grid size is 200.");
  if (TrimBlanksAndBreaks(S(eFKColumnNameTemplate->text())).empty())
    refuse(eFKColumnNameTemplate, Fmt("%s may not be empty.", S(eFKColumnNameTemplate->BoundLabel()->text())));
}

void TFormOptions::StoreOptions() {
  TVELApplicationOptions& o = AppContext().Options;
  TVELRelationshipSettings& r = AppContext().Relationships;
  TVELProgramOptions& p = ProgramOptions();
  o.DisplayGrid = chDisplayGrid->isChecked();
  o.GridSize = eGridSize->Value();
  o.DisplayPageDividers = chPageDividers->isChecked();
  o.GridPointColor = eGridPointColor->Color();
  o.SnapToGrid = chSnapToGrid->isChecked();
  o.AutoSizeEntities = chAutoSizeEntities->isChecked();
  o.DisplayShadows = chShadows->isChecked();
  p.ConfirmDeletions = chConfirmDeletions->isChecked();
  p.AutoOpen = chAutoOpen->isChecked();
  p.DisplaySchemaNamesInObjectBrowser = chDisplaySchemaNamesInObjectBrowser->isChecked();
  p.UseAppFont = !chUseDefaultFont->isChecked();
  p.AppFont = FromQFont(eCustomAppFont->font(), p.AppFont);
  p.DataDirectory = FolderText(eDataDirectory->text());
  p.PackagesDirectory = FolderText(ePackagesDirectory->text());
  p.LogFilesDirectory = FolderText(eLogFilesDirectory->text());
  AppContext().PackagesBaseFolder = p.PackagesDirectory;
  r.FKAttributeNameTemplate = S(eFKColumnNameTemplate->text());
  r.NameConflictResolution = static_cast<uint8_t>(std::max(0, cbNameConflictResolution->currentIndex()));
  r.FKPropagateOnDelete = chFKPropagateOnDelete->isChecked();
  r.AutoCreateFK = chAutoCreateFK->isChecked();
}

void TFormOptions::done(int result) {
  if (result == mrOK && !Guarded([this] { Validate(); })) return;
  if (result == mrOK && !Guarded([this] { StoreOptions(); })) return;
  TFormSimple::done(result);
}

bool ShowOptions() {
  TFormOptions form(MainWindowWidget());
  return RunModal(form) == mrOK;
}
