#pragma once
// The live engines of the round-trip harnesses: on each, two databases of
// their own, "a" (loaded by the engine's client) and "b" (made by our
// script), reached by our driver, the engine's client and its catalogue.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zCorpusSources.h"
#include "zFbTestServer.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"
#include "zRoundTripHarness.h"

class TDBConnection;
class TVELSettingsList;

// Imports the live database the parameters name into the model; its Error
// lines and what raised go to errors, each led by "import <which>". The
// statements the import asks the user to run before the create script are
// collected when runBefore is given.
void ImportInto(TVELDataDictionary& model, const TVELSettingsList& parameters, std::vector<std::string>& errors,
                const std::string& which, std::vector<std::string>* runBefore = nullptr,
                std::vector<std::string>* warnings = nullptr);

// The first line psql, the mariadb client, isql or sqlite3 complains with.
std::string FirstComplaint(const std::string& output);

// A round-trip engine that also hands out our driver's connection to its
// databases, for the comparisons that read the server's own texts.
class TLiveRoundTripEngine : public TRoundTripEngine {
public:
  // Not connected; the target's definition id is set.
  virtual std::unique_ptr<TDBConnection> Connection(const std::string& which) const = 0;
  void Import(const std::string& which, TVELDataDictionary& model, std::vector<std::string>& errors) override;
  std::vector<std::string> ImportWarnings() const override { return warningsOfA_; }
  // A judge over many statements runs the whole create script and hears
  // every complaint, one a line: a refused statement then shows as its own
  // objects, not as everything after it.
  void KeepGoingOnErrors() { keepGoing_ = true; }

protected:
  // What the import of A asked to be made first, run before the script.
  std::vector<std::string> runBefore_;
  std::vector<std::string> warningsOfA_;
  bool keepGoing_ = false;
};

class TPgRoundTrip : public TLiveRoundTripEngine {
public:
  // Without a source, no database "a" is made: a run that only writes into "b".
  TPgRoundTrip(const TPgTestServer& server, const std::string& name, const std::filesystem::path& work,
               bool withSource = true);
  std::string Target() const override { return "postgresql9"; }
  const std::string& DatabaseA() const { return a_.value().Name(); }
  std::unique_ptr<TDBConnection> Connection(const std::string& which) const override;
  std::string RunScript(const std::filesystem::path& script) override;
  TCatalogueDescription Describe(const std::string& which) override;
  // An empty "b" again, for a second road from the same "a".
  void RenewB();

private:
  TPgTestServer server_;
  std::string name_;
  std::optional<TPgScratchDatabase> a_;
  std::optional<TPgScratchDatabase> b_;
  std::filesystem::path work_;
};

class TMyRoundTrip : public TLiveRoundTripEngine {
public:
  // Without a source, no database "a" is made: a run that only writes into "b".
  TMyRoundTrip(const TMyTestServer& server, const std::string& name, const std::filesystem::path& work,
               bool withSource = true);
  std::string Target() const override { return "mysql8"; }
  const std::string& DatabaseA() const { return a_.value().Name(); }
  std::unique_ptr<TDBConnection> Connection(const std::string& which) const override;
  std::string RunScript(const std::filesystem::path& script) override;
  TCatalogueDescription Describe(const std::string& which) override;
  // An empty "b" again, for a second road from the same "a".
  void RenewB();

private:
  TMyTestServer server_;
  std::string name_;
  std::optional<TMyScratchDatabase> a_;
  std::optional<TMyScratchDatabase> b_;
  std::filesystem::path work_;
};

class TFbRoundTrip : public TLiveRoundTripEngine {
public:
  // Without a source, no database "a" is made: a run that only writes into "b".
  TFbRoundTrip(const TFbTestServer& server, const std::string& name, const std::filesystem::path& work,
               bool withSource = true);
  std::string Target() const override { return "firebird3"; }
  const std::string& DatabaseA() const { return a_.value().Name(); }
  std::unique_ptr<TDBConnection> Connection(const std::string& which) const override;
  std::string RunScript(const std::filesystem::path& script) override;
  TCatalogueDescription Describe(const std::string& which) override;

private:
  TFbTestServer server_;
  std::optional<TFbScratchDatabase> a_;
  TFbScratchDatabase b_;
  std::filesystem::path work_;
};

class TSqliteRoundTrip : public TLiveRoundTripEngine {
public:
  explicit TSqliteRoundTrip(const std::filesystem::path& work) : work_(work) {}
  std::string Target() const override { return "sqlite3"; }
  std::filesystem::path DatabaseA() const { return work_ / "a.db"; }
  std::unique_ptr<TDBConnection> Connection(const std::string& which) const override;
  std::string RunScript(const std::filesystem::path& script) override;
  TCatalogueDescription Describe(const std::string& which) override;

private:
  std::filesystem::path work_;
};
