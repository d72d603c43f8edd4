#include "ui/dialogs/frmReplaceDataType.h"

#include <QFormLayout>
#include <QLabel>
#include <algorithm>

#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "project/zProject.h"
#include "targets/zSLDatatypes.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/frmListResults.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

TVELProject& DataTypeProject() {
  TVELProject* project = AppContext().ActiveProject;
  if (project == nullptr) throw EVELError("No active project.");
  return *project;
}

// The capabilities of an entry: a domain entry answers for its domain's type.
uint32_t EntryCapabilities(const TVELDataDictionary& model, const std::string& entry) {
  const TSLDatatypes* types = model.DataTypes.get();
  if (types == nullptr) return 0;
  if (!entry.empty() && entry[0] == '@') {
    const TVELDomain* domain = model.FindDomainByName(entry.substr(1));
    return domain ? types->GetCapabilities(domain->DataType->DataType) : 0;
  }
  return types->GetCapabilities(entry);
}

QSpinBox* NewTypeNumberEdit(QWidget* parent) {
  auto* edit = new QSpinBox(parent);
  edit->setRange(0, 9999);
  return edit;
}

// An edit is editable only when its box is enabled and unchecked.
void EnableTypePair(QCheckBox* box, QSpinBox* edit, bool capable, bool domainEntry) {
  box->setEnabled(capable && !domainEntry);
  if (domainEntry) box->setChecked(false);
  edit->setReadOnly(domainEntry || !capable || box->isChecked());
}

}  // namespace

TFormReplaceDataType::TFormReplaceDataType(QWidget* parent) : TFormSTD(parent, "FormReplaceDataType") {
  setWindowTitle(QStringLiteral("Search & replace data types"));
  bOK->setText(QStringLiteral("Search and replace data types..."));
  bOK->setFixedWidth(std::max(TVELBaseForm::kButtonWidth, bOK->sizeHint().width()));
  bHelp->hide();
  resize(420, 400);

  gbSearch = new QGroupBox(QStringLiteral("Search for data type: "), Panel1);
  auto* search = new QFormLayout(gbSearch);
  cbSearchDataType = new QComboBox(gbSearch);
  eSearchLength = NewTypeNumberEdit(gbSearch);
  chIgnoreLength = new QCheckBox(QStringLiteral("Ignore length"), gbSearch);
  eSearchPrecision = NewTypeNumberEdit(gbSearch);
  chIgnorePrecision = new QCheckBox(QStringLiteral("Ignore precision"), gbSearch);
  search->addRow(QStringLiteral("Data type:"), cbSearchDataType);
  search->addRow(QStringLiteral("Length:"), eSearchLength);
  search->addRow(QString(), chIgnoreLength);
  search->addRow(QStringLiteral("Precision:"), eSearchPrecision);
  search->addRow(QString(), chIgnorePrecision);
  Panel1Layout->addWidget(gbSearch);

  gbReplace = new QGroupBox(QStringLiteral("Replace by data type: "), Panel1);
  auto* replace = new QFormLayout(gbReplace);
  cbReplaceDataType = new QComboBox(gbReplace);
  eReplaceLength = NewTypeNumberEdit(gbReplace);
  chPreserveLength = new QCheckBox(QStringLiteral("Preserve length"), gbReplace);
  eReplacePrecision = NewTypeNumberEdit(gbReplace);
  chPreservePrecision = new QCheckBox(QStringLiteral("Preserve precision"), gbReplace);
  replace->addRow(QStringLiteral("Data type:"), cbReplaceDataType);
  replace->addRow(QStringLiteral("Length:"), eReplaceLength);
  replace->addRow(QString(), chPreserveLength);
  replace->addRow(QStringLiteral("Precision:"), eReplacePrecision);
  replace->addRow(QString(), chPreservePrecision);
  Panel1Layout->addWidget(gbReplace);

  gbAdditional = new QGroupBox(QStringLiteral("Additional options: "), Panel1);
  auto* additional = new QFormLayout(gbAdditional);
  chReplaceInDomains = new QCheckBox(QStringLiteral("Search and replace data type in domains also"), gbAdditional);
  additional->addRow(chReplaceInDomains);
  Panel1Layout->addWidget(gbAdditional);
  Panel1Layout->addStretch(1);

  for (QComboBox* combo : {cbSearchDataType, cbReplaceDataType})
    connect(combo, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { EnableControls(); }));
  for (QCheckBox* box : {chIgnoreLength, chIgnorePrecision, chPreserveLength, chPreservePrecision})
    connect(box, &QCheckBox::clicked, this, GuardedSlot([this] { EnableControls(); }));
}

void TFormReplaceDataType::InitControls() {
  const TVELDataDictionary& model = DataTypeProject().DataDictionary;
  TStringList names;
  if (const TSLDatatypes* types = model.DataTypes.get()) types->GetListNames(names);
  std::sort(names.begin(), names.end());
  TStringList domains;
  TVELObjectRefs domainObjects;
  model.GetDomains(domainObjects);
  for (TVELNamedObject* domain : domainObjects.Items()) domains.push_back("@" + domain->GetName());
  std::sort(domains.begin(), domains.end());
  names.insert(names.end(), domains.begin(), domains.end());
  for (QComboBox* combo : {cbSearchDataType, cbReplaceDataType}) {
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const std::string& name : names) combo->addItem(ToQString(name));
    combo->setCurrentIndex(names.empty() ? -1 : 0);
  }
  EnableControls();
}

void TFormReplaceDataType::EnableControls() {
  const TVELDataDictionary& model = DataTypeProject().DataDictionary;
  const std::string searchEntry = FromQString(cbSearchDataType->currentText());
  const std::string replaceEntry = FromQString(cbReplaceDataType->currentText());
  const uint32_t searchCaps = EntryCapabilities(model, searchEntry);
  const uint32_t replaceCaps = EntryCapabilities(model, replaceEntry);
  const bool searchDomain = !searchEntry.empty() && searchEntry[0] == '@';
  const bool replaceDomain = !replaceEntry.empty() && replaceEntry[0] == '@';
  EnableTypePair(chIgnoreLength, eSearchLength, searchCaps & tcLength, searchDomain);
  EnableTypePair(chIgnorePrecision, eSearchPrecision, searchCaps & tcPrecision, searchDomain);
  EnableTypePair(chPreserveLength, eReplaceLength, replaceCaps & tcLength, replaceDomain);
  EnableTypePair(chPreservePrecision, eReplacePrecision, replaceCaps & tcPrecision, replaceDomain);
}

TVELDataTypeCriteria TFormReplaceDataType::Criteria() const {
  TVELDataTypeCriteria criteria;
  criteria.SearchType = FromQString(cbSearchDataType->currentText());
  criteria.SearchLength = eSearchLength->value();
  criteria.SearchPrecision = eSearchPrecision->value();
  criteria.IgnoreLength = chIgnoreLength->isEnabled() && chIgnoreLength->isChecked();
  criteria.IgnorePrecision = chIgnorePrecision->isEnabled() && chIgnorePrecision->isChecked();
  criteria.ReplaceType = FromQString(cbReplaceDataType->currentText());
  criteria.ReplaceLength = eReplaceLength->value();
  criteria.ReplacePrecision = eReplacePrecision->value();
  criteria.PreserveLength = chPreserveLength->isChecked();
  criteria.PreservePrecision = chPreservePrecision->isChecked();
  criteria.InDomains = chReplaceInDomains->isChecked();
  return criteria;
}

void ReplaceDataTypeCommand() {
  TVELProject& project = DataTypeProject();
  TVELDataTypeCriteria criteria;
  {
    TFormReplaceDataType form(MainWindowWidget());
    if (RunModal(form) != mrOK) return;
    criteria = form.Criteria();
  }
  TVELNamedObjectsList hits;
  if (FindDataTypeHits(project.DataDictionary, criteria, hits) == 0)
    throw EVELError("No matching data types found.");
  if (ShowDataTypeResults(hits)) ReplaceDataTypesInHits(hits, criteria, project.DataDictionary);
  project.RefreshAllDiagrams();
}
