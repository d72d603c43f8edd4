#include "ui/dialogs/framCompareVersions.h"

#include <QResizeEvent>

#include "project/zVersions.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/zComparisonDialogRules.h"
#include "ui/dialogs/zFormBuilders.h"
#include "ui/dialogs/zTargetChoice.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zQtText.h"

namespace {

constexpr int kVersionsRowHeight = 46;
constexpr int kVersionsControlTop = 20;

TVELLabeledComboBox* MakeVersionsRow(QWidget* owner, QWidget*& row, const char* rowName, const char* name,
                                     const char* caption) {
  row = new QWidget(owner);
  row->setObjectName(QString::fromLatin1(rowName));
  auto* list = MakeNamedLabeled<TVELLabeledComboBox>(row, name, caption, -1, lpAbove);
  list->setEditable(false);
  return list;
}

void FillVersionsList(TVELLabeledComboBox* list, const TStringList& items) {
  list->clear();
  for (const std::string& item : items) list->addItem(ToQString(item));
  list->setCurrentIndex(-1);
}

}  // namespace

TFrameCompareVersions::TFrameCompareVersions(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("FrameCompareVersions"));
  cbDatabaseType = MakeVersionsRow(this, pnlDatabaseType, "pnlDatabaseType", "cbDatabaseType", "Database type:");
  cbFromVersion = MakeVersionsRow(this, pnlFromVersion, "pnlFromVersion", "cbFromVersion", "From version:");
  cbToVersion = MakeVersionsRow(this, pnlToVersion, "pnlToVersion", "cbToVersion", "To version:");
  for (TVELLabeledComboBox* list : {cbFromVersion, cbToVersion})
    connect(list, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int) { ApplyTargetRule(); }));
  ArrangeRows();
}

TTargetDatabases& TFrameCompareVersions::Catalogue() const { return TargetCatalogue(TargetDatabases); }

void TFrameCompareVersions::SetDatabaseTypeVisible(bool visible) {
  pnlDatabaseType->setVisible(visible);
  ArrangeRows();
}

bool TFrameCompareVersions::IsDatabaseTypeVisible() const { return !pnlDatabaseType->isHidden(); }

void TFrameCompareVersions::SetDatabaseTypes(const TStringList& names) { FillVersionsList(cbDatabaseType, names); }

void TFrameCompareVersions::SetDatabaseTypeEnabled(bool enabled) { cbDatabaseType->setEnabled(enabled); }

std::string TFrameCompareVersions::GetDbId() const { return ChosenTargetId(*cbDatabaseType, Catalogue()); }

void TFrameCompareVersions::SetDbId(const std::string& id) { ChooseTargetId(*cbDatabaseType, Catalogue(), id); }

void TFrameCompareVersions::SetFromVersions(const TStringList& labels) { FillVersionsList(cbFromVersion, labels); }
void TFrameCompareVersions::SetToVersions(const TStringList& labels) { FillVersionsList(cbToVersion, labels); }
std::string TFrameCompareVersions::GetFromVersion() const { return FromQString(cbFromVersion->currentText()); }
std::string TFrameCompareVersions::GetToVersion() const { return FromQString(cbToVersion->currentText()); }

void TFrameCompareVersions::SetFromVersion(const std::string& label) {
  cbFromVersion->setCurrentIndex(cbFromVersion->findText(ToQString(label)));
}

void TFrameCompareVersions::SetToVersion(const std::string& label) {
  cbToVersion->setCurrentIndex(cbToVersion->findText(ToQString(label)));
}

std::string TFrameCompareVersions::NumberOf(const std::string& label) const {
  const TVELVersionInfo* version = Versions != nullptr ? Versions->FindVersionByLabel(label) : nullptr;
  return version != nullptr ? version->VersionNumber : std::string();
}

std::string TFrameCompareVersions::TargetOf(const std::string& label) const {
  const TVELVersionInfo* version = Versions != nullptr ? Versions->FindVersionByLabel(label) : nullptr;
  return version != nullptr ? version->TargetDBMSId : CurrentTargetId;
}

std::string TFrameCompareVersions::GetFromVersionNumber() const { return NumberOf(GetFromVersion()); }
std::string TFrameCompareVersions::GetToVersionNumber() const { return NumberOf(GetToVersion()); }
std::string TFrameCompareVersions::GetFromDbId() const { return TargetOf(GetFromVersion()); }
std::string TFrameCompareVersions::GetToDbId() const { return TargetOf(GetToVersion()); }

void TFrameCompareVersions::ApplyTargetRule() {
  // Lists being filled have no choice yet.
  const std::string fromId = GetFromDbId(), toId = GetToDbId();
  if (fromId.empty() || toId.empty()) return;
  const TVersionsTargetChoice choice = VersionsTargetRule(Catalogue(), fromId, toId);
  SetDatabaseTypeEnabled(choice.TypeEnabled);
  if (!choice.Chosen.empty()) SetDbId(choice.Chosen);
}

int TFrameCompareVersions::GetRequiredHeight() const {
  return (IsDatabaseTypeVisible() ? kVersionsRowHeight : 0) + 2 * kVersionsRowHeight;
}

void TFrameCompareVersions::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangeRows();
}

void TFrameCompareVersions::ArrangeRows() {
  int top = 0;
  for (auto [row, list] : {std::pair<QWidget*, TVELLabeledComboBox*>{pnlDatabaseType, cbDatabaseType},
                           {pnlFromVersion, cbFromVersion},
                           {pnlToVersion, cbToVersion}}) {
    if (row->isHidden()) continue;
    row->setGeometry(0, top, width(), kVersionsRowHeight);
    list->setGeometry(0, kVersionsControlTop, width(), 21);
    top += kVersionsRowHeight;
  }
}
