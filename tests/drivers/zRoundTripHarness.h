#pragma once
// The live round trip over the real-schema corpus: a model imported from a
// loaded database (A) is written as the engine target's create script, the
// script runs into a second database with the engine's client stopping at
// its first error, and the two databases are compared through the engine's
// own catalogue (zCatalogueDescription.h), object by object; the imports of
// A and B are compared as well, as an extra check of the import. What the
// target cannot keep is listed, with its reason, in the expected-differences
// file beside the test; anything else fails.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "zCatalogueDescription.h"
#include "zObjectDescription.h"

class TVELDataDictionary;

// "<engine>/<schema> | <object> | <reason>" a line; '#' begins a comment.
// Answers (engine/schema, object) -> reason.
std::map<std::pair<std::string, std::string>, std::string> ReadExpectedDifferences(
    const std::filesystem::path& file);

std::filesystem::path ExpectedDifferencesFile();
// Faults of ours still open, in the same format: each line names the fault
// and goes when it is mended. Kept apart so that no fault passes for a
// difference the target cannot help.
std::filesystem::path OpenFaultsFile();

struct TRoundTripOutcome {
  std::vector<std::string> Errors;  // import errors, generator errors, the client's refusal
  // The catalogues' differences first, each object named "catalogue <key>",
  // then the imports' differences.
  std::vector<TObjectDifference> Differences;
  // The Warning lines of the import the model came from: what it says it
  // did not keep.
  std::vector<std::string> Warnings;
  std::string Script;
  int ObjectsA = 0;          // objects of A's import
  int CatalogueObjectsA = 0;  // objects of A's catalogue
};

// The steps after the source is loaded into database A, for one engine.
class TRoundTripEngine {
public:
  virtual ~TRoundTripEngine() = default;
  virtual std::string Target() const = 0;
  // Imports the catalogue of database "a" or "b" into the model.
  virtual void Import(const std::string& which, TVELDataDictionary& model, std::vector<std::string>& errors) = 0;
  // Runs the script into database "b" with the client stopping at its first
  // error; answers the client's complaint, "" when it ran clean.
  virtual std::string RunScript(const std::filesystem::path& script) = 0;
  // Database "a" or "b" as the engine's catalogue describes it.
  virtual TCatalogueDescription Describe(const std::string& which) = 0;
  // The Warning lines of the last import of "a".
  virtual std::vector<std::string> ImportWarnings() const { return {}; }
};

// The catalogue differences as the harness names them.
std::vector<TObjectDifference> CatalogueDifferences(const TCatalogueDescription& a, const TCatalogueDescription& b);

// Import A, generate, run into B, compare the catalogues, import B and
// compare the imports. Given the files the client loaded into A, the model
// comes from our script import of them instead of A's catalogue, as a user
// who imports the shipped script gets it; what that import calls an Error
// is a difference named "script import <message>", and the catalogues are
// the only judge (a script's model and a catalogue's differ in what the
// server fills in, such as the names of unnamed constraints).
TRoundTripOutcome RunRoundTrip(TRoundTripEngine& engine, const std::filesystem::path& work,
                               const std::vector<std::filesystem::path>* scriptFiles = nullptr);

// The outcome as the harness prints it, with the listed differences marked.
std::string FormatOutcome(const std::string& name, const TRoundTripOutcome& outcome,
                          const std::map<std::pair<std::string, std::string>, std::string>& expected,
                          const std::map<std::pair<std::string, std::string>, std::string>& openFaults);

// Prints the outcome and fails (through GoogleTest) on each error, on each
// difference neither file lists for the name, and on each listed entry of
// the name that no longer shows. The create script stays under keptFolder
// (below the working folder) for a person to read beside the output.
void JudgeOutcome(const std::string& name, const TRoundTripOutcome& outcome, const std::filesystem::path& expectedFile,
                  const std::filesystem::path& openFaultsFile, const std::string& keptFolder = "roundtrip");
