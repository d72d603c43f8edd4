/*
 * Builds both sides of a database comparison and turns the outcome into text for tests. The
 * constructor does the whole run: it copies the model, imports the live database, prepares both
 * with the same options, puts both into the server's own wording where the engine has one, and
 * compares them. Changed and Changes only read the finished Differences.
 */
#include "zDatabaseComparison.h"

#include "compare/zDDComparer.h"
#include "compare/zIDMatcher.h"
#include "dbaccess/zCreateDBConnection.h"
#include "drivers/zServerTextsFor.h"
#include "generation/zComparisonScripts.h"
#include "model/zPrepareOptions.h"

TComparison::TComparison(const TVELDataDictionary& model, TDBConnection& server, const TVELSettingsList& parameters) {
  Model->Assign(model);
  Database->SetTargetDBMS(model.GetTargetDBMSId());
  TStringList messages;
  // The import runs before server is connected below and reads through parameters, not through
  // server.
  ImportDatabase(*Database, parameters, nullptr, nullptr, nullptr, &messages);
  // As the compare run sets them: what the target lacks (sequences on
  // SQLite, schemas, domains) is left out on both sides, not compared.
  TVELSettingsList options;
  AddUnsupportedFeatureOptions(options, *Model->DatabaseSettings);
  // Both sides take the same options, since an option applied to one alone would show up as a
  // difference.
  Model->PrepareForGeneration(&options, model.RelationshipSettings());
  Database->PrepareForGeneration(&options, model.RelationshipSettings());
  server.Connect();
  // Where CreateServerTexts gives null, both sides are compared as they were written.
  if (std::unique_ptr<TVELServerTexts> texts = CreateServerTexts(server)) {
    NormaliseServerTexts(*Model, *texts);
    NormaliseServerTexts(*Database, *texts);
    UseServerSequenceStarts(*Database, *texts);
  }
  server.Disconnect();
  MatchDictionaryIDs(*Model, *Database, nullptr);
  Model->SelectAllObjects();
  Database->SelectAllObjects();
  TVELTemplateDDLSource statements;
  CompareDictionaries(Model.get(), Database.get(), Differences, &options, nullptr, "", false, false, true,
                      &statements);
  // As the results window offers them: every change chosen.
  SelectChangedDifferences(Differences);
}

std::vector<TComparison::TChange> TComparison::Changed() const {
  std::vector<TChange> out;
  for (const TVELNamedObject* item : Differences) {
    const auto* d = static_cast<const TVELDifference*>(item);
    if (d->Status == TVELDifferenceStatus::Unchanged) continue;
    // The number in brackets is the status's enum value. An object with an empty LeftName, so
    // without a name in the model, goes by RightName.
    TChange change{d->LeftName.empty() ? d->RightName : d->LeftName,
                   "[" + std::to_string(static_cast<int>(d->Status)) + "] " + d->LeftName + " / " + d->RightName};
    for (const TVELDiffDetailsItem& line : d->Details)
      if (line.Status != TVELDifferenceStatus::Unchanged)
        change.Detail += "\n   < " + line.LeftString + "\n   > " + line.RightString;
    out.push_back(std::move(change));
  }
  return out;
}

std::string TComparison::Changes() const {
  std::string out;
  for (const TChange& change : Changed()) out += change.Detail + "\n";
  return out;
}
