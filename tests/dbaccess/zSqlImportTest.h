#pragma once
// The script import tests' fixture: a script written to a private folder and
// imported into a model of a fixture target, with the run's message lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dbaccess/zCreateDBConnection.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

inline const TStringList kProgressLines = {"Start prepare.", "Preparing the SQL script.", "Building strings table.",
                                           "End prepare.",   "Start parsing.",            "End parsing."};

// The plain connection stands in for the driver "sql", which lives above this
// folder; its script class is the base one that driver uses.
class SqlImport : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterDBDriver("sql", [] { return std::make_unique<TDBConnection>(); });
    dir_ = MakeTestTempDir();
  }
  void TearDown() override {
    UnregisterDBDriver("sql");
    std::filesystem::remove_all(dir_);
  }

  std::string WriteScript(const std::string& bytes, const std::string& name = "dump.sql") {
    const std::string file = dir_ + "/" + name;
    WriteBytes(file, bytes);
    return file;
  }

  // Imports the script bytes into the model (a new one of the target when none is given).
  TVELDataDictionary& Import(const std::string& bytes, const std::string& target = "sqlscript",
                             TVELDataDictionary* into = nullptr) {
    if (into == nullptr) {
      model_ = NewModel(target);
      into = model_.get();
    }
    RunImport(*into, WriteScript(bytes));
    return *into;
  }

  void RunImport(TVELDataDictionary& model, const std::string& fileName) {
    TFixtureTargetsScope scope;
    added_.clear();
    ImportSQLFile(model, &options_, fileName, [this](TVELNamedObject* object) { added_.push_back(object->GetName()); },
                  &messages_);
  }

  // The message lines after the script's progress texts.
  TStringList ParserLines() const {
    TStringList lines = messages_;
    const auto it = std::search(lines.begin(), lines.end(), kProgressLines.begin(), kProgressLines.end());
    if (it != lines.end()) lines.erase(it, it + static_cast<std::ptrdiff_t>(kProgressLines.size()));
    return lines;
  }

  TVELEntity* Entity(const std::string& name) const { return model_->FindEntity(name); }
  TVELAttribute* Column(const std::string& table, const std::string& column) const {
    TVELEntity* entity = Entity(table);
    return entity ? dynamic_cast<TVELAttribute*>(entity->Attributes.FindByName(column)) : nullptr;
  }
  TVELRelationship* Relationship(const std::string& name) const { return model_->FindRelationship(name); }

  std::string dir_;
  std::unique_ptr<TVELDataDictionary> model_;
  TVELSettingsList options_;
  TStringList messages_;
  TStringList added_;
};

inline std::vector<std::pair<std::string, std::string>> PairNames(const TVELRelationship& relationship) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < relationship.PairCount(); ++i) {
    const TVELPair* pair = relationship.GetPair(i);
    const TVELAttribute* key = relationship.GetParentAttribute(pair->KeyID);
    const TVELAttribute* fk = relationship.GetChildAttribute(pair->ForeignKeyID);
    pairs.emplace_back(key ? key->GetName() : "?", fk ? fk->GetName() : "?");
  }
  return pairs;
}

// The model's text after one more round through its own text, on its
// fixture target.
inline std::string ReloadedText(const TVELDataDictionary& model) {
  TFixtureTargetsScope scope;
  TVELDataDictionary copy;
  copy.SetTargetDBMS(model.GetTargetDBMSId());
  copy.LoadFromXML(model.SaveToXML());
  return copy.SaveToXML();
}
