#pragma once
// The judge of the peer suites: each difference of a road (the engine's
// catalogue of A against that of B, an Error of the import, a complaint of
// the client running our create script) is named by a Warning of that
// road's import, listed with an engine's reason in peer_suite_expected.txt,
// listed as a fault of ours still open in peer_suite_open_faults.txt, or it
// fails. Both files take the expected-differences format, the name being
// "<engine>/<file>/<road>" (road: catalogue or script).
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zRoundTripHarness.h"

using TListedDifferences = std::map<std::pair<std::string, std::string>, std::string>;

std::filesystem::path PeerExpectedFile();
std::filesystem::path PeerOpenFaultsFile();

// A Warning names a difference's object when it holds, case-insensitively
// and as whole words, one of the words of the object's kind ("column",
// "index", "check", "trigger" ...) and each of its names: its own and, for
// an object of a table (a column, a key, an index, a trigger, a policy, a
// rule), the table's. A constraint or index the catalogue keys by its text
// is named through its table.
bool WarningNames(const std::string& warning, const std::string& object);

struct TPeerVerdict {
  int Differences = 0, Named = 0, Expected = 0, Open = 0, Unexplained = 0;
  // Each difference neither named nor listed, as a line of the open-faults
  // file would give it.
  std::vector<std::string> UnexplainedLines;
};

// Judges one road's outcome under name: prints each difference with its
// mark, fails (through GoogleTest) on each unexplained one, and adds the
// listed objects that showed to seen.
TPeerVerdict JudgePeerRoad(const std::string& name, const TRoundTripOutcome& outcome,
                           const TListedDifferences& expected, const TListedDifferences& openFaults,
                           std::set<std::pair<std::string, std::string>>& seen);

// Fails on each line listed for a name with the prefix that no road showed.
void FailListedNotShown(const std::string& prefix, const TListedDifferences& listed,
                        const std::set<std::pair<std::string, std::string>>& seen);
