#pragma once
// The MS Access driver (driver names "msaccess97", "msaccess2000",
// "msaccess2003", "msaccess2007"). Access files are read through libmdb and
// never written: the catalogue is read once when the connection opens, plain
// SELECT statements read rows, and every other statement is refused.
// Models still become Access scripts, which the Access tools run.
//
// The connection strings of the providers the Windows tools open are built
// exactly as those tools expect them; they hold the password, so nothing
// here logs or shows them.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "drivers/msaccess/zMSAccessSchema.h"
#include "generation/zDBRestructure.h"

class TMSAccessConnection;

// What every statement but a SELECT, and every change to a file, raises.
extern const char* const kAccessReadOnlyText;

// The string a failed first attempt is retried with: the user, the password
// and the extended properties cut out and the password given as the
// database password. Empty when the failed string lacks ";User ID=" or
// ";Extended Properties=""": then the first failure stands.
std::string AccessRetryConnectionString(std::string_view failedString, std::string_view password);

// Type name of a provider's column type code, column flags and maximum
// character length; "UNKNOWN [<code>]" for a code it does not know.
std::string AccessTypeName(int typeCode, int columnFlags, int maxLength);
// A rule text "CASCADE" in any case gives Cascade, anything else None.
TVELReferentialAction AccessReferentialAction(std::string_view ruleText);

// A SELECT runs on the file; anything else is refused before it reaches it.
class TMSAccessDataSet : public TDBDataSet {
public:
  explicit TMSAccessDataSet(TMSAccessConnection& connection) : connection_(connection) {}

protected:
  void DoOpen() override { Run(); }
  void DoExecute() override { Run(); }

private:
  void Run();
  TMSAccessConnection& connection_;
};

class TMSAccessQuery : public TDBParamsQuery {
public:
  explicit TMSAccessQuery(TMSAccessConnection* connection);

  void CreateDataSet() override;
  // The escaped name in the target's DDL delimiters, else the escaped name
  // without them.
  TDBParam* FindParam(std::string_view columnName) override;

private:
  TMSAccessConnection* access_;
};

// Every changed table is rebuilt, and all foreign keys go before and come
// back after an alteration. Jet SQL has no rename: in script mode the rename
// that ends a rebuild is a second copy under the final name. What Jet SQL
// cannot say (column descriptions, validation rules) stays out of a script
// with a warning. Live, nothing is written: every step is refused.
class TMSAccessRestructure : public TDBRestructure {
public:
  explicit TMSAccessRestructure(TMSAccessConnection* connection);

  void CollectForeignKeysToDrop(TVELObjectRefs& list, const TVELDifferences* differences) override;
  void CollectForeignKeysToAdd(TVELObjectRefs& list, const TVELDifferences* differences) override;
  bool CreateTable(TVELEntity& table) override;
  bool AddCheckConstraint(TVELConstraint& constraint) override;
  bool DropCheckConstraint(TVELConstraint& constraint) override;
  bool RenameTable(TVELEntity& table) override;
  bool CreateDatabase() override;
  bool MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) override;
  bool RecreateTable(TVELEntity& newTable, TVELEntity& oldTable) override;

private:
  // A warning, in script mode, for a table whose columns have descriptions.
  void WarnColumnDescriptions(TVELEntity& table);
  bool ValidationRuleStep(TVELConstraint& constraint);
  TMSAccessConnection* access_;
};

class TMSAccessConnection : public TDBConnection {
public:

  // The main string and the one the first connection attempt uses.
  virtual std::string GetConnectionString();
  virtual std::string GetAlternateConnectionString();
  std::string EngineTypeSuffix;

  std::string GetConnectionDescription() override { return Parameters.GetValue("DatabaseFile"); }
  std::unique_ptr<TDBQuery> CreateQuery() override;
  std::unique_ptr<TDBDataSet> OpenTableData(std::string_view tableName) override;
  // Reads the catalogue of "DatabaseFile" once; a file libmdb cannot open
  // or catalogue raises "Cannot open MS Access database "<file>".".
  void Connect() override;
  void Disconnect() override;
  bool IsConnected() override { return schema_ != nullptr; }
  // Files are never written: there is no transaction to keep.
  void StartTransaction() override {}
  void Commit() override {}
  void Rollback() override {}
  void GetTableNames(TStringList& list, bool withoutSchema) override;

  // ---- catalogue (zMSAccessCatalogue.cpp)
  void RevEngTables(TVELDataDictionary* model) override;
  void RevEngRelationships(TVELDataDictionary* model) override;
  // Select queries become views; every other saved query is left out with
  // a line naming it and its kind.
  void RevEngViews(TVELDataDictionary* model) override;
  void ReadColumns(TVELEntity* entity);
  void ReadIndexes(TVELDataDictionary* model);
  void ReadPrimaryKeys(TVELDataDictionary* model);

  // Where the rowsets come from: the file's catalogue once connected, or
  // what a test hands in (the connection then counts as connected).
  void SetSchemaSource(std::unique_ptr<IVELAccessSchemaSource> source) { schema_ = std::move(source); }
  // Raises when not connected.
  IVELAccessSchemaSource& Schema();
  // The file as a path; raises when the parameter is empty.
  std::filesystem::path DatabaseFilePath();

protected:
  TMSAccessConnection();

private:
  std::unique_ptr<IVELAccessSchemaSource> schema_;
};

class TMSAccessConnection97 : public TMSAccessConnection {
public:
  TMSAccessConnection97();
};
class TMSAccessConnection2000 : public TMSAccessConnection {
public:
  TMSAccessConnection2000();
};
class TMSAccessConnection2003 : public TMSAccessConnection {
public:
  TMSAccessConnection2003() = default;
};
class TMSAccessConnection2007 : public TMSAccessConnection {
public:
  std::string GetConnectionString() override;
  std::string GetAlternateConnectionString() override;
};
