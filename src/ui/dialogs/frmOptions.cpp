#include "ui/dialogs/frmOptions.h"

#include <QCheckBox>
#include <algorithm>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <tuple>

#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zPrompts.h"
#include "utils/zQtCanvas.h"
#include "utils/zStringUtils.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

QGroupBox* Group(QWidget* page, const char* name, const char* caption) {
  auto* group = new QGroupBox(QString::fromUtf8(caption), page);
  group->setObjectName(QString::fromLatin1(name));
  return group;
}

QCheckBox* Check(QGroupBox* group, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), group);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

template <class T>
T* Labeled(QGroupBox* group, const char* name, const char* caption) {
  auto* control = new T(group);
  control->setObjectName(QString::fromLatin1(name));
  control->BoundLabel()->SetCaption(QString::fromUtf8(caption));
  return control;
}

constexpr int kOptionGroupWidth = 420;
constexpr int kOptionRowHeight = 24;
constexpr int kOptionGroupGap = 10;

// Rows of the stated caption width, unless a caption here needs more: the
// stated widths were made for other fonts, and a cut caption hides meaning.
void ArrangeRows(QGroupBox* group, int captionWidth) {
  for (QObject* child : group->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w == nullptr) continue;
    if (auto* label = dynamic_cast<TVELBoundLabel*>(w)) captionWidth = std::max(captionWidth, label->width() + 4);
    if (qobject_cast<QCheckBox*>(w) != nullptr)
      w->resize(std::min(w->sizeHint().width(), kOptionGroupWidth - 16), w->sizeHint().height());
    else if (dynamic_cast<TVELLabelHost*>(w) != nullptr)
      w->resize(w->width(), std::min(w->sizeHint().height(), kOptionRowHeight - 2));
  }
  ArrangeGroupBoxControls(group, kOptionGroupWidth, captionWidth, kOptionRowHeight);
}

void StackBelow(QWidget* upper, QWidget* lower) { lower->move(upper->x(), upper->geometry().bottom() + 1 + kOptionGroupGap); }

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
    PageControl->addTab(widget, QString::fromUtf8(caption));
    return widget;
  };
  tsEnvironment = page("tsEnvironment", "Environment");
  tsDirectories = page("tsDirectories", "Directories and files");
  tsForeignKeys = page("tsForeignKeys", "Foreign keys");

  QWidget* env = tsEnvironment;
  gbDiagramWindow = Group(env, "gbDiagramWindow", "Diagram window: ");
  chDisplayGrid = Check(gbDiagramWindow, "chDisplayGrid", "Display grid");
  chSnapToGrid = Check(gbDiagramWindow, "chSnapToGrid", "Snap objects to grid");
  eGridSize = Labeled<TVELLabeledIntegerEdit>(gbDiagramWindow, "eGridSize", "Grid size:");
  chPageDividers = Check(gbDiagramWindow, "chPageDividers", "Display page dividers");
  eGridPointColor =
      Labeled<TVELLabeledColorPicker>(gbDiagramWindow, "eGridPointColor", "Grid point / page divider color:");
  gbObjects = Group(env, "gbObjects", "Objects: ");
  chAutoSizeEntities = Check(gbObjects, "chAutoSizeEntities", "Automatically size entities");
  chShadows = Check(gbObjects, "chShadows", "Shadows");
  gbMiscellaneous = Group(env, "gbMiscellaneous", "Miscellaneous: ");
  chConfirmDeletions = Check(gbMiscellaneous, "chConfirmDeletions", "Confirm deletions");
  gbProject = Group(env, "gbProject", "Project: ");
  chAutoOpen = Check(gbProject, "chAutoOpen", "Auto-reload last project");
  gbObjectBrowser = Group(env, "gbObjectBrowser", "Object browser: ");
  chDisplaySchemaNamesInObjectBrowser =
      Check(gbObjectBrowser, "chDisplaySchemaNamesInObjectBrowser", "Display schema names in object browser");
  gbApplicationFont = Group(env, "gbApplicationFont", "Application font: ");
  chUseDefaultFont = Check(gbApplicationFont, "chUseDefaultFont", "Use default font (system font)");
  eCustomAppFont = Labeled<TVELLabeledFontPicker>(gbApplicationFont, "eCustomAppFont", "Custom font:");

  auto folder = [&](const char* groupName, const char* name, const char* caption, const char* explanation,
                    QGroupBox*& group, QLabel*& label) {
    group = Group(tsDirectories, groupName, "");
    label = new QLabel(QString::fromUtf8(explanation), group);
    label->setWordWrap(true);
    return Labeled<TVELLabeledDirectoryPicker>(group, name, caption);
  };
  eDataDirectory = folder("gbDataDirectory", "eDataDirectory", "Data directory:",
                          "The data directory is the place where temporary data files are placed that are used by "
                          "Varlo's script generator.",
                          gbDataDirectory, lDataDirectory);
  ePackagesDirectory = folder("gbPackagesDirectory", "ePackagesDirectory", "Packages directory:",
                              "The package directory is the directory where Varlo will search for attribute "
                              "packages (*.apk files).",
                              gbPackagesDirectory, lPackagesDirectory);
  eLogFilesDirectory = folder("gbLogFilesDirectory", "eLogFilesDirectory", "Log files directory:",
                              "The log files directory is the directory where Varlo will save the generated log "
                              "files.",
                              gbLogFilesDirectory, lLogFilesDirectory);

  gbFKGeneration = Group(tsForeignKeys, "gbFKGeneration", "Foreign key column name generation option: ");
  eFKColumnNameTemplate =
      Labeled<TVELLabeledEdit>(gbFKGeneration, "eFKColumnNameTemplate", "Foreign key column name template:");
  gbFKPropagation = Group(tsForeignKeys, "gbFKPropagation", "Foreign key propagation: ");
  cbNameConflictResolution =
      Labeled<TVELLabeledComboBox>(gbFKPropagation, "cbNameConflictResolution", "Name conflict resolution:");
  chFKPropagateOnDelete = Check(gbFKPropagation, "chFKPropagateOnDelete", "Propagate on delete");
  chAutoCreateFK = Check(gbFKPropagation, "chAutoCreateFK", "Automatically create foreign keys");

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
  ArrangeGroups();
}

void TFormOptions::ArrangeGroups() {
  gbDiagramWindow->move(8, 8);
  ArrangeRows(gbDiagramWindow, 198);
  QWidget* upper = gbDiagramWindow;
  for (QGroupBox* group : {gbObjects, gbMiscellaneous, gbProject, gbObjectBrowser, gbApplicationFont}) {
    ArrangeRows(group, 108);
    StackBelow(upper, group);
    upper = group;
  }
  gbFKGeneration->move(8, 8);
  ArrangeRows(gbFKGeneration, 198);
  ArrangeRows(gbFKPropagation, 198);
  StackBelow(gbFKGeneration, gbFKPropagation);
  resize(std::max(width(), kOptionGroupWidth + 40), gbApplicationFont->geometry().bottom() + 1 + 130);
}

void TFormOptions::ArrangeFolderGroups() {
  int top = 8;
  // One caption width for the three, so that their edits line up.
  int captionWidth = 108;
  for (TVELLabeledDirectoryPicker* edit : {eDataDirectory, ePackagesDirectory, eLogFilesDirectory})
    captionWidth = std::max(captionWidth, edit->BoundLabel()->width() + 4);
  for (auto [group, label, edit] : {std::tuple{gbDataDirectory, lDataDirectory, eDataDirectory},
                                    std::tuple{gbPackagesDirectory, lPackagesDirectory, ePackagesDirectory},
                                    std::tuple{gbLogFilesDirectory, lLogFilesDirectory, eLogFilesDirectory}}) {
    const int labelWidth = kOptionGroupWidth - 16;
    label->setGeometry(8, 18, labelWidth, label->heightForWidth(labelWidth));
    edit->SetCaptionWidth(captionWidth);
    const int editTop = label->geometry().bottom() + 1 + 8;
    edit->setGeometry(captionWidth + 8, editTop,
                      kOptionGroupWidth - captionWidth - 18 - (edit->BoundButton()->width() + 2),
                      std::min(edit->sizeHint().height(), kOptionRowHeight - 2));
    edit->PlaceBoundParts();
    group->setGeometry(8, top, kOptionGroupWidth, editTop + 34);
    top = group->geometry().bottom() + 1 + kOptionGroupGap;
  }
}

void TFormOptions::FormShow() {
  ArrangeFolderGroups();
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
  // Written at once: a later crash or a killed session keeps them.
  if (result == mrOK) Guarded([] { WriteApplicationOptions(); });
  TFormSimple::done(result);
}

bool ShowOptions() {
  TFormOptions form(MainWindowWidget());
  return RunModal(form) == mrOK;
}
