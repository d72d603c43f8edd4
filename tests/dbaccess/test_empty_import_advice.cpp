// The advice raised when an import left a model empty, decided by the model's
// own target.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dbaccess/zCreateDBConnection.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace {

std::unique_ptr<TVELDataDictionary> ModelOnDriver(const std::string& driverName) {
  auto model = NewModel("full");
  model->DatabaseSettings->drivername = driverName;
  return model;
}

const char* const kTypo =
    "Connection to the database is correct but no database objects were found. This is often caused by a "
    "\"typo\" in one of the connection parameters:";
const char* const kSuggestion =
    "Suggestion, use an empty Owner/Schema name field to see which schemas can be imported with your user "
    "name/password.";

std::string CRLFJoined(const TStringList& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
  return out;
}

TEST(EmptyImportAdviceOfModel, EmptyModelsByDriver) {
  const std::pair<const char*, std::string> cases[] = {
      {"postgresql",
       CRLFJoined({"Connection to the database is correct but no database objects were found. Please try it again "
                   "without an Owner/schema name.",
                   "", "* Owner/Schema name", kSuggestion})},
      {"mssqlserver", CRLFJoined({kTypo, "", "* Owner/Schema name", kSuggestion})},
      {"oracle", CRLFJoined({kTypo, "", "* Case sensitive",
                             "All fields (database name, schema/owner etc) are case sensitive when connecting to an "
                             "Oracle database. Please be sure you use the correct casing.",
                             "", "* Owner/Schema name", kSuggestion})},
      {"mysql", "(no error)"},
      {"PostgreSQL", "(no error)"},
  };
  for (const auto& [driver, expected] : cases) {
    auto model = ModelOnDriver(driver);
    EXPECT_EQ(ErrorOf([&] { ShowEmptyImportAdvice(*model); }), expected) << driver;
  }
}

TEST(EmptyImportAdviceOfModel, ModelWithAnObjectGetsNone) {
  for (const char* driver : {"postgresql", "mssqlserver", "oracle"}) {
    auto model = ModelOnDriver(driver);
    auto entity = std::make_unique<TVELEntity>(model.get());
    entity->Name = "Customer";
    model->Add(std::move(entity));
    EXPECT_EQ(ErrorOf([&] { ShowEmptyImportAdvice(*model); }), "(no error)") << driver;
  }
}

TEST(EmptyImportAdviceOfModel, ModelWithoutTargetGetsNone) {
  TVELDataDictionary model;
  EXPECT_EQ(ErrorOf([&] { ShowEmptyImportAdvice(model); }), "(no error)");
}

}  // namespace
