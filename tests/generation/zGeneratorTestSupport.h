#pragma once
// A model on the fixture target t1, a generator on a recorded connection for
// the same target, a fixed clock and the raw log, for the generator's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zLogger.h"
#include "zModelTestSupport.h"
#include "zRecordedDriver.h"

struct TRawLogLine {
  TVELMessageKind Kind;
  TVELNamedObject* Object;
  std::string Text;
};

// The recorded connection with its connects and disconnects noted in order.
class TCountingConnection : public TRecordedConnection {
public:
  std::vector<std::string> Events;
  void Connect() override { Events.push_back("connect"); }
  void Disconnect() override { Events.push_back("disconnect"); }
};

// A driver that cannot move columns in place: a table whose columns moved or
// got a column between them is rebuilt, as SQLite's is.
class TRebuildingMovedColumns : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;
  bool MustRecreateTable(TVELEntity& newTable, TVELEntity&) override {
    for (int i = 0; i < newTable.Attributes.Count(); ++i)
      if (newTable.GetAttribute(i)->Moved || newTable.GetAttribute(i)->Shifted) return true;
    return false;
  }
};

class GeneratorTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetClock([] { return TVELDateTime{2026, 3, 9, 14, 7, 33}; });
    TFixtureTargetsScope scope;
    model_ = std::make_unique<TVELDataDictionary>();
    model_->SetTargetDBMS("t1");
    connection_ = std::make_unique<TCountingConnection>();
    connection_->SetDBID("t1");
    gen_ = NewGenerator();
  }
  void TearDown() override { SetClock({}); }

  std::unique_ptr<TDBRestructure> NewGenerator() {
    auto gen = std::make_unique<TDBRestructure>(connection_.get());
    gen->OnLog = [this](TVELLogger*, TVELMessageKind kind, TVELLogSubject* object, const std::string& text) {
      log_.push_back({kind, dynamic_cast<TVELNamedObject*>(object), text});
    };
    return gen;
  }

  TVELDatabaseSettings& Target() { return connection_->Settings; }
  TVELDatabaseSettings& ModelTarget() { return *model_->DatabaseSettings; }

  // ---- model building
  template <class T>
  T* AddTop(const std::string& name) {
    return AddTopObject<T>(*model_, name);
  }
  TVELEntity* AddTable(const std::string& name) { return AddTop<TVELEntity>(name); }
  static TVELAttribute* AddColumn(TVELEntity* table, const std::string& name, bool key = false) {
    TVELAttribute* a = table->AddChild<TVELAttribute>(false);
    a->Name = name;
    a->DataType->SetPropertyValue("DataType", "INTEGER");
    if (key) a->SetPrimaryKey(true);
    return a;
  }
  static TVELIndex* AddIndex(TVELEntity* table, const std::string& name, TVELAttribute* column) {
    auto* index = table->AddChild<TVELIndex>(false);
    index->Name = name;
    index->UseNameTemplate = false;
    index->AddColumn(column, "");
    return index;
  }
  static TVELConstraint* AddCheck(TVELEntity* table, const std::string& name, const std::string& expression) {
    auto* check = table->AddConstraint(TVELConstraintKind::Check, TVELConstraintLevel::TableConstraint);
    check->Name = name;
    check->UseNameTemplate = false;
    check->Value = expression;
    return check;
  }
  TVELRelationship* AddRelationship(TVELEntity* parent, TVELEntity* child, TVELAttribute* key,
                                    TVELAttribute* foreignKey, const std::string& fkName) {
    auto* rel = AddTop<TVELRelationship>("R_" + child->Name);
    rel->RelationshipType = TVELRelationshipType::NonIdentifying;
    rel->ParentObjectID = parent->ID;
    rel->ChildObjectID = child->ID;
    rel->AddPair(key->ID, foreignKey->ID);
    rel->FKConstraint->Name = fkName;
    rel->FKConstraint->UseNameTemplate = false;
    return rel;
  }

  // The model of the main create and drop cases: sequence S1, domain D1,
  // tables CHILD (id 2) and PARENT (id 3), PARENT -> CHILD with key FK_CHILD
  // ON DELETE CASCADE, view V1.
  void BuildSmallModel() {
    child_ = AddTable("CHILD");
    parent_ = AddTable("PARENT");
    parentID_ = AddColumn(parent_, "ID", true);
    AddColumn(child_, "ID", true);
    childParentID_ = AddColumn(child_, "PARENT_ID");
    AddTop<TVELSequence>("S1");
    auto* domain = AddTop<TVELDomain>("D1");
    domain->DataType->SetPropertyValue("DataType", "INTEGER");
    fk_ = AddRelationship(parent_, child_, parentID_, childParentID_, "FK_CHILD");
    fk_->DeleteRule = TVELReferentialAction::Cascade;
    auto* view = AddTop<TVELView>("V1");
    view->Code = "CREATE VIEW V1 AS SELECT 1 AS X;";
  }

  // ---- reading results
  // The statements of a script: the entries that follow an empty entry,
  // where no header, title or comment was written.
  static std::vector<std::string> Statements(const TStringList& script) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < script.size(); ++i)
      if (script[i - 1].empty() && !script[i].empty()) out.push_back(script[i]);
    return out;
  }
  std::vector<std::string> LogTexts() const {
    std::vector<std::string> out;
    for (const TRawLogLine& line : log_) out.push_back(line.Text);
    return out;
  }
  bool Logged(const std::string& text) const {
    for (const TRawLogLine& line : log_)
      if (line.Text == text) return true;
    return false;
  }
  int ErrorLines() const {
    int n = 0;
    for (const TRawLogLine& line : log_)
      if (line.Kind == TVELMessageKind::Error) ++n;
    return n;
  }

  std::unique_ptr<TVELDataDictionary> model_;
  std::unique_ptr<TCountingConnection> connection_;
  std::unique_ptr<TDBRestructure> gen_;
  std::vector<TRawLogLine> log_;
  TVELEntity* child_ = nullptr;
  TVELEntity* parent_ = nullptr;
  TVELAttribute* parentID_ = nullptr;
  TVELAttribute* childParentID_ = nullptr;
  TVELRelationship* fk_ = nullptr;
};
