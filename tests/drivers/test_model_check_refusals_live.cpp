// What the model check lets pass on a target, the engine takes: a table and
// a column named by reserved words, a unique constraint beside a one-column
// key where the target's definition allows it, and an auto-numbered key that
// does not say NOT NULL where the engine makes it so. Each model passes the
// check without an Error and its create script runs on the live engine with
// the client stopping at its first error.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"
#include "zRoundTripEngines.h"
#include "zSampleScripts.h"
#include "zTestHelpers.h"

namespace {

namespace fs = std::filesystem;

// The table "order" with the key "group" (the target's 32-bit integer) and
// a column "select". The key, or where the target numbers only keys the
// other column, is auto-numbered and left nullable where the definition lets
// it; a unique constraint stands over the key where the definition lets it.
std::unique_ptr<TVELDataDictionary> ModelOfReservedNames(const std::string& target) {
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS(target);
  const TVELDatabaseSettings& settings = *model->DatabaseSettings;
  std::string integer = "INTEGER";
  TDefRec record;
  for (int i = 0; i < model->DataTypes->Count(); ++i) {
    model->DataTypes->GetDataType(i, record);
    if (record.DefinitionID == 1) integer = record.ListName;
  }
  TVELEntity* table = AddNamedEntity(*model, "order");
  TVELAttribute* key = AddTypedAttribute(*table, "group", integer);
  TVELAttribute* other = AddTypedAttribute(*table, "select", integer);
  table->AddToPrimaryKey(*key);
  key->SetNotNull(true);
  TVELAttribute* numbered = settings.autonumberalwayspk || settings.autonumberalwaysindexed ? key : other;
  numbered->DataType->AutoNumber = true;
  if (numbered == other) other->SetNotNull(settings.autonumberalwaysnotnull);
  if (!settings.pkimplicitunique) {
    TVELConstraint* unique = table->AddConstraint(TVELConstraintKind::Unique, TVELConstraintLevel::TableConstraint);
    unique->SetNameTemplate("uq_order");
    unique->AttributeIDs.AddAttribute(*key);
  }
  return model;
}

void RunsClean(TLiveRoundTripEngine& engine, const fs::path& work) {
  TShippedTargetsScope targets;
  auto model = ModelOfReservedNames(engine.Target());
  std::string errors;
  model->SelectAllObjects();
  model->OnMessage = [&](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject*) {
    if (kind == TVELMessageKind::Error) errors += text + "\n";
  };
  model->ValidateForTarget();
  model->OnMessage = nullptr;
  EXPECT_EQ(errors, "");
  const TScripts scripts = GenerateScripts(*model, engine.Target());
  const std::string script = Joined(scripts.Create);
  ASSERT_EQ(scripts.CreateErrors, 0) << script;
  WriteBytes(work / "create.sql", script);
  EXPECT_EQ(engine.RunScript(work / "create.sql"), "") << script;
}

class ModelCheckPassesOnPostgreSQL : public TPgServerTest {};
class ModelCheckPassesOnMariaDB : public TMyServerTest {};
class ModelCheckPassesOnFirebird : public TFbServerTest {};

}  // namespace

TEST_F(ModelCheckPassesOnPostgreSQL, ReservedNamesAndAUniqueBesideTheKeyRun) {
  const fs::path work = MakeTestTempDir();
  TPgRoundTrip engine(Server, "mc_reserved", work, false);
  RunsClean(engine, work);
  fs::remove_all(work);
}

TEST_F(ModelCheckPassesOnMariaDB, ReservedNamesAndAUniqueBesideTheKeyRun) {
  const fs::path work = MakeTestTempDir();
  TMyRoundTrip engine(Server, "mc_reserved", work, false);
  RunsClean(engine, work);
  fs::remove_all(work);
}

TEST_F(ModelCheckPassesOnFirebird, ReservedNamesAndANullableIdentityRun) {
  const fs::path work = MakeTestTempDir();
  TFbRoundTrip engine(Server, "mc_reserved", work, false);
  RunsClean(engine, work);
  fs::remove_all(work);
}

TEST(ModelCheckPassesOnSQLite, ReservedNamesAndAUniqueBesideTheKeyRun) {
  const fs::path work = MakeTestTempDir();
  TSqliteRoundTrip engine(work);
  RunsClean(engine, work);
  fs::remove_all(work);
}
