#include "ui/dialogs/zComparisonDialogRules.h"

#include <cstdio>
#include <cstring>

#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "utils/zCaseFold.h"

const std::vector<TGenerationOptionRow>& AlterDatabaseOptionRows() {
  static const std::vector<TGenerationOptionRow> rows = [] {
    std::vector<TGenerationOptionRow> result;
    for (TGenerationOptionRow row : GenerationOptionRows()) {
      if (std::strcmp(row.Key, "CHECKMODEL") == 0) continue;
      if (std::strcmp(row.Key, "DONOTUSEDATABASESCRIPTS") == 0) row.Caption = "Ignore begin/end alter database scripts";
      result.push_back(row);
    }
    return result;
  }();
  return rows;
}

bool IsAlterOptionShown(std::string_view key, const TVELDatabaseSettings& target) {
  if (SameText(key, "DONOTUSESCHEMANAMES")) return target.enableschemas;
  return IsGenerationOptionSupported(key, target);
}

const std::vector<TCompareOptionRow>& CompareOptionRows() {
  static const std::vector<TCompareOptionRow> rows = {
      {"General options", ""},
      {"Ignore case", "DONOTUSECASE"},
      {"Ignore object descriptions", "DONOTUSECOMMENTS"},
      {"Ignore schema/owner names", "DONOTUSESCHEMANAMES", false, true},
      {"Ignored table elements", ""},
      {"Ignore defaults", "DONOTUSEDEFAULTS"},
      {"Ignore table options", "DONOTUSETABLEOPTIONS"},
      {"Ignore collation settings", "DONOTUSECOLLATIONS"},
      {"Ignore character sets", "DONOTUSECHARSETS"},
      {"Ignore triggers", "DONOTUSETRIGGERS"},
      {"Ignore check constraints", "DONOTUSECHECKCONSTRAINTS"},
      {"Ignore primary keys", "DONOTUSEPRIMARYKEYS"},
      {"Ignore foreign keys", "DONOTUSEFOREIGNKEYS"},
      {"Ignore unique constraints (alternate keys)", "DONOTUSEALTERNATEKEYS"},
      {"Ignore primary key indexes", "DONOTUSEINDEXESONPK"},
      {"Ignore foreign key indexes", "DONOTUSEINDEXESONFK"},
      {"Ignore alternate key indexes", "DONOTUSEINDEXESONAK"},
      {"Ignore normal indexes", "DONOTUSEOTHERINDEXES"},
      {"Ignore primary key constraint names", "DONOTUSEPKCONNAMES"},
      {"Ignore foreign key constraint names", "DONOTUSEFKCONNAMES"},
      {"Ignore unique constraint names", "DONOTUSEUNIQUECONNAMES"},
      {"Ignore check constraint names", "DONOTUSECHECKCONNAMES"},
      {"Ignore default constraint names", "DONOTUSEDEFAULTCONNAMES"},
      {"Ignore not null constraint names", "DONOTUSENOTNULLCONNAMES"},
      {"Ignore constraint options", "DONOTUSECONSTRAINTOPTIONS"},
      {"Ignored elements for script based objects (view, procedures etc)", ""},
      {"Ignore comments in code", "DONOTUSECOMMENTSINCODE"},
      {"Ignore empty lines in code", "DONOTUSEEMPTYLINES"},
      {"Auto-format view code", "FORMATCODEFORVIEWS"},
      {"Other options", ""},
      {"Global prefix", "GLOBALPREFIX", true},
      {"Convert domains to normal data types", "CONVERTDOMAINS", false, true},
      {"Use explicit nullability", "USEEXPLICITNULLABILITY"},
      {"Ignore seed of sequence", "DONOTUSESEQUENCESEED"},
  };
  return rows;
}

bool IsCompareOptionShown(std::string_view key, const TVELDatabaseSettings& target) {
  if (SameText(key, "DONOTUSESEQUENCESEED")) return target.enablesequences;
  if (SameText(key, "FORMATCODEFORVIEWS")) return target.enableviews;
  if (SameText(key, "DONOTUSECOMMENTSINCODE"))
    return target.enableviews || target.enabletriggers || target.enableprocedures;
  return IsAlterOptionShown(key, target);
}

TStringList AlterDirectiveHistory(std::string_view directive, const TStringList& items) {
  TStringList result;
  if (!directive.empty()) result.emplace_back(directive);
  for (std::size_t i = 0; i < items.size() && i < 6; ++i) result.push_back(items[i]);
  return result;
}

std::string DatedLabel(std::string_view prefix, const TVELDateTime& day) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", day.Year, day.Month, day.Day);
  return std::string(prefix) + digits;
}

TCompareModeTexts CompareModeTexts(int mode, bool sqlSource) {
  static const char* const kModelToDatabase =
      "The compare model to database tool will compare your current data model to the selected database. In this "
      "dialog you can define the database to compare to and the compare options. After clicking Compare, the "
      "comparison results dialog will be shown.";
  static const char* const kModelToModel =
      "The compare model to model tool will compare two versions of your data model. In this dialog you can select "
      "the versions to compare and define the compare options. After clicking Compare, the comparison results "
      "dialog will be shown.";
  const std::string suffix = sqlSource ? " (Load from SQL file)" : "";
  switch (mode) {
    case cmUpdateModel:
      return {"Compare to database and update model" + suffix, "Database to load", "UpdatingModel", kModelToDatabase};
    case cmUpdateDatabase:
      return {"Compare to database and update database" + suffix, "Database to load", "UpdatingDatabase",
              kModelToDatabase};
    default:
      return {"Compare archived models and update database", "Models to compare", "updatingdatabase3",
              kModelToModel};
  }
}

TStringList CompareTargetNames(const TTargetDatabases& catalogue, int mode, bool sqlSource) {
  TStringList names;
  if (mode == cmUpdateModel)
    catalogue.GetUpdateModelTargetNames(names, sqlSource);
  else if (mode == cmUpdateDatabase)
    catalogue.GetUpdateDatabaseTargetNames(names, sqlSource);
  else
    catalogue.GetSelectableTargetNames(names);
  return names;
}

TVersionsTargetChoice VersionsTargetRule(const TTargetDatabases& catalogue, std::string_view fromId,
                                         std::string_view toId) {
  const TTargetDatabaseEntry from = catalogue.GetTargetById(fromId);
  const TTargetDatabaseEntry to = catalogue.GetTargetById(toId);
  const bool fromIndependent = from.TargetType == TTargetType::DatabaseIndependent;
  const bool toIndependent = to.TargetType == TTargetType::DatabaseIndependent;
  TVersionsTargetChoice choice;
  choice.TypeEnabled = fromIndependent && toIndependent;
  if (!toIndependent)
    choice.Chosen = to.Id;
  else if (!fromIndependent)
    choice.Chosen = from.Id;
  return choice;
}

std::vector<std::pair<std::string, std::string>> SplitSchemaMappings(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const std::string& line : SplitLines(text)) {
    if (line.empty()) continue;
    const std::size_t at = line.find('=');
    if (at == std::string::npos)
      rows.emplace_back(line, std::string());
    else
      rows.emplace_back(line.substr(0, at), line.substr(at + 1));
  }
  return rows;
}

std::string JoinSchemaMappings(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += rows[i].first + "=" + rows[i].second;
  }
  return text;
}

const char* ObjectFilteringText(int choice) {
  switch (choice) {
    case 1:
      return "Select individual objects";
    case 2:
      return "Select schemas";
    default:
      return "Compare all objects";
  }
}
