#include "ui/dialogs/frmGeneratedFiles.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "project/zProject.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/frmInputDialog.h"
#include "ui/controls/zDialogs.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zTextWindows.h"
#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

constexpr int kVersioningHeight = 103;

TVELOldVersions& ActiveVersions() {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) throw EVELError("No active project.");
  return project->Versions;
}

// The label the user typed; the current one when the box is cancelled.
std::string AskVersionLabel(const std::string& current) {
  TFormInputDialog form(MainWindowWidget());
  form.setWindowTitle(QStringLiteral("Rename version"));
  form.lQuestion->setText(QStringLiteral("Archived version label"));
  form.eAnswer->setText(ToQString(current));
  if (RunModal(form) != mrOK) return current;
  return FromQString(form.eAnswer->text());
}

}  // namespace

void RenameArchivedVersion(TVELOldVersions& versions, std::string_view number, std::string_view label) {
  TVELVersionInfo* version = versions.FindByNumber(number);
  if (version == nullptr) throw EVELError("Archived version of your model was deleted.");
  if (IsBlankText(label)) throw EVELError("Name may not be empty.");
  if (!versions.IsVersionLabelUnique(label, number)) throw EVELError("Version label is not unique.");
  version->VersionLabel = std::string(label);
}

TFormGeneratedFiles::TFormGeneratedFiles(QWidget* parent, const TStringList& files, const std::string& versionNumber)
    : TFormSimple(parent, "FormGeneratedFiles"), files_(files), versionNumber_(versionNumber) {
  resize(517, 512);
  bOK->setText(QStringLiteral("&Close"));
  bCancel->hide();
  bHelp->hide();

  gbFiles = new QGroupBox(QStringLiteral("Generated files: "), Panel1);
  Panel1Layout->addWidget(gbFiles, 1);
  auto* filesLayout = new QVBoxLayout(gbFiles);
  lbFiles = new QListWidget(gbFiles);
  filesLayout->addWidget(lbFiles, 1);
  for (const std::string& file : files_) lbFiles->addItem(ToQString(file));
  bView = new QPushButton(QStringLiteral("&View"), gbFiles);
  bView->setFixedWidth(std::max(TVELBaseForm::kButtonWidth, bView->sizeHint().width()));
  filesLayout->addWidget(bView, 0, Qt::AlignLeft);
  connect(bView, &QPushButton::clicked, this, GuardedSlot([this] { ViewSelectedFile(); }));
  connect(lbFiles, &QListWidget::itemDoubleClicked, this, GuardedSlot([this] { ViewSelectedFile(); }));

  gbVersioning = new QGroupBox(QStringLiteral("Versioning: "), Panel1);
  gbVersioning->setFixedHeight(kVersioningHeight);
  Panel1Layout->addWidget(gbVersioning);
  auto* picture = new QLabel(gbVersioning);
  picture->setPixmap(QPixmap(QStringLiteral(":/glyphs/CHECK.png")).scaled(24, 24, Qt::KeepAspectRatio));
  picture->setGeometry(12, 24, 24, 24);
  lblVersioning = new QLabel(
      QStringLiteral("Your physical model was archived automatically. This archived version will be stored in the "
                     "project file and enables you to compare two versions of your model."),
      gbVersioning);
  lblVersioning->setWordWrap(true);
  lblVersioning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  eVersion = new TVELLabeledEdit(gbVersioning);
  eVersion->SetLabelPosition(lpLeft);
  eVersion->BoundLabel()->SetCaption(QStringLiteral("Archived version:"));
  eVersion->SetReadOnlyEx(true);
  bRename = new QPushButton(QStringLiteral("&Rename..."), gbVersioning);
  bDelete = new QPushButton(QStringLiteral("&Delete"), gbVersioning);
  connect(bRename, &QPushButton::clicked, this, GuardedSlot([this] { bRenameClick(); }));
  connect(bDelete, &QPushButton::clicked, this, GuardedSlot([this] { bDeleteClick(); }));
  gbVersioning->setVisible(!versionNumber_.empty());
  gbVersioning->installEventFilter(this);
}

bool TFormGeneratedFiles::eventFilter(QObject* watched, QEvent* event) {
  if (watched == gbVersioning && event->type() == QEvent::Resize) ArrangeVersioning();
  return TFormSimple::eventFilter(watched, event);
}

void TFormGeneratedFiles::ArrangeVersioning() {
  const int width = gbVersioning->width();
  const int labelWidth = std::max(10, width - 56);
  // The designed height holds two lines; a larger font makes the group grow.
  const int labelHeight = lblVersioning->heightForWidth(labelWidth);
  lblVersioning->setGeometry(48, 20, labelWidth, labelHeight);
  const int buttonWidth = std::max({TVELBaseForm::kButtonWidth, bRename->sizeHint().width(), bDelete->sizeHint().width()});
  const int editTop = std::max(70, 20 + labelHeight + 8);
  const int height = std::max(kVersioningHeight, editTop + TVELBaseForm::kButtonHeight + 8);
  if (gbVersioning->height() != height) gbVersioning->setFixedHeight(height);
  const int editLeft = 48 + 120;
  const int editWidth = std::max(40, width - editLeft - 2 * (buttonWidth + 5) - 8);
  eVersion->setGeometry(editLeft, editTop, editWidth, eVersion->sizeHint().height());
  bRename->setGeometry(editLeft + editWidth + 5, editTop - 1, buttonWidth, TVELBaseForm::kButtonHeight);
  bDelete->setGeometry(editLeft + editWidth + 10 + buttonWidth, editTop - 1, buttonWidth, TVELBaseForm::kButtonHeight);
}

void TFormGeneratedFiles::FormShow() {
  if (!versionNumber_.empty()) {
    const TVELProject* project = AppContext().ActiveProject;
    eVersion->setText(project ? ToQString(project->GetVersionLabelOf(versionNumber_)) : QString());
    eVersion->setCursorPosition(0);
  }
  lbFiles->setFocus();
}

void TFormGeneratedFiles::ViewSelectedFile() {
  const QListWidgetItem* item = lbFiles->currentItem();
  if (item == nullptr || !item->isSelected() || item->text().trimmed().isEmpty()) return;
  const std::filesystem::path file = ToSystemPath(FromQString(item->text()));
  if (OpenWithShell(file.parent_path(), file) > 32) return;
  ShowInfo(Fmt("Unable to find an application that can open \"%s\" files.", FromSystemPath(file.extension())) +
           " The internal viewer will be used.");
  ViewTextFile(file);
}

void TFormGeneratedFiles::bRenameClick() {
  if (versionDeleted_) throw EVELError("Archived version of your model was deleted.");
  TVELOldVersions& versions = ActiveVersions();
  const std::string label = AskVersionLabel(versions.GetVersionLabel(versionNumber_));
  RenameArchivedVersion(versions, versionNumber_, label);
  eVersion->setText(ToQString(label));
  eVersion->setCursorPosition(0);
}

void TFormGeneratedFiles::bDeleteClick() {
  if (!Confirm("Are you sure you want to delete the archived version of your model?")) return;
  eVersion->setText(QStringLiteral("[Deleted]"));
  bRename->setEnabled(false);
  bDelete->setEnabled(false);
  ActiveVersions().MarkVersionDeleted(versionNumber_);
  versionNumber_.clear();
  versionDeleted_ = true;
}

void ShowGeneratedFiles(const TStringList& files, const std::string& versionNumber) {
  TFormGeneratedFiles form(MainWindowWidget(), files, versionNumber);
  form.setWindowTitle(QStringLiteral("Results"));
  RunModal(form);
}

void ShowLastGeneratedFiles(const TStringList& files) {
  TFormGeneratedFiles form(MainWindowWidget(), files, {});
  form.setWindowTitle(QStringLiteral("Last generated files"));
  RunModal(form);
}
