/*
 * Converts a project's settings to the PROJECTSETTINGS text and back, and supplies their starting
 * values. Two fixed tables pair an element name with a pointer to the matching list member, and
 * saving, loading and assigning all walk these tables, so the three cannot disagree about which
 * lists exist. Loading merges into what the object already holds, which lets defaults set
 * beforehand survive where the text has no value, while assigning replaces the contents. The
 * hiding rules, generation directives and filter text are not settings lists and are handled by
 * hand beside the tables.
 */
#include "project/zProjectSettings.h"

#include "elements/zXMLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zCommaText.h"

namespace {

// The constructor sets these keys to "1" in both update option lists. A project text that holds
// another value for one of them wins, because loading merges over them.
constexpr const char* kOptionDefaults[] = {"DONOTUSESEQUENCESEED", "DONOTUSEINDEXESONPK", "DONOTUSEINDEXESONFK",
                                           "DONOTUSEINDEXESONAK"};

struct TDefault {
  const char* Key;
  const char* Value;
};

// Keys with an empty value are listed too, so that they exist from the start and keep this order
// in the list.
constexpr TDefault kCommonDefaults[] = {
    {"PROJECTFILENAME", ""},       {"MODIFIED", ""},           {"CREATED", ""},
    {"CREATED2", ""},              {"PROJECTNAME", ""},        {"PROJECTDESCRIPTION", ""},
    {"AUTHOR", ""},                {"COPYRIGHT", ""},          {"LASTGENERATEDFILES", ""},
    {"PRINTORIENTATION", "PORTRAIT"}, {"PRINTPAGETYPE", "A4"}, {"DEFTABLEOPTIONS", ""},
    {"DEFINDEXOPTIONS", ""},       {"AUTOCREATEINDEXESONKEYS", "0"}, {"BEGINDATABASESCRIPT", ""},
    {"ENDDATABASESCRIPT", ""},     {"BEGINALTERDATABASESCRIPT", ""}, {"ENDALTERDATABASESCRIPT", ""},
    {"BEGINDROPDATABASESCRIPT", ""}, {"ENDDROPDATABASESCRIPT", ""},
};

// The %...% parts are placeholders and are stored unexpanded here; with a table named ORDERS,
// "PK_%table%" stands for PK_ORDERS.
constexpr TDefault kNameTemplateDefaults[] = {
    {"PKCONNAMETEMPLATE", "PK_%table%"},
    {"FKCONNAMETEMPLATE", "%relname%"},
    {"CCONNAMETEMPLATE", "CC_%table%_%column%"},
    {"NOTNULLCONNAMETEMPLATE", "NN_%table%_%column%"},
    {"DEFAULTCONNAMETEMPLATE", "DEF_%table%_%column%"},
    {"TUCONNAMETEMPLATE", "TUC_%table%_%counter%"},
    {"TCCONNAMETEMPLATE", "TCC_%table%_%counter%"},
    {"RELNAMETEMPLATE", "%parent%_%child%"},
    {"INDEXNAMETEMPLATE", "IDX_%table%_%counter%"},
    {"DEFAULTSCHEMANAME", ""},
    {"PKINDEXNAMETEMPLATE", "IDX_%table%_PK"},
    {"FKINDEXNAMETEMPLATE", "IDX_%table%_%counter%_FK"},
    {"AKINDEXNAMETEMPLATE", "IDX_%table%_%counter%_AK"},
};

}  // namespace

// COMMONSETTINGS must stay first: SaveToText writes entry 0 by itself, puts the hiding rules
// behind it and then loops from entry 1.
const std::array<TVELProjectSettings::TGroup, 4>& TVELProjectSettings::LeadingGroups() {
  static const std::array<TGroup, 4> groups = {{
      {"COMMONSETTINGS", &TVELProjectSettings::CommonSettings},
      {"NAMETEMPLATES", &TVELProjectSettings::NameTemplates},
      {"REPOSITORYSETTINGS", &TVELProjectSettings::RepositorySettings},
      {"STOREDFILTERS", &TVELProjectSettings::StoredFilters},
  }};
  return groups;
}

// A new option list must be entered here, or it is neither saved, loaded nor assigned. The array
// size has to grow with it; a size larger than the number of entries would leave a null name and a
// null member pointer for the loops to follow.
const std::array<TVELProjectSettings::TGroup, 15>& TVELProjectSettings::OptionGroups() {
  static const std::array<TGroup, 15> groups = {{
      {"ImpDB_DBParams", &TVELProjectSettings::ImpDB_DBParams},
      {"ImpDB_Options", &TVELProjectSettings::ImpDB_Options},
      {"GenDB_DBParams", &TVELProjectSettings::GenDB_DBParams},
      {"GenDB_Options", &TVELProjectSettings::GenDB_Options},
      {"AltDB_DBParams", &TVELProjectSettings::AltDB_DBParams},
      {"AltDB_Options", &TVELProjectSettings::AltDB_Options},
      {"UpdModel_DBParams", &TVELProjectSettings::UpdModel_DBParams},
      {"UpdModel_Options", &TVELProjectSettings::UpdModel_Options},
      {"AltModel_Options", &TVELProjectSettings::AltModel_Options},
      {"UpdDB_DBParams", &TVELProjectSettings::UpdDB_DBParams},
      {"UpdDB_Options", &TVELProjectSettings::UpdDB_Options},
      {"CompVer_DBParams", &TVELProjectSettings::CompVer_DBParams},
      {"CompVer_Options", &TVELProjectSettings::CompVer_Options},
      {"Merge_Settings", &TVELProjectSettings::Merge_Settings},
      {"Rep_Settings", &TVELProjectSettings::Rep_Settings},
  }};
  return groups;
}

TVELProjectSettings::TVELProjectSettings() {
  for (TVELSettingsList* options : {&UpdModel_Options, &UpdDB_Options})
    for (const char* key : kOptionDefaults) options->AddOrReplace(key, "1");
  // The handler captures this, so the object must stay where it was built; the deleted copy
  // operations ensure that.
  CommonSettings.OnChange = [this](TVELSettingsList*) { DoChange(); };
}

void TVELProjectSettings::DoChange() {
  // Calling an empty std::function throws, hence the test for a project that has not installed a
  // handler yet.
  if (OnChange) OnChange(this);
}

std::string TVELProjectSettings::SaveToText() const {
  const auto& leading = LeadingGroups();
  std::string text = CommonSettings.SaveToXML(leading[0].Element);
  AppendValueToXML(text, "RULESFORHIDINGATTRIBUTES", MakeCommaText(HidingRules));
  for (std::size_t i = 1; i < leading.size(); ++i) text += (this->*leading[i].List).SaveToXML(leading[i].Element);
  for (const TGroup& group : OptionGroups()) text += (this->*group.List).SaveToXML(group.Element);
  // A password never reaches a file; the key holding it goes with its value.
  text = RemoveElementsFromXML("PASSWORD", text);
  // Appended after the password removal, which therefore works on the lists and the hiding rules
  // but leaves the directives and the filter text as they are.
  AppendValueToXML(text, "CONGENDIRECTIVES", MakeCommaText(GenerationDirectives));
  AppendValueToXML(text, "Filters", FilterText);
  return WrapInXMLTag("PROJECTSETTINGS", text);
}

void TVELProjectSettings::LoadFromText(std::string_view text) {
  // A key named like one of the settings' own elements comes only from a
  // damaged text (a list whose end tag is lost reads the next list as its
  // keys). Written back, it would stand before that element and be read in
  // its place on the next load: it is left out.
  auto ownElement = [](std::string_view key) {
    for (const TGroup& group : LeadingGroups())
      if (SameText(key, group.Element)) return true;
    for (const TGroup& group : OptionGroups())
      if (SameText(key, group.Element)) return true;
    for (std::string_view leaf : {"PROJECTSETTINGS", "RULESFORHIDINGATTRIBUTES", "CONGENDIRECTIVES", "FILTERS"})
      if (SameText(key, leaf)) return true;
    return false;
  };
  auto load = [&](const TGroup& group) {
    // The text is read into a temporary list first, so that unwanted keys can be dropped before
    // the merge touches the project's own values.
    TVELSettingsList loaded;
    loaded.LoadFromXML(ReadRawLeafFromXML(group.Element, text));
    // Runs from the end because a deletion moves the later entries down; counting upwards would
    // skip the entry after a deleted one.
    for (int i = loaded.Count() - 1; i >= 0; --i)
      if (ownElement(loaded.GetName(i))) loaded.Delete(loaded.GetName(i));
    (this->*group.List).Merge(loaded);
  };
  for (const TGroup& group : LeadingGroups()) load(group);
  for (const TGroup& group : OptionGroups()) load(group);
  // Unlike the lists, these three are not merged: what is read replaces the former value.
  HidingRules = ParseCommaText(ReadLeafFromXML("RULESFORHIDINGATTRIBUTES", text));
  GenerationDirectives = ParseCommaText(ReadLeafFromXML("CONGENDIRECTIVES", text));
  FilterText = ReadLeafFromXML("FILTERS", text);
}

void TVELProjectSettings::Assign(const TVELProjectSettings& source) {
  // Assigning an object to itself would make each list read from the list it is overwriting.
  if (&source == this) return;
  // OnChange is not among the things copied, so the target keeps its own listener.
  for (const TGroup& group : LeadingGroups()) (this->*group.List).Assign(source.*group.List);
  for (const TGroup& group : OptionGroups()) (this->*group.List).Assign(source.*group.List);
  HidingRules = source.HidingRules;
  FilterText = source.FilterText;
  GenerationDirectives = source.GenerationDirectives;
}

// Replaces values already present, so running it after a load would put the defaults over the
// loaded settings. The constructor has already wired CommonSettings to DoChange, which does
// nothing as long as OnChange is unset.
void AddDefaultProjectSettings(TVELProjectSettings& settings) {
  for (const TDefault& d : kCommonDefaults) settings.CommonSettings.AddOrReplace(d.Key, d.Value);
  for (const TDefault& d : kNameTemplateDefaults) settings.NameTemplates.AddOrReplace(d.Key, d.Value);
}
