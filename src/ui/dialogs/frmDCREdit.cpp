#include "ui/dialogs/frmDCREdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>

#include "targets/zDefinitionFiles.h"
#include "ui/controls/zPropertiesEditor.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

namespace {

constexpr const char* kNoRuleText = "No conversion rule selected.";

// A drop-down's choices: the list names sorted without regard to case.
std::string SortedListNames(const TSLDatatypes& types) {
  TStringList names = types.NameIndex();
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  return JoinStrings(names, ",");
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

}  // namespace

TFormDCREdit::TFormDCREdit(QWidget* parent, std::string sourceId, std::string destinationId, std::string sourceName,
                           std::string destinationName)
    : TFormSTD(parent, "FormDCREdit"),
      sourceId_(std::move(sourceId)),
      destinationId_(std::move(destinationId)),
      sourceName_(std::move(sourceName)),
      destinationName_(std::move(destinationName)) {
  setWindowTitle(QStringLiteral("Edit data type conversion rules"));
  bHelp->hide();
  resize(566, 558);

  auto* top = new QWidget(Panel1);
  auto* topLayout = new QGridLayout(top);
  lInfo = NamedLabel(top, "lInfo",
                     QStringLiteral("Data type conversion rules are rules that are being used when converting from "
                                    "one database to another database. You can define source and destination data "
                                    "types and the length criteria for the source data type."));
  lInfo->setWordWrap(true);
  topLayout->addWidget(lInfo, 0, 0, 1, 2);
  topLayout->addWidget(NamedLabel(top, "lSource", QStringLiteral("Source database type:")), 1, 0);
  lSourceName = NamedLabel(top, "lSourceName", QString());
  topLayout->addWidget(lSourceName, 1, 1);
  topLayout->addWidget(NamedLabel(top, "lDestination", QStringLiteral("Destination database type:")), 2, 0);
  lDestinationName = NamedLabel(top, "lDestinationName", QString());
  topLayout->addWidget(lDestinationName, 2, 1);
  topLayout->setColumnStretch(1, 1);
  Panel1Layout->addWidget(top);

  Grid = new TDCRGrid(Panel1);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->Rows = &rows_;
  Grid->SetButtons(4 | 16);
  Grid->SetAddHint("Add rule");
  Grid->SetDeleteHint("Delete rule");
  Grid->UpdatePopupMenu();
  Grid->OnButtonClick = [this](QObject* sender) {
    if (sender == Grid->AddButton.data())
      AddRule();
    else if (sender == Grid->DeleteButton.data())
      DeleteRule();
  };
  Grid->OnFocusChanged = [this](TVELGridBase*, TVELGridNode*, int) { FocusChanged(); };
  Panel1Layout->addWidget(Grid, 1);

  auto* bottom = new QWidget(Panel1);
  bottom->setFixedHeight(188);
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 4, 0, 0);
  lPropertiesHeading = NamedLabel(bottom, "lPropertiesHeading", QStringLiteral("Data type conversion rule properties"));
  bottomLayout->addWidget(lPropertiesHeading);
  Properties = new TPropertiesEditor(bottom);
  Properties->setObjectName(QStringLiteral("Properties"));
  Properties->EmptyText = kNoRuleText;
  bottomLayout->addWidget(Properties, 1);
  Panel1Layout->addWidget(bottom);
}

TFormDCREdit::~TFormDCREdit() {
  // The grid and the panel point into the rules: they let go first.
  Properties->SetObject(nullptr);
  Grid->Rows = nullptr;
}

std::filesystem::path TFormDCREdit::RuleFile() const {
  std::filesystem::path path = DefinitionFilePath(destinationId_, kDataTypeRulesExt);
  if (path.empty()) throw EVELError(Fmt("\"%s\" is no target id.", destinationId_));
  return path;
}

void TFormDCREdit::InitControls() {
  sourceTypes_.LoadForTarget(sourceId_);
  destinationTypes_.LoadForTarget(destinationId_);
  lSourceName->setText(ToQString(sourceName_));
  lDestinationName->setText(ToQString(destinationName_));

  const std::vector<std::string> captions = DCRRowCaptions(sourceName_, destinationName_);
  Grid->Clear();
  Grid->ColumnProperties.clear();
  Grid->AddColumn(captions[0], "Source", 200, gekText);
  Grid->AddColumn(captions[3], "Destination", 200, gekText);
  std::fill(Grid->ColumnEditable.begin(), Grid->ColumnEditable.end(), 0);
  Properties->Items.clear();
  const char* properties[] = {"SourceDataType",      "SourceLengthRangeFrom",       "SourceLengthRangeTo",
                              "DestinationDataType", "DestinationLengthConversion", "DestinationPrecisionConversion"};
  for (int row = 0; row < 6; ++row) {
    const bool typeRow = row == 0 || row == 3;
    Properties->AddProperty(1, row + 1, 0, captions[static_cast<std::size_t>(row)], properties[row],
                            typeRow ? petDropDownList : petEdit,
                            row == 0 ? SortedListNames(sourceTypes_) : row == 3 ? SortedListNames(destinationTypes_) : "");
  }

  TDCRFileRules file;
  ReadDCRFile(RuleFile(), sourceId_, file);
  rules_.clear();
  for (TDCRLine& rule : file.Edited) {
    rule.SourceDataTypes = &sourceTypes_;
    rule.DestinationDBID = destinationId_;
    rules_.push_back(std::make_unique<TDCRRuleObject>(std::move(rule)));
  }
  kept_ = std::move(file.Kept);
  SortRules();
  ShowRules(rules_.empty() ? nullptr : rules_.front().get());
}

void TFormDCREdit::SortRules() {
  std::stable_sort(rules_.begin(), rules_.end(), [](const auto& a, const auto& b) {
    return TDCRLine::Compare(a->Rule, b->Rule) < 0;
  });
}

void TFormDCREdit::CommitPendingProperties() {
  TVELNamedObject* rule = Properties->GetObject();
  if (rule == nullptr) return;
  // Texts first, then the writes: writing one lays the panel out again and
  // would load the others' controls from the rule.
  std::vector<std::pair<std::string, std::string>> pending;
  for (std::size_t i = 0; i < Properties->Items.size(); ++i) {
    const std::optional<std::string> text = Properties->ControlText(static_cast<int>(i));
    const std::string& name = Properties->Items[i]->PropertyName;
    if (text && *text != rule->GetPropertyValue(name)) pending.emplace_back(name, *text);
  }
  for (const auto& [name, text] : pending) rule->SetPropertyValue(name, text);
  if (!pending.empty()) Properties->Relayout();
}

void TFormDCREdit::ShowRules(const TDCRRuleObject* focus) {
  CommitPendingProperties();
  rows_.Clear();
  for (const auto& rule : rules_) rows_.Add(rule.get());
  Properties->SetObject(nullptr);
  Grid->Refresh();
  if (focus != nullptr) Grid->SelectObject(const_cast<TDCRRuleObject*>(focus));
  FocusChanged();
}

void TFormDCREdit::FocusChanged() {
  TVELNamedObject* focused = Grid->GetFocusedObject();
  if (focused != Properties->GetObject()) {
    CommitPendingProperties();
    Properties->SetObject(focused);
    Properties->Relayout();
  }
  Properties->setVisible(focused != nullptr);
  lPropertiesHeading->setText(focused != nullptr ? QStringLiteral("Data type conversion rule properties")
                                                 : QString::fromUtf8(kNoRuleText));
}

void TFormDCREdit::AddRule() {
  TDCRLine rule;
  rule.SourceDataTypes = &sourceTypes_;
  rule.SourceDBID = sourceId_;
  rule.DestinationDBID = destinationId_;
  if (sourceTypes_.Count() > 0) rule.SourceDataType = sourceTypes_.NameIndex().front();
  rules_.push_back(std::make_unique<TDCRRuleObject>(std::move(rule)));
  ShowRules(rules_.back().get());
}

void TFormDCREdit::DeleteRule() {
  const TVELNamedObject* focused = Grid->GetFocusedObject();
  const auto it = std::find_if(rules_.begin(), rules_.end(), [&](const auto& r) { return r.get() == focused; });
  if (it == rules_.end()) return;
  const std::size_t position = static_cast<std::size_t>(it - rules_.begin());
  // The rule goes, and with it whatever was typed for it.
  Properties->SetObject(nullptr);
  rows_.Clear();
  Grid->Refresh();
  rules_.erase(it);
  ShowRules(position < rules_.size() ? rules_[position].get() : nullptr);
}

void TFormDCREdit::ApplyChanges() {
  // Offscreen windows get no focus-out: pending edits are taken here. The
  // grid's columns are read-only, so its edit cannot be refused.
  Grid->EndEditing();
  CommitPendingProperties();
  TDCRRuleObject* focused = dynamic_cast<TDCRRuleObject*>(Grid->GetFocusedObject());
  SortRules();
  ShowRules(focused);
  std::vector<const TDCRLine*> lines;
  for (const auto& rule : rules_) lines.push_back(&rule->Rule);
  std::string message;
  const int failing = CheckDCRRules(lines, sourceName_, destinationName_, message);
  if (failing >= 0) {
    ShowRules(rules_[static_cast<std::size_t>(failing)].get());
    throw EVELError(message);
  }
  std::vector<TDCRLine> edited;
  for (const auto& rule : rules_) edited.push_back(rule->Rule);
  WriteDCRFile(UserDefinitionFilePath(destinationId_, kDataTypeRulesExt), std::move(edited), kept_);
}
