#pragma once
// The connection frame's parameters without their widgets: which controls a
// target's parameter list asks for, which members of a choice group show,
// and how the values load, save and validate. The frame mirrors this model
// in widgets, so the rules are tested without a window.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/zSettingsList.h"
#include "utils/zStringUtils.h"

class TVELDatabaseSettings;

enum class TParameterControlKind { Edit, ButtonEdit, Password, FilePicker, DirectoryPicker, IntegerEdit, GroupChoice };

struct TParameterControl {
  std::string Key;
  // The key's caption and ":".
  std::string Caption;
  TParameterControlKind Kind = TParameterControlKind::Edit;
  // The kinds of a choice group.
  TStringList Items;
  std::string Text;
  bool Visible = false;
};

// The keys of a group's members, split by whether chosenKind shows them. A
// key listed under two kinds lands in both lists.
void SplitGroupMembers(std::string_view groupText, std::string_view chosenKind, TStringList& shown,
                       TStringList& hidden);

// The kinds of a group text: between "((" and the first ")", split at "|".
TStringList GroupKinds(std::string_view groupText);

class TLoadDatabaseParameters {
public:
  TLoadDatabaseParameters();
  ~TLoadDatabaseParameters();
  TLoadDatabaseParameters(const TLoadDatabaseParameters&) = delete;
  TLoadDatabaseParameters& operator=(const TLoadDatabaseParameters&) = delete;

  // 0 reverse engineering, 1 forward engineering, 2 modify database. Set it
  // before the target: only a change of id rebuilds the controls.
  uint8_t Purpose = 0;
  const std::string& DbId() const { return dbId_; }
  // False when the id is the current one. An empty id keeps the definition
  // held before; an unknown one raises the definition's load error.
  bool SetDbId(std::string_view id);
  TVELDatabaseSettings& Settings() const { return *settings_; }
  // Group's own key = group text, for each choice group of the target.
  const TVELSettingsList& Groups() const { return groups_; }

  const TVELSettingsList& PurposeParameters() const;
  const std::string& PurposeFileFilter() const;
  // The purpose's information text with "#13#10" as line breaks.
  std::string PurposeInfoText() const;

  std::vector<TParameterControl> Controls;
  TParameterControl* FindControl(std::string_view key);

  // Shows the members of the kind the group's choice control holds.
  void ShowGroupMembers(std::string_view key, std::string_view chosenKind);
  void ApplyGroupChoices();
  void ChooseGroupKind(std::string_view key, std::string_view kind);
  int VisibleControlCount() const;
  // The parameter row's height: 24 per visible control and 28.
  int ParameterRowHeight() const;

  void LoadParameters(const TVELSettingsList& list);
  void SaveParameters(TVELSettingsList& list, bool onlyVisible) const;
  // Raises the first message.
  void ValidateParameters() const;

private:
  void Rebuild();
  std::unique_ptr<TVELDatabaseSettings> settings_;
  TVELSettingsList groups_;
  std::string dbId_;
};
