#pragma once
// A script of a dialect through the import into a model of a shipped target,
// and the create script that model gives: the pieces of the script-in,
// script-out tables of cases, and of the round trip script -> model ->
// script -> model that a target no server here runs is judged by.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/zRegisterDrivers.h"
#include "model/zDataDictionary.h"
#include "zObjectDescription.h"
#include "zRoundTripHarness.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

struct TScriptImport {
  std::unique_ptr<TVELDataDictionary> Model;
  TStringList Messages;
  std::string Create;
  std::string Drop;
};

// The files imported in order into one model of the target, and its create
// script.
inline TScriptImport ImportScriptFiles(const std::string& target, const std::vector<std::string>& files) {
  RegisterDBDrivers();
  TScriptImport run;
  run.Model = std::make_unique<TVELDataDictionary>();
  run.Model->SetTargetDBMS(target);
  for (const std::string& file : files) ImportSQLFile(*run.Model, nullptr, file, nullptr, &run.Messages);
  run.Model->SelectAllObjects();
  const TScripts scripts = GenerateScripts(*run.Model, target);
  run.Create = Joined(scripts.Create);
  run.Drop = Joined(scripts.Drop);
  return run;
}

inline TScriptImport ImportScriptText(const std::string& target, const std::string& script) {
  const std::string dir = MakeTestTempDir();
  WriteBytes(dir + "/script.sql", script);
  TScriptImport run = ImportScriptFiles(target, {dir + "/script.sql"});
  std::filesystem::remove_all(dir);
  return run;
}

// One fault of the import or the target: the script, the texts the create
// script must and must not hold, and the texts some log line must hold.
struct TScriptCase {
  std::string Name;
  std::string Script;
  TStringList CreateHolds;
  TStringList LogHolds;
  TStringList CreateLacks;
};

inline void ExpectScriptCase(const std::string& target, const TScriptCase& c) {
  SCOPED_TRACE(c.Name);
  const TScriptImport run = ImportScriptText(target, c.Script);
  std::string log;
  for (const std::string& line : run.Messages) log += line + "\n";
  for (const std::string& text : c.CreateHolds) EXPECT_NE(run.Create.find(text), std::string::npos) << text << "\n" << run.Create;
  for (const std::string& text : c.CreateLacks) EXPECT_EQ(run.Create.find(text), std::string::npos) << text << "\n" << run.Create;
  for (const std::string& text : c.LogHolds) EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
}

// The model's create script imported again into a fresh model of the
// target: the differences between the two models, object by object.
inline std::vector<TObjectDifference> ScriptRoundTripDifferences(const std::string& target, const TScriptImport& first) {
  const TScriptImport second = ImportScriptText(target, first.Create);
  return CompareDescriptions(DescribeObjects(*first.Model), DescribeObjects(*second.Model));
}

// No difference that the expected-differences file does not list under name
// ("<engine>/<schema>"), and no listed one that no longer shows.
inline void ExpectScriptRoundTripKeeps(const std::string& target, const std::string& name, const TScriptImport& first) {
  const auto expected = ReadExpectedDifferences(ExpectedDifferencesFile());
  std::set<std::string> seen;
  for (const TObjectDifference& difference : ScriptRoundTripDifferences(target, first)) {
    seen.insert(difference.Object);
    if (!expected.contains({name, difference.Object}))
      ADD_FAILURE() << name << ": " << difference.Object << ": " << difference.Detail;
  }
  for (const auto& [key, reason] : expected)
    if (key.first == name && !seen.contains(key.second))
      ADD_FAILURE() << name << ": " << key.second << " is listed but kept now: take its line out";
}
