#include "ui/dialogs/zLoadDatabaseParameters.h"

#include <algorithm>

#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zNumberText.h"

namespace {

// The text between open and the first close after it; empty when either is missing.
std::string_view LoadDbBetween(std::string_view text, std::string_view open, std::string_view close) {
  const std::size_t start = text.find(open);
  if (start == std::string_view::npos) return {};
  const std::size_t from = start + open.size();
  const std::size_t end = text.find(close, from);
  if (end == std::string_view::npos) return {};
  return text.substr(from, end - from);
}

TStringList LoadDbSplit(std::string_view text, std::string_view separator) {
  TStringList parts;
  SplitString(text, parts, separator);
  return parts;
}

bool LoadDbKnownKey(std::string_view key) {
  static constexpr std::string_view kKeys[] = {"DATABASENAME", "SERVERNAME",   "USERNAME",     "PASSWORD",
                                               "HOST",         "SCHEMANAME",   "TNSNAME",      "CONFIGFILE",
                                               "SQLCREATEFILE", "DATABASEFILE", "SQLDROPFILE", "SQLMODIFYFILE",
                                               "DATABASEDIRECTORY", "PORT"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

TParameterControlKind LoadDbKindOf(std::string_view key, bool pickDatabaseNames) {
  using K = TParameterControlKind;
  if (key == "DATABASENAME") return pickDatabaseNames ? K::ButtonEdit : K::Edit;
  if (key == "PASSWORD") return K::Password;
  if (key == "SQLCREATEFILE" || key == "DATABASEFILE" || key == "SQLDROPFILE" || key == "SQLMODIFYFILE")
    return K::FilePicker;
  if (key == "DATABASEDIRECTORY") return K::DirectoryPicker;
  if (key == "PORT") return K::IntegerEdit;
  return K::Edit;
}

}  // namespace

TStringList GroupKinds(std::string_view groupText) { return LoadDbSplit(LoadDbBetween(groupText, "((", ")"), "|"); }

void SplitGroupMembers(std::string_view groupText, std::string_view chosenKind, TStringList& shown,
                       TStringList& hidden) {
  const TStringList kinds = GroupKinds(groupText);
  const TStringList members = LoadDbSplit(LoadDbBetween(groupText, ")(", "))"), "|");
  for (std::size_t i = 0; i < kinds.size() && i < members.size(); ++i)
    for (const std::string& entry : LoadDbSplit(members[i], ";")) {
      if (entry.empty()) continue;
      const std::string key = UpperCase(entry.substr(0, entry.find('=')));
      (SameText(kinds[i], chosenKind) ? shown : hidden).push_back(key);
    }
}

TLoadDatabaseParameters::TLoadDatabaseParameters() : settings_(std::make_unique<TVELDatabaseSettings>()) {}
TLoadDatabaseParameters::~TLoadDatabaseParameters() = default;

bool TLoadDatabaseParameters::SetDbId(std::string_view id) {
  if (id == dbId_) return false;
  dbId_ = std::string(id);
  try {
    Rebuild();
  } catch (...) {
    // A target that cannot load is not chosen: the next choice of it tries again.
    dbId_.clear();
    Controls.clear();
    groups_.Clear();
    throw;
  }
  return true;
}

const TVELSettingsList& TLoadDatabaseParameters::PurposeParameters() const {
  switch (Purpose) {
    case 1: return settings_->ForwardEngineeringParameters;
    case 2: return settings_->ModifyDatabaseParameters;
    default: return settings_->ReverseEngineeringParameters;
  }
}

const std::string& TLoadDatabaseParameters::PurposeFileFilter() const {
  switch (Purpose) {
    case 1: return settings_->fefilefilter;
    case 2: return settings_->modfilefilter;
    default: return settings_->refilefilter;
  }
}

std::string TLoadDatabaseParameters::PurposeInfoText() const {
  const std::string& text = Purpose == 1 ? settings_->feinfotext
                            : Purpose == 2 ? settings_->modinfotext
                                           : settings_->reInfoText;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 6, "#13#10") == 0) {
      out += '\n';
      i += 6;
    } else {
      out += text[i++];
    }
  }
  return out;
}

void TLoadDatabaseParameters::Rebuild() {
  settings_->DBID = dbId_;
  if (!dbId_.empty()) settings_->LoadDefinition();
  Controls.clear();
  groups_.Clear();
  const TStringList& keys = PurposeParameters().Names();
  const bool pickNames = settings_->getdatabasenamessupported;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string key = UpperCase(keys[i]);
    if (key.size() >= 3 && key.compare(0, 3, "GRP") == 0) {
      if (i + 1 >= keys.size()) continue;
      const std::string own = UpperCase(keys[i + 1]);
      const std::string text = PurposeParameters().GetValue(keys[i]);
      TParameterControl control{own, GetParameterCaption(own) + ":", TParameterControlKind::GroupChoice,
                                GroupKinds(text), {}, false};
      Controls.push_back(std::move(control));
      groups_.AddOrReplace(own, text);
      continue;
    }
    if (!LoadDbKnownKey(key)) continue;
    Controls.push_back({key, GetParameterCaption(key) + ":", LoadDbKindOf(key, pickNames), {}, {}, false});
  }
  for (TParameterControl& control : Controls) control.Visible = PurposeParameters().IndexOf(control.Key) >= 0;
  LoadParameters(PurposeParameters());
}

TParameterControl* TLoadDatabaseParameters::FindControl(std::string_view key) {
  for (TParameterControl& control : Controls)
    if (control.Key == key) return &control;
  return nullptr;
}

void TLoadDatabaseParameters::ShowGroupMembers(std::string_view key, std::string_view chosenKind) {
  TStringList shown, hidden;
  SplitGroupMembers(groups_.GetValue(key), chosenKind, shown, hidden);
  for (const std::string& member : hidden)
    if (TParameterControl* control = FindControl(member)) control->Visible = false;
  for (const std::string& member : shown)
    if (TParameterControl* control = FindControl(member)) control->Visible = true;
}

void TLoadDatabaseParameters::ApplyGroupChoices() {
  for (const std::string& key : groups_.Names())
    if (TParameterControl* control = FindControl(key)) ShowGroupMembers(key, control->Text);
}

void TLoadDatabaseParameters::ChooseGroupKind(std::string_view key, std::string_view kind) {
  if (TParameterControl* control = FindControl(key)) control->Text = std::string(kind);
  ShowGroupMembers(key, kind);
}

int TLoadDatabaseParameters::VisibleControlCount() const {
  return static_cast<int>(std::count_if(Controls.begin(), Controls.end(), [](const auto& c) { return c.Visible; }));
}

int TLoadDatabaseParameters::ParameterRowHeight() const { return 24 * VisibleControlCount() + 28; }

void TLoadDatabaseParameters::LoadParameters(const TVELSettingsList& list) {
  for (TParameterControl& control : Controls) {
    const std::string value = list.GetValue(control.Key);
    switch (control.Kind) {
      case TParameterControlKind::IntegerEdit: {
        int32_t number = 0;
        control.Text = std::to_string(TryStrToInt(value, number) ? number : 0);
        break;
      }
      case TParameterControlKind::GroupChoice: {
        const bool listed = std::find(control.Items.begin(), control.Items.end(), value) != control.Items.end();
        control.Text = listed ? value : control.Items.empty() ? std::string() : control.Items.front();
        break;
      }
      default: control.Text = value;
    }
  }
  ApplyGroupChoices();
}

void TLoadDatabaseParameters::SaveParameters(TVELSettingsList& list, bool onlyVisible) const {
  for (const TParameterControl& control : Controls) {
    if (onlyVisible && !control.Visible) continue;
    std::string value = control.Text;
    // A name of blanks is no name: it must stay empty for validation to catch it.
    // The generation and alter runs put a script named without a folder
    // beside the project, so the name stays as typed.
    const bool projectScript = SameText(control.Key, "SQLCREATEFILE") || SameText(control.Key, "SQLDROPFILE") ||
                               SameText(control.Key, "SQLMODIFYFILE");
    if (control.Kind == TParameterControlKind::FilePicker && !projectScript && !TrimBlanksAndBreaks(value).empty())
      value = AddDefaultFolder(std::filesystem::path(value)).string();
    else if (control.Kind == TParameterControlKind::DirectoryPicker)
      value = AddTrailingBackslash(value);
    list.AddOrReplace(control.Key, value);
  }
}

void TLoadDatabaseParameters::ValidateParameters() const {
  if (dbId_.empty()) throw EVELError("Database type is required.");
  TVELSettingsList values;
  SaveParameters(values, true);
  static constexpr std::pair<std::string_view, std::string_view> kRequired[] = {
      {"DATABASENAME", "Database name is required."},
      {"TNSNAME", "TNS name is required."},
      {"SERVERNAME", "Server name is required."},
      {"DATABASEFILE", "Database file is required."},
      {"SQLCREATEFILE", "SQL create file is required."},
      {"SQLDROPFILE", "SQL drop file is required."},
      {"SQLMODIFYFILE", "SQL modify file is required."},
      {"DATABASEDIRECTORY", "Database directory is required."},
      {"PORT", "Port is required."}};
  for (const auto& [key, message] : kRequired)
    if (const std::string* value = values.FindValue(key); value && TrimBlanksAndBreaks(*value).empty())
      throw EVELError(std::string(message));
  if (const std::string* port = values.FindValue("PORT")) {
    int32_t number = 0;
    if (!TryStrToInt(TrimBlanksAndBreaks(*port), number)) throw EVELError("Port must be a number.");
    if (number < 0) throw EVELError("Port may not be less than zero.");
  }
}
