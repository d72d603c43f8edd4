// The type a foreign-key attribute takes from a key attribute that is linked
// to a domain: the domain's type decides, the foreign key never keeps the domain.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "model/zAttribute.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "utils/zAppContext.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// CUSTOMER has one primary key attribute, ID, and ORDERS starts with none, so a relationship
// between them has exactly one foreign-key attribute to create. The relationship settings are
// shared through the application context, so they are reset both before and after each test to
// keep one test from influencing the next.
class KeyDomainTypes : public ::testing::Test {
protected:
  void SetUp() override {
    AppContext().Relationships = TVELRelationshipSettings{};
    Use(NewModel("full"));
  }
  void TearDown() override {
    model_.reset();
    AppContext().Relationships = TVELRelationshipSettings{};
    AppContext().SetDataRootOverride("");
    // The error code overload keeps a failed removal from throwing during teardown. The path is
    // empty unless a test switched to the odd target, and then there is nothing to remove.
    std::error_code ec;
    if (!scratch_.empty()) fs::remove_all(scratch_, ec);
  }

  // Assigning the new model destroys the previous one with its objects, so the entity and key
  // pointers are taken anew here. Domains belong to a model as well and have to be added after
  // this call.
  void Use(std::unique_ptr<TVELDataDictionary> model) {
    model_ = std::move(model);
    parent_ = AddEntity("CUSTOMER");
    child_ = AddEntity("ORDERS");
    key_ = parent_->AddChild<TVELAttribute>(false);
    key_->Name = "ID";
    key_->SetPrimaryKey(true);
  }
  // The fixture target "full" once more, as "odd", with an autonumber type
  // whose foreign-key type is not in the list.
  void UseOddTarget() {
    scratch_ = MakeTestTempDir() + "/";
    const std::string from = FixturesDir() + "/definitions/";
    fs::create_directories(scratch_ + "definitions");
    for (const auto& entry : fs::directory_iterator(from))
      fs::copy_file(entry.path(), scratch_ + "definitions/" + entry.path().filename().string());
    // The definition is the same under a new name; only the type list written below differs from
    // that of "full".
    fs::copy_file(from + "full.def", scratch_ + "definitions/odd.def");
    std::string types = ReadBytes(from + "full.typ");
    const std::string serial = "Autonumber;0;0;0;0;1;INTEGER;";
    // Without this check a changed fixture would make find return npos, and replace would throw
    // instead of giving a readable failure.
    ASSERT_NE(types.find(serial), std::string::npos);
    types.replace(types.find(serial), serial.size(), "Autonumber;0;0;0;0;1;NOPE;");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the target is loaded.
    std::ofstream(scratch_ + "definitions/odd.typ", std::ios::binary) << types;
    // The override has to come before SetTargetDBMS, since "odd" exists only in the scratch
    // directory.
    AppContext().SetDataRootOverride(scratch_);
    auto model = std::make_unique<TVELDataDictionary>();
    model->SetTargetDBMS("odd");
    Use(std::move(model));
  }

  TVELEntity* AddEntity(const std::string& name) { return AddNamedEntity(*model_, name); }
  TVELDomain* AddDomain(const std::string& name, const std::string& type, const std::string& length = "") {
    auto domain = std::make_unique<TVELDomain>(model_.get());
    domain->Name = name;
    domain->ID = model_->NewID();
    domain->DataType->SetDataType(type);
    // Defaults come before the given length, so that a length such as 12 is not overwritten by
    // them. An empty length leaves the default in place.
    domain->DataType->ResetToDefaults();
    if (!length.empty()) domain->DataType->SetLength(length);
    if (domain->DataType->GetTypeGroup() == TTypeGroup::Autonumber) domain->DataType->SetAutoNumber(true);
    return model_->Add(std::move(domain));
  }
  // Returns null unless the child ends up with exactly one attribute, so the callers' null check
  // catches both a missing foreign key and a surplus one.
  TVELAttribute* ForeignKey() {
    rel_ = AddRelationshipBetween(*model_, parent_, child_, TVELRelationshipType::NonIdentifying);
    rel_->CreateMissingFKAttributes();
    return child_->Attributes.Count() == 1 ? static_cast<TVELAttribute*>(child_->Attributes.GetObject(0)) : nullptr;
  }

  std::string scratch_;
  std::unique_ptr<TVELDataDictionary> model_;
  TVELEntity* parent_ = nullptr;
  TVELEntity* child_ = nullptr;
  TVELAttribute* key_ = nullptr;
  TVELRelationship* rel_ = nullptr;
};

}  // namespace

TEST_F(KeyDomainTypes, AutonumberDomainGivesTheNamedForeignKeyType) {
  key_->SetDomainID(AddDomain("Serial", "SERIAL")->ID);
  ASSERT_EQ(key_->DataType->DataType, "SERIAL");
  TVELAttribute* fk = ForeignKey();
  ASSERT_NE(fk, nullptr);
  // -1 stands for no domain.
  EXPECT_EQ(fk->DomainID, -1);
  EXPECT_EQ(fk->DataType->DataType, "INTEGER");
  EXPECT_FALSE(fk->DataType->AutoNumber);
  EXPECT_EQ(fk->GetScriptDataType(), "INTEGER");
  EXPECT_EQ(fk->GetPropertyValue("DataType"), "INTEGER");

  // The domain decides even when the key's own copy of the type disagrees,
  // as it can in a file or after the domain was edited.
  key_->DataType->SetDataType("VARCHAR");
  // Three types are in play, so the result shows its source: DATE would mean nothing was copied,
  // VARCHAR that the key's own type was used, and INTEGER that the domain's SERIAL was followed to
  // its foreign-key type.
  TVELAttribute* other = child_->AddChild<TVELAttribute>(true);
  other->DataType->SetDataType("DATE");
  EXPECT_TRUE(rel_->CopyKeyDataType(key_, other));
  EXPECT_EQ(other->DataType->DataType, "INTEGER");
}

TEST_F(KeyDomainTypes, PlainDomainGivesTheKeyTypeWithoutTheDomain) {
  TVELDomain* code = AddDomain("Code", "VARCHAR", "12");
  key_->SetDomainID(code->ID);
  TVELAttribute* fk = ForeignKey();
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->DomainID, -1);
  // The length comes along with the type, although the domain that set it does not.
  EXPECT_EQ(fk->GetScriptDataType(), "VARCHAR(12)");

  // Only losing the domain changes the script type as well.
  fk->SetDomainID(code->ID);
  EXPECT_EQ(fk->GetScriptDataType(), "\"Code\"");
  // The type is VARCHAR(12) before and after, but the script text goes from "Code" to VARCHAR(12),
  // so the call reports a change. The second call finds nothing left to alter and returns false.
  EXPECT_TRUE(rel_->CopyKeyDataType(key_, fk));
  EXPECT_EQ(fk->DomainID, -1);
  EXPECT_FALSE(rel_->CopyKeyDataType(key_, fk));
}

TEST_F(KeyDomainTypes, AutonumberDomainWithoutAKnownForeignKeyTypeIsCopiedWhole) {
  // Must come first, because it replaces the model and with it key_.
  UseOddTarget();
  key_->SetDomainID(AddDomain("Serial", "SERIAL")->ID);
  TVELAttribute* fk = ForeignKey();
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->DomainID, -1);
  // NOPE names no type in the list, so the key's type is taken over as it is, autonumber flag
  // included, where the first test gets a plain INTEGER.
  EXPECT_EQ(fk->DataType->DataType, "SERIAL");
  EXPECT_TRUE(fk->DataType->AutoNumber);
}
