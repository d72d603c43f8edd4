#include "ui/dialogs/framLoadSQLFile.h"

#include <QResizeEvent>

#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/dialogs/zFormBuilders.h"
#include "ui/dialogs/zTargetChoice.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zQtText.h"

namespace {

constexpr int kSQLFileRowHeight = 46;
constexpr int kSQLFileControlTop = 20;

QWidget* MakeSQLFileRow(QWidget* owner, const char* name) {
  auto* row = new QWidget(owner);
  row->setObjectName(QString::fromLatin1(name));
  return row;
}

}  // namespace

TFrameLoadSQLFile::TFrameLoadSQLFile(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("FrameLoadSQLFile"));
  pnlDatabaseType = MakeSQLFileRow(this, "pnlDatabaseType");
  cbDatabaseType = MakeNamedLabeled<TVELLabeledComboBox>(pnlDatabaseType, "cbDatabaseType", "Database type:", -1, lpAbove);
  cbDatabaseType->setEditable(false);
  pnlSQLFile = MakeSQLFileRow(this, "pnlSQLFile");
  eSQLFile = MakeNamedLabeled<TVELLabeledFilePicker>(pnlSQLFile, "eSQLFile", "SQL file:", -1, lpAbove);
  eSQLFile->Filter = kFileFilter;
  eSQLFile->DefaultExt = "sql";
  ArrangeRows();
}

TTargetDatabases& TFrameLoadSQLFile::Catalogue() const { return TargetCatalogue(TargetDatabases); }

void TFrameLoadSQLFile::SetDatabaseTypeVisible(bool visible) {
  pnlDatabaseType->setVisible(visible);
  ArrangeRows();
}

bool TFrameLoadSQLFile::IsDatabaseTypeVisible() const { return !pnlDatabaseType->isHidden(); }

void TFrameLoadSQLFile::SetDatabaseTypes(const TStringList& names) {
  cbDatabaseType->clear();
  for (const std::string& name : names) cbDatabaseType->addItem(ToQString(name));
  cbDatabaseType->setCurrentIndex(-1);
}

void TFrameLoadSQLFile::SetDatabaseTypeEnabled(bool enabled) { cbDatabaseType->setEnabled(enabled); }

std::string TFrameLoadSQLFile::GetDbId() const { return ChosenTargetId(*cbDatabaseType, Catalogue()); }

void TFrameLoadSQLFile::SetDbId(const std::string& id) { ChooseTargetId(*cbDatabaseType, Catalogue(), id); }

std::string TFrameLoadSQLFile::GetSQLFile() const { return FromQString(eSQLFile->text()); }

void TFrameLoadSQLFile::SetSQLFile(const std::string& fileName) { eSQLFile->setText(ToQString(fileName)); }

int TFrameLoadSQLFile::GetRequiredHeight() const {
  return (IsDatabaseTypeVisible() ? kSQLFileRowHeight : 0) + kSQLFileRowHeight;
}

void TFrameLoadSQLFile::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangeRows();
}

void TFrameLoadSQLFile::ArrangeRows() {
  int top = 0;
  if (IsDatabaseTypeVisible()) {
    pnlDatabaseType->setGeometry(0, top, width(), kSQLFileRowHeight);
    cbDatabaseType->setGeometry(0, kSQLFileControlTop, width(), 21);
    top += kSQLFileRowHeight;
  }
  pnlSQLFile->setGeometry(0, top, width(), kSQLFileRowHeight);
  eSQLFile->setGeometry(0, kSQLFileControlTop, std::max(0, width() - 24), 21);
}
