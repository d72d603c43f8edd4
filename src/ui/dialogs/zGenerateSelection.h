#pragma once
// The parts of the generate dialog that live in the project's settings: the
// keys that name objects left out, and the history of directives that the
// report dialog keeps the same way.
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

class TTargetDatabases;
class TVELDatabaseObject;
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
