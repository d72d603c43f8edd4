/*
 * Takes one engine through the round trip and turns what comes out into test failures. A model
 * filled from database "a", or from script files, is generated as a create script, the engine runs
 * that script into "b", and the two catalogues are compared. Errors and differences are gathered
 * in one outcome instead of ending the run, so a single run reports as much as it can. Judging is
 * a separate step that holds the outcome against two lists read from disk, keyed by run name and
 * object.
 */
#include "zRoundTripHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>

#include "dbaccess/zCreateDBConnection.h"
#include "model/zDataDictionary.h"
#include "utils/zStringUtils.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

fs::path ExpectedDifferencesFile() { return fs::path(SourceDir()) / "tests/drivers/corpus_round_trip_expected.txt"; }

fs::path OpenFaultsFile() { return fs::path(SourceDir()) / "tests/drivers/corpus_round_trip_open_faults.txt"; }

// A line lacking either separator is skipped silently, a file that can't be opened gives an empty
// map, and of two lines with the same key the later reason wins. The reason is everything after
// the second separator, so it may hold " | " itself.
std::map<std::pair<std::string, std::string>, std::string> ReadExpectedDifferences(const fs::path& file) {
  std::map<std::pair<std::string, std::string>, std::string> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (TrimView(line).empty() || line.starts_with("#")) continue;
    const std::size_t first = line.find(" | ");
    const std::size_t second = first == std::string::npos ? first : line.find(" | ", first + 3);
    if (second == std::string::npos) continue;
    // For "pg/x | table t | why", first is 4 and second is 14, so the object is the 7 characters
    // from position 7, "table t". It is not trimmed, unlike the name and the reason, and must
    // match the difference's object exactly.
    out[{std::string(TrimView(line.substr(0, first))), std::string(line.substr(first + 3, second - first - 3))}] =
        std::string(TrimView(line.substr(second + 3)));
  }
  return out;
}

TRoundTripOutcome RunRoundTrip(TRoundTripEngine& engine, const fs::path& work,
                               const std::vector<fs::path>* scriptFiles) {
  TRoundTripOutcome outcome;
  TShippedTargetsScope scope;
  TVELDataDictionary a;
  a.SetTargetDBMS(engine.Target());
  // Held back until the catalogues are compared, so that these entries follow the catalogue
  // differences in the outcome.
  std::vector<TObjectDifference> importErrors;
  if (scriptFiles != nullptr) {
    TStringList messages;
    for (const fs::path& file : *scriptFiles) {
      try {
        TStringList warnings;
        ImportSQLFile(a, nullptr, file.string(), nullptr, &messages, &warnings);
        outcome.Warnings.insert(outcome.Warnings.end(), warnings.begin(), warnings.end());
      } catch (const std::exception& e) {
        // A file that raises does not stop the ones after it; they go on into the same model.
        outcome.Errors.push_back("script import of " + file.filename().string() + " raised: " + e.what());
      }
    }
    for (const std::string& line : messages)
      if (line.starts_with("Error")) importErrors.push_back({"script import " + line, ""});
  } else {
    engine.Import("a", a, outcome.Errors);
    outcome.Warnings = engine.ImportWarnings();
  }
  a.SelectAllObjects();
  const std::map<std::string, std::string> before = DescribeObjects(a);
  outcome.ObjectsA = static_cast<int>(before.size());

  const TScripts scripts = GenerateScripts(a, engine.Target());
  outcome.Script = Joined(scripts.Create);
  // Generator errors do not end the run: the script is still written and run, and the lines naming
  // an error come from both the script and its log.
  if (scripts.CreateErrors > 0) {
    for (const TStringList* lines : {&scripts.Create, &scripts.CreateLog})
      for (const std::string& line : *lines)
        if (line.find("Error") != std::string::npos) outcome.Errors.push_back("generator: " + line);
    outcome.Errors.push_back("generator: " + std::to_string(scripts.CreateErrors) + " error(s)");
  }
  const fs::path script = work / "create.sql";
  WriteBytes(script, outcome.Script);
  // After a refusal the comparison still goes ahead, so objects "b" never got show up as
  // differences beside the client's complaint.
  if (const std::string refusal = engine.RunScript(script); !refusal.empty())
    outcome.Errors.push_back("client: " + refusal);

  const TCatalogueDescription catalogueA = engine.Describe("a");
  outcome.CatalogueObjectsA = static_cast<int>(catalogueA.size());
  outcome.Differences = CatalogueDifferences(catalogueA, engine.Describe("b"));
  if (scriptFiles != nullptr) {
    outcome.Differences.insert(outcome.Differences.end(), importErrors.begin(), importErrors.end());
    return outcome;
  }

  TVELDataDictionary b;
  b.SetTargetDBMS(engine.Target());
  engine.Import("b", b, outcome.Errors);
  for (TObjectDifference& d : CompareDescriptions(before, DescribeObjects(b)))
    outcome.Differences.push_back(std::move(d));
  return outcome;
}

std::vector<TObjectDifference> CatalogueDifferences(const TCatalogueDescription& a, const TCatalogueDescription& b) {
  std::vector<TObjectDifference> out = CompareDescriptions(a, b);
  // The prefix keeps a catalogue difference apart from an import difference of the same object, so
  // each needs its own line in the lists.
  for (TObjectDifference& d : out) d.Object = "catalogue " + d.Object;
  return out;
}

std::string FormatOutcome(const std::string& name, const TRoundTripOutcome& outcome,
                          const std::map<std::pair<std::string, std::string>, std::string>& expected,
                          const std::map<std::pair<std::string, std::string>, std::string>& openFaults) {
  std::string text = name + ": " + std::to_string(outcome.CatalogueObjectsA) + " catalogue objects, " +
                     std::to_string(outcome.ObjectsA) + " imported objects, " +
                     std::to_string(outcome.Errors.size()) + " error(s), " +
                     std::to_string(outcome.Differences.size()) + " difference(s)\n";
  for (const std::string& error : outcome.Errors) text += "  error " + error + "\n";
  for (const TObjectDifference& d : outcome.Differences) {
    // An object listed in both files is marked as expected.
    const char* mark = expected.contains({name, d.Object})     ? "  expected "
                       : openFaults.contains({name, d.Object}) ? "  open fault "
                                                                : "  ";
    text += mark + d.Object + ": " + d.Detail + "\n";
  }
  return text;
}

void JudgeOutcome(const std::string& name, const TRoundTripOutcome& outcome, const fs::path& expectedFile,
                  const fs::path& openFaultsFile, const std::string& keptFolder) {
  const auto expected = ReadExpectedDifferences(expectedFile);
  const auto openFaults = ReadExpectedDifferences(openFaultsFile);
  std::cout << FormatOutcome(name, outcome, expected, openFaults);
  for (const std::string& error : outcome.Errors) ADD_FAILURE() << name << ": " << error;
  std::set<std::string> seen;
  for (const TObjectDifference& d : outcome.Differences) {
    // Recorded whether listed or not, since the check for stale entries below needs every object
    // that still differs.
    seen.insert(d.Object);
    if (!expected.contains({name, d.Object}) && !openFaults.contains({name, d.Object}))
      ADD_FAILURE() << name << ": " << d.Object << ": " << d.Detail;
  }
  // Entries of other run names are passed over, so one file can serve many runs.
  for (const auto* listed : {&expected, &openFaults})
    for (const auto& [key, reason] : *listed)
      if (key.first == name && !seen.contains(key.second))
        ADD_FAILURE() << name << ": " << key.second << " is listed but kept now: take its line out";
  std::string file = name;
  // A slash would otherwise make a subfolder: "pg/x" is kept as "pg-x.sql".
  std::replace(file.begin(), file.end(), '/', '-');
  const fs::path kept = fs::current_path() / keptFolder / (file + ".sql");
  fs::create_directories(kept.parent_path());
  WriteBytes(kept, outcome.Script);
  std::cout << "  create script: " << kept.string() << "\n";
}
