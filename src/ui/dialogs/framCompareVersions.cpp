/*
 * Lays out three labelled lists by hand and turns the chosen versions into version numbers and
 * target ids. A change in either version list runs ApplyTargetRule, which resolves both sides
 * through NumberOf and TargetOf and then enables or disables the database type and possibly
 * presets it. That happens at once, so Versions, CurrentTargetId and the database types should be
 * set before the version lists get a choice. The version lists can hold labels alone or labels
 * that carry numbers, and NumberOf copes with both.
 */
#include "ui/dialogs/framCompareVersions.h"

#include <QResizeEvent>

#include <map>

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

// The list is a child of the row, so hiding or moving the row takes the list along.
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
  // A combo box selects the first item added to an empty list by itself; this takes that choice
  // away again.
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

// isHidden reads the row's own flag. isVisible would be false until the window is shown, and
// GetRequiredHeight would then leave the row out.
bool TFrameCompareVersions::IsDatabaseTypeVisible() const { return !pnlDatabaseType->isHidden(); }

void TFrameCompareVersions::SetDatabaseTypes(const TStringList& names) { FillVersionsList(cbDatabaseType, names); }

void TFrameCompareVersions::SetDatabaseTypeEnabled(bool enabled) { cbDatabaseType->setEnabled(enabled); }

std::string TFrameCompareVersions::GetDbId() const { return ChosenTargetId(*cbDatabaseType, Catalogue()); }

void TFrameCompareVersions::SetDbId(const std::string& id) { ChooseTargetId(*cbDatabaseType, Catalogue(), id); }

void TFrameCompareVersions::SetFromVersions(const TStringList& labels) { FillVersionsList(cbFromVersion, labels); }
void TFrameCompareVersions::SetToVersions(const TStringList& labels) { FillVersionsList(cbToVersion, labels); }

// Two versions labelled "Beta" with numbers 3 and 7 are listed as "Beta (version 3)" and "Beta
// (version 7)"; an entry without a number keeps its plain label. GetFromVersion and SetFromVersion
// work on the listed text, suffix included.
void TFrameCompareVersions::SetVersionChoices(const std::vector<TVersionChoice>& choices) {
  // A label may be given to more than one version: each entry carries its
  // version's number, and a repeated label shows the number beside it.
  std::map<std::string, int> uses;
  for (const TVersionChoice& choice : choices) ++uses[choice.Label];
  for (TVELLabeledComboBox* list : {cbFromVersion, cbToVersion}) {
    list->clear();
    for (const TVersionChoice& choice : choices) {
      const std::string text = uses[choice.Label] > 1 && !choice.Number.empty()
                                   ? choice.Label + " (version " + choice.Number + ")"
                                   : choice.Label;
      list->addItem(ToQString(text), ToQString(choice.Number));
    }
    list->setCurrentIndex(-1);
  }
}

std::string TFrameCompareVersions::GetFromVersion() const { return FromQString(cbFromVersion->currentText()); }
std::string TFrameCompareVersions::GetToVersion() const { return FromQString(cbToVersion->currentText()); }

void TFrameCompareVersions::SetFromVersion(const std::string& label) {
  cbFromVersion->setCurrentIndex(cbFromVersion->findText(ToQString(label)));
}

void TFrameCompareVersions::SetToVersion(const std::string& label) {
  cbToVersion->setCurrentIndex(cbToVersion->findText(ToQString(label)));
}

std::string TFrameCompareVersions::NumberOf(const TVELLabeledComboBox& list) const {
  if (list.currentIndex() < 0) return std::string();
  const QVariant number = list.currentData();
  // An empty number stored by SetVersionChoices is still valid data, so the current model answers
  // empty here and is not looked up by its label, which an archived version might share.
  if (number.isValid()) return FromQString(number.toString());
  // Lists filled with labels alone.
  const TVELVersionInfo* version =
      Versions != nullptr ? Versions->FindVersionByLabel(FromQString(list.currentText())) : nullptr;
  return version != nullptr ? version->VersionNumber : std::string();
}

// With no choice, an empty number or a number Versions does not know, the target falls back to
// CurrentTargetId.
std::string TFrameCompareVersions::TargetOf(const TVELLabeledComboBox& list) const {
  const std::string number = NumberOf(list);
  const TVELVersionInfo* version = Versions != nullptr && !number.empty() ? Versions->FindByNumber(number) : nullptr;
  return version != nullptr ? version->TargetDBMSId : CurrentTargetId;
}

std::string TFrameCompareVersions::GetFromVersionNumber() const { return NumberOf(*cbFromVersion); }
std::string TFrameCompareVersions::GetToVersionNumber() const { return NumberOf(*cbToVersion); }
std::string TFrameCompareVersions::GetFromDbId() const { return TargetOf(*cbFromVersion); }
std::string TFrameCompareVersions::GetToDbId() const { return TargetOf(*cbToVersion); }

void TFrameCompareVersions::ApplyTargetRule() {
  // Lists being filled have no choice yet.
  const std::string fromId = GetFromDbId(), toId = GetToDbId();
  // An unchosen list counts as CurrentTargetId, so the rule also runs with only one version
  // chosen, provided both targets are known.
  if (fromId.empty() || toId.empty()) return;
  const TVersionsTargetChoice choice = VersionsTargetRule(Catalogue(), fromId, toId);
  SetDatabaseTypeEnabled(choice.TypeEnabled);
  // With no target from the rule the present database type stays chosen.
  if (!choice.Chosen.empty()) SetDbId(choice.Chosen);
}

// Three rows need 138 pixels, two need 92.
int TFrameCompareVersions::GetRequiredHeight() const {
  return (IsDatabaseTypeVisible() ? kVersionsRowHeight : 0) + 2 * kVersionsRowHeight;
}

void TFrameCompareVersions::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangeRows();
}

// A hidden row is skipped without advancing top, so the rows below close the gap: without the
// database type the version rows start at 0 and 46 instead of 46 and 92.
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
