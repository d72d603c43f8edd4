#include "ui/dialogs/frmSetupRepositoryDatabaseConnection.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "elements/zSettingsList.h"
#include "repository/zRepositorySettings.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zDefinitionFiles.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/zRepositoryWindowParts.h"
#include "ui/dialogs/zRepositoryWindowRules.h"
#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zEncoding.h"
#include "utils/zFileUtils.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"
#include "utils/zRegistry.h"
#include "utils/zStringUtils.h"

const char* const kRepositoryPageAddress = "";

namespace {

constexpr const char* kDefaultRepositoryDBID = "mssqlserver2005";

QLabel* RepositoryLinkLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setCursor(Qt::PointingHandCursor);
  label->setWordWrap(true);
  label->setVisible(kRepositoryPageAddress[0] != '\0');
  return label;
}

}  // namespace

TFormSetupRepositoryDatabaseConnection::TFormSetupRepositoryDatabaseConnection(QWidget* parent,
                                                                               TVELSettingsList& list)
    : TFormSTDDialog(parent, "FormSetupRepositoryDatabaseConnection"), list_(list) {
  setWindowTitle(QStringLiteral("Set up repository database connection"));
  resize(520, 470);
  bHelp->hide();
  auto* layout = new QVBoxLayout(pMain);
  lInfo = RepositoryInfoLabel(pMain, QStringLiteral("The repository uses a database to store information about the diagrams and their "
                                    "objects. Before you can use a project on the repository, you must connect to the "
                                    "underlying database. Please set up a connection to the database here below."));
  layout->addWidget(lInfo);
  PageControl = new QTabWidget(pMain);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl, 1);

  tsRepositoryDatabase = new QWidget();
  tsRepositoryDatabase->setObjectName(QStringLiteral("tsRepositoryDatabase"));
  PageControl->addTab(tsRepositoryDatabase, QStringLiteral("Repository database"));
  auto* databasePage = new QVBoxLayout(tsRepositoryDatabase);
  pEval = new QWidget(tsRepositoryDatabase);
  pEval->setObjectName(QStringLiteral("pEval"));
  pEval->setAutoFillBackground(true);
  QPalette tip = pEval->palette();
  tip.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
  pEval->setPalette(tip);
  auto* evalLayout = new QVBoxLayout(pEval);
  lStandardRepository = new QLabel(
      QStringLiteral("How to create a repository database on a database server is told in the repository section of "
                     "the README that comes with the program."),
      pEval);
  lStandardRepository->setObjectName(QStringLiteral("lStandardRepository"));
  lStandardRepository->setWordWrap(true);
  evalLayout->addWidget(lStandardRepository);
  lDatabase = RepositoryLinkLabel(pEval, "lDatabase", QStringLiteral("Repository web page"));
  evalLayout->addWidget(lDatabase);
  databasePage->addWidget(pEval);
  pRepositoryDatabase = new QWidget(tsRepositoryDatabase);
  pRepositoryDatabase->setObjectName(QStringLiteral("pRepositoryDatabase"));
  auto* frameLayout = new QVBoxLayout(pRepositoryDatabase);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  Frame = new TFrameLoadDatabase(pRepositoryDatabase);
  Frame->setObjectName(QStringLiteral("Frame"));
  Frame->CaptionWidth = 130;
  Frame->TargetDatabases = AppContext().TargetDatabases;
  Frame->SetPurpose(0);
  Frame->SetStoredConnectionVisible(false);
  Frame->SetInfoVisible(false);
  Frame->SetTestConnectionVisible(true);
  Frame->SetDatabaseTypeVisible(true);
  Frame->OnBeforeLoadParameters = [this](TVELSettingsList& values) { ParametersLoading(values); };
  Frame->OnBeforeTestConnection = [](const TVELSettingsList& values) { CheckRepositoryDatabaseFile(values); };
  frameLayout->addWidget(Frame);
  databasePage->addWidget(pRepositoryDatabase, 1);

  tsWorkingFolder = new QWidget();
  tsWorkingFolder->setObjectName(QStringLiteral("tsWorkingFolder"));
  PageControl->addTab(tsWorkingFolder, QStringLiteral("Working folder"));
  auto* folderPage = new QVBoxLayout(tsWorkingFolder);
  gpDataDirectory = new QLabel(QStringLiteral("The working folder is the folder for all local files. When you open a "
                                              "project from the repository, this project will be stored in the "
                                              "working folder. A working folder is required."),
                               tsWorkingFolder);
  gpDataDirectory->setObjectName(QStringLiteral("gpDataDirectory"));
  gpDataDirectory->setWordWrap(true);
  folderPage->addWidget(gpDataDirectory);
  eWorkingFolder = new TVELLabeledDirectoryPicker(tsWorkingFolder);
  eWorkingFolder->setObjectName(QStringLiteral("eWorkingFolder"));
  eWorkingFolder->BoundLabel()->SetCaption(QStringLiteral("Working folder:"));
  // The layout puts the picker at the page's edge: a caption to its left
  // would fall outside the page, so it stands in the room kept above.
  eWorkingFolder->SetLabelPosition(lpAbove);
  // Its folder button stands to its right, outside the layout's cell: the
  // page keeps room for it.
  if (QWidget* button = eWorkingFolder->BoundButton()) {
    QMargins margins = folderPage->contentsMargins();
    margins.setRight(margins.right() + button->width() + 4);
    folderPage->setContentsMargins(margins);
  }
  folderPage->addSpacing(eWorkingFolder->sizeHint().height());
  folderPage->addWidget(eWorkingFolder);
  folderPage->addStretch(1);

  lRepositoryAdmin = RepositoryLinkLabel(
      pButtons, "lRepositoryAdmin",
      QStringLiteral("Add users, permissions etc. with the Repository Administrator application"));
  lRepositoryAdmin->setGeometry(8, 8, 300, 28);
  for (QLabel* link : {lDatabase, lRepositoryAdmin})
    connect(link, &QLabel::linkActivated, this, GuardedSlot([](const QString&) {
              QDesktopServices::openUrl(QUrl(QString::fromUtf8(kRepositoryPageAddress)));
            }));
}

void TFormSetupRepositoryDatabaseConnection::InitControls() {
  const TStringList types = SplitLines(ReadTextFile(DefinitionsFolderFile("repositorydatabases.txt")));
  TStringList names;
  for (const std::string& type : types)
    if (!IsBlankText(type)) names.push_back(std::string(TrimView(type)));
  Frame->SetDatabaseTypes(names);
  std::string dbid = list_.GetValue("DBID");
  if (IsBlankText(dbid)) dbid = kDefaultRepositoryDBID;
  Frame->SetDbId(dbid);
  TVELDatabaseSettings definition;
  definition.DBID = dbid;
  definition.LoadDefinition();
  TVELSettingsList values;
  const TVELSettingsList& parameters = definition.ReverseEngineeringParameters;
  for (int i = 0; i < parameters.Count(); ++i) {
    const std::string key = parameters.GetName(i);
    const std::string value = list_.GetValue(key);
    values.SetValue(key, value.empty() ? parameters.GetValue(key) : value);
  }
  Frame->LoadParameters(values);
  eWorkingFolder->setText(ToQString(list_.GetValue("WORKINGFOLDER")));
  PageControl->setCurrentWidget(tsRepositoryDatabase);
}

void TFormSetupRepositoryDatabaseConnection::ParametersLoading(TVELSettingsList& values) {
  if (Frame->DbId() != kBuiltinRepositoryId) return;
  if (values.GetValue("DATABASEFILE").empty()) values.SetValue("DATABASEFILE", FromSystemPath(LocalRepositoryFile()));
}

void TFormSetupRepositoryDatabaseConnection::ApplyChanges() {
  Frame->ValidateParameters();
  const std::string folder = FromQString(eWorkingFolder->text());
  CheckRepositoryWorkingFolder(folder);
  TVELSettingsList values;
  Frame->SaveParameters(values, true);
  {
    // A repository file that is not there is refused before anything is stored.
    TVELSettingsList chosen;
    chosen.Assign(values);
    chosen.SetValue("DBID", Frame->DbId());
    CheckRepositoryDatabaseFile(chosen);
  }
  const std::string key = RepositoryDatabaseKey();
  WriteRegistryString(key, "DBID", Frame->DbId());
  TVELAppContext& app = AppContext();
  for (int i = 0; i < values.Count(); ++i) {
    const std::string name = values.GetName(i);
    if (!SameText(name, "PASSWORD")) {
      WriteRegistryString(key, name, values.GetValue(name));
      continue;
    }
    const std::string password = values.GetValue(name);
    if (password.empty()) {
      if (app.SecretForget) app.SecretForget(key, "PASSWORD");
    } else if (!app.SecretStore || !app.SecretStore(key, "PASSWORD", password)) {
      PasswordKeptForRunOnly = true;
    }
  }
  WriteRegistryString(key, "WORKINGFOLDER", folder);
}

bool ShowRepositorySetup(TVELSettingsList& list) {
  // A missing list is told before the window opens, not from inside its show.
  ReadTextFile(DefinitionsFolderFile("repositorydatabases.txt"));
  TFormSetupRepositoryDatabaseConnection form(MainWindowWidget(), list);
  if (RunModal(form) != mrOK) return false;
  if (form.PasswordKeptForRunOnly)
    ShowInfo("The password could not be saved in the system keychain and will be forgotten when the program ends.");
  return true;
}
