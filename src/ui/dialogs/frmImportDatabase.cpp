#include "ui/dialogs/frmImportDatabase.h"

#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "elements/zSettingsList.h"
#include "targets/zDatabaseSettings.h"
#include "ui/controls/zSettingsListInspector.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/framLoadSQLFile.h"
#include "ui/dialogs/zImportDialogRules.h"
#include "utils/zAppContext.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TFormImportDatabase::TFormImportDatabase(QWidget* owner, bool sqlFileMode)
    : TFormSimple(owner, "FormImportDatabase"),
      sqlFileMode_(sqlFileMode),
      definition_(std::make_unique<TVELDatabaseSettings>()) {
  resize(480, 480);
  connect(bHelp, &QPushButton::clicked, this, GuardedSlot([] { ShowHelpTopic(kHelpTopic); }));

  pInfo = new QWidget(Panel1);
  pInfo->setObjectName(QStringLiteral("pInfo"));
  Image1 = new QLabel(pInfo);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  Image1->setGeometry(8, 8, 32, 32);
  lInfo = new QLabel(pInfo);
  lInfo->setObjectName(QStringLiteral("lInfo"));
  lInfo->setWordWrap(true);
  lInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Panel1Layout->addWidget(pInfo);

  PageControl = new QTabWidget(Panel1);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  Panel1Layout->addWidget(PageControl, 1);
  tsGeneral = new QWidget(PageControl);
  tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
  auto* general = new QVBoxLayout(tsGeneral);
  general->setContentsMargins(8, 8, 8, 8);
  FrameSQLFile = new TFrameLoadSQLFile(tsGeneral);
  FrameSQLFile->SetDatabaseTypeVisible(false);
  general->addWidget(FrameSQLFile, 1);
  FrameDatabase = new TFrameLoadDatabase(tsGeneral);
  FrameDatabase->CaptionWidth = 130;
  FrameDatabase->TargetDatabases = AppContext().TargetDatabases;
  FrameDatabase->SetStoredConnectionVisible(false);
  FrameDatabase->SetInfoVisible(false);
  FrameDatabase->SetDatabaseTypeVisible(false);
  FrameDatabase->SetTestConnectionVisible(true);
  FrameDatabase->SetPurpose(0);
  general->addWidget(FrameDatabase, 1);
  FrameSQLFile->setVisible(sqlFileMode_);
  FrameDatabase->setVisible(!sqlFileMode_);
  PageControl->addTab(tsGeneral, QStringLiteral("General"));

  tsOptions = new QWidget(PageControl);
  tsOptions->setObjectName(QStringLiteral("tsOptions"));
  auto* options = new QVBoxLayout(tsOptions);
  options->setContentsMargins(4, 4, 4, 4);
  Inspector = new TVELSettingsListInspector(tsOptions);
  Inspector->setObjectName(QStringLiteral("Inspector"));
  Inspector->CheckBoxes = true;
  Inspector->SetSplitter(210);
  Inspector->OnFilterItem = [this](TVELSettingsListInspector*, const std::string& key, bool& visible) {
    visible = ImportOptionShown(*definition_, key);
  };
  options->addWidget(Inspector);
  PageControl->addTab(tsOptions, QStringLiteral("Options"));
  PageControl->setCurrentWidget(tsGeneral);
}

TFormImportDatabase::~TFormImportDatabase() = default;

void TFormImportDatabase::FormShow() {
  definition_->DBID = DBID;
  if (!DBID.empty()) definition_->LoadDefinition();
  setWindowTitle(ToQString(ImportDialogCaption(*definition_, sqlFileMode_)));

  Inspector->Clear();
  // The designed caption column is 210 wide; a caption that needs more with
  // the fonts here widens it rather than being cut.
  int captionColumn = 210;
  for (const TImportOptionRow& row : ImportOptionRows(*definition_)) {
    if (!row.Key.empty())
      captionColumn = std::max(captionColumn, 2 * Inspector->indentation() + 16 +
                                                  Inspector->fontMetrics().horizontalAdvance(ToQString(row.Caption)));
    if (row.Key.empty())
      Inspector->AddItem(row.Category, "", TInspectorButtonKind::None, "", TInspectorButtonStyle::None,
                         TInspectorValueKind::None, "");
    else
      Inspector->AddItem(row.Caption, row.Key, TInspectorButtonKind::None, "", TInspectorButtonStyle::None,
                         TInspectorValueKind::Boolean, "1");
  }
  Inspector->SetSplitter(captionColumn);
  Inspector->Rebuild();

  if (!sqlFileMode_) {
    TVELSettingsList parameters;
    parameters.Assign(definition_->ReverseEngineeringParameters);
    FrameDatabase->SetDatabaseTypeEnabled(false);
    FrameDatabase->SetDbId(DBID);
    LoadStoredImportParameters(DBID, parameters);
    FrameDatabase->LoadParameters(parameters);
  }

  lInfo->setText(ToQString(ImportDialogInfo(*definition_, sqlFileMode_)));
  PlaceInfo();

  const int base = pInfo->height() + pButtons->height();
  const int client = sqlFileMode_ ? base + 370 : std::max(FrameDatabase->GetRequiredHeight() + 32, 300) + base + 70;
  resize(width(), client);
}

void TFormImportDatabase::PlaceInfo() {
  // The panel takes the dialog's width before it is laid out.
  const int panelWidth = std::max(pInfo->width(), width() - 8);
  const int labelWidth = std::max(0, panelWidth - 56);
  lInfo->setGeometry(48, 8, labelWidth, lInfo->heightForWidth(labelWidth));
  const int bottom = std::max(lInfo->geometry().bottom(), Image1->geometry().bottom()) + 1;
  pInfo->setFixedHeight(bottom + 24);
}

void TFormImportDatabase::ApplyOK() {
  if (sqlFileMode_) {
    SQLFile = FrameSQLFile->GetSQLFile();
  } else {
    FrameDatabase->ValidateParameters();
    if (ConnectOnOK) FrameDatabase->CheckConnection();
    if (Parameters != nullptr) {
      Parameters->Clear();
      FrameDatabase->SaveParameters(*Parameters, false);
    }
  }
  if (Options != nullptr)
    FillImportOptions(*definition_, [this](const std::string& key) { return Inspector->GetValue(key); }, *Options);
}

void TFormImportDatabase::StoreParameters() {
  TVELSettingsList values;
  FrameDatabase->SaveParameters(values, false);
  StoreImportParameters(DBID, values);
}

void TFormImportDatabase::done(int result) {
  if (result == mrOK && !Guarded([this] { ApplyOK(); })) return;
  if (!sqlFileMode_ && !DBID.empty()) Guarded([this] { StoreParameters(); });
  TFormSimple::done(result);
}

bool ShowImportDatabase(const std::string& targetId, bool sqlFileMode, TVELSettingsList& parameters,
                        TVELSettingsList& options, std::string& sqlFile, bool connectOnOK) {
  TFormImportDatabase form(MainWindowWidget(), sqlFileMode);
  form.DBID = targetId;
  form.ConnectOnOK = connectOnOK;
  form.Parameters = &parameters;
  form.Options = &options;
  if (RunModal(form) != QDialog::Accepted) return false;
  if (sqlFileMode) sqlFile = form.SQLFile;
  return true;
}
