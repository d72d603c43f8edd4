#pragma once
// The parts of the generate dialog that live in the project's settings: the
// keys that name objects left out, and the history of directives that the
// report dialog keeps the same way.
#include <string>
#include <string_view>
#include <vector>

#include "utils/zStringUtils.h"

class TTargetDatabases;
class TVELDatabaseObject;
class TVELDatabaseSettings;
class TVELDataDictionary;
class TVELSettingsList;

// The object's type tag, ":" and its qualified name without delimiters
// ("ENT:Order Lines", "VIEW:sales.Totals").
std::string GenerationObjectKey(const TVELDatabaseObject& object);

// The directive first when it is not empty, then the first six entries of
// the former history that are not yet listed (without regard to case): at
// most seven, the newest first.
TStringList UpdateDirectiveHistory(std::string_view directive, const TStringList& history);

// The target the generate dialog starts on. A model bound to one target
// generates for it, the type box disabled; a database-independent model
// starts on the DBID of the stored parameters, or on "oracle11" when none is
// stored or this catalogue lacks it (a project from another machine).
struct TGenerationTargetChoice {
  std::string Id;
  bool TypeEnabled = false;
  // Whether the stored parameters are loaded into the frame.
  bool LoadParameters = false;
};
TGenerationTargetChoice ChooseGenerationTarget(const TVELDataDictionary& model, const TVELSettingsList& storedParameters,
                                               const TTargetDatabases& catalogue);

// One row of the generation options: a category when Key is empty. Supported
// names the capability of the generation target the row needs; none means
// the row always shows.
struct TGenerationOptionRow {
  const char* Caption;
  const char* Key;
  bool (*Supported)(const TVELDatabaseSettings& target);
  // "Global prefix" holds text; every other row is a flag.
  bool IsText = false;
};
const std::vector<TGenerationOptionRow>& GenerationOptionRows();
// Whether the generation target offers the option; keys outside the table
// always are.
bool IsGenerationOptionSupported(std::string_view key, const TVELDatabaseSettings& target);

// The categories of objects one may leave out, by caption and class name, as
// far as the model's own target has them.
struct TGenerationCategory {
  std::string Caption;
  std::string ClassName;
};
std::vector<TGenerationCategory> GenerationCategories(const TVELDatabaseSettings& modelTarget);

// The selection kept from an earlier generation, when the tree was never
// shown: every object of the model whose key is listed is left out.
void ApplyUnselectedKeys(TVELDataDictionary& model, const TStringList& unselectedKeys);
// Whether any top-level object of the model is still selected.
bool AnyTopLevelObjectSelected(const TVELDataDictionary& model);
