#pragma once
// Everything a project remembers besides its model and diagrams: project data
// and defaults, name templates, repository state, stored object filters, the
// last options and connection parameters of each database command, the
// attribute hiding rules, the generation directives and a filter text. Each
// group is a settings list written as one container of the PROJECTSETTINGS
// element of every version record, so archived versions keep the settings of
// their time. Passwords stay in memory only: no text written here holds one.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "elements/zSettingsList.h"
#include "utils/zStringUtils.h"

class TVELProjectSettings {
public:
  TVELSettingsList CommonSettings;
  TVELSettingsList NameTemplates;
  TVELSettingsList RepositorySettings;
  TVELSettingsList ImpDB_DBParams;
  TVELSettingsList ImpDB_Options;
  TVELSettingsList GenDB_DBParams;
  TVELSettingsList GenDB_Options;
  TVELSettingsList AltDB_DBParams;
  TVELSettingsList AltDB_Options;
  TVELSettingsList UpdModel_DBParams;
  TVELSettingsList UpdModel_Options;
  TVELSettingsList AltModel_Options;
  TVELSettingsList UpdDB_DBParams;
  TVELSettingsList UpdDB_Options;
  TVELSettingsList CompVer_DBParams;
  TVELSettingsList CompVer_Options;
  TVELSettingsList Merge_Settings;
  TVELSettingsList Rep_Settings;
  TVELSettingsList StoredFilters;
  TStringList GenerationDirectives;
  // Compared without regard to case by their readers.
  TStringList HidingRules;
  std::string FilterText;
  // Fired when COMMONSETTINGS changes.
  std::function<void(TVELProjectSettings* sender)> OnChange;

  TVELProjectSettings();
  TVELProjectSettings(const TVELProjectSettings&) = delete;
  TVELProjectSettings& operator=(const TVELProjectSettings&) = delete;

  // The PROJECTSETTINGS element.
  std::string SaveToText() const;
  // Reads the groups out of a whole version record and merges them in:
  // loaded values win, keys only this object has stay, new keys are appended.
  void LoadFromText(std::string_view text);
  // Every list takes the contents of the source's same list, without events.
  void Assign(const TVELProjectSettings& source);

  // A settings list with the name of its element.
  struct TGroup {
    const char* Element;
    TVELSettingsList TVELProjectSettings::*List;
  };
  // The four settings lists saved first and the fifteen option groups after
  // them, each in its saving order.
  static const std::array<TGroup, 4>& LeadingGroups();
  static const std::array<TGroup, 15>& OptionGroups();

private:
  void DoChange();
};

// The project's defaults for COMMONSETTINGS and NAMETEMPLATES, in their order;
// the project adds them right after creating its settings, before it listens.
void AddDefaultProjectSettings(TVELProjectSettings& settings);
