#pragma once
// The rules of the comparison option windows without their widgets: which
// option rows the alter and compare windows offer for a target, how the
// alter window rebuilds the directive history, the dated labels of an
// update, the targets each compare mode offers, the versions frame's target
// rule and the schema mapping text.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/dialogs/zGenerateSelection.h"
#include "utils/zDateUtils.h"
#include "utils/zStringUtils.h"

class TTargetDatabases;
class TVELDatabaseSettings;

// The alter window's rows: the generation options but the model check, with
// the database scripts row named for an alter run.
const std::vector<TGenerationOptionRow>& AlterDatabaseOptionRows();
bool IsAlterOptionShown(std::string_view key, const TVELDatabaseSettings& target);

// The compare window's rows; Normalised rows read any stored value as "1"
// or "0" before they show it.
struct TCompareOptionRow {
  const char* Caption;
  const char* Key;
  bool IsText = false;
  bool Normalised = false;
};
const std::vector<TCompareOptionRow>& CompareOptionRows();
// A row shows only when the target has what it ignores; a comparison also
// asks code objects of the target before it offers "Ignore comments in code".
bool IsCompareOptionShown(std::string_view key, const TVELDatabaseSettings& target);

// The alter window keeps the items as they stand, repeats included: the
// typed directive first when not empty, then items 0 to 5.
TStringList AlterDirectiveHistory(std::string_view directive, const TStringList& items);

// The prefix followed by the day as yyyymmdd ("New20240131").
std::string DatedLabel(std::string_view prefix, const TVELDateTime& day);

// 0 updates the model, 1 the database, 2 compares archived versions.
enum TCompareMode : int { cmUpdateModel = 0, cmUpdateDatabase = 1, cmCompareVersions = 2 };

struct TCompareModeTexts {
  std::string Caption;
  std::string FirstPage;
  std::string HelpTopic;
  std::string Information;
};
TCompareModeTexts CompareModeTexts(int mode, bool sqlSource);

// The target names a compare mode offers; an SQL source limits modes 0 and
// 1 to SQL-type targets.
TStringList CompareTargetNames(const TTargetDatabases& catalogue, int mode, bool sqlSource);

// The versions frame's rule on a change of either version: the type list is
// enabled only when both versions are database independent; the "to" target
// is chosen when concrete, else a concrete "from" one; an empty Chosen keeps
// the choice.
struct TVersionsTargetChoice {
  bool TypeEnabled = false;
  std::string Chosen;
};
TVersionsTargetChoice VersionsTargetRule(const TTargetDatabases& catalogue, std::string_view fromId,
                                         std::string_view toId);

// "model=database" lines into pairs (a line without "=" is all model side)
// and back, joined by CR LF.
std::vector<std::pair<std::string, std::string>> SplitSchemaMappings(std::string_view text);
std::string JoinSchemaMappings(const std::vector<std::pair<std::string, std::string>>& rows);

// The OBJECTFILTERING values by radio button: 0 all, 1 picked, 2 by schema.
const char* ObjectFilteringText(int choice);
