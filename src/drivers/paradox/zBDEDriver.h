#pragma once
// The Paradox driver (driver name "paradox"): a folder of Paradox tables
// (".db" files) is the database. The engine that reads and changes those
// files stands behind IVELParadoxEngine. The engine the factory gives is the
// project's own reader and writer of the table and primary index headers:
// it runs exactly the local SQL the driver writes (CREATE TABLE and DROP
// TABLE) and sets the key of a still empty table. It reads the validity
// checks, secondary indexes and referential integrity a table's companion
// files hold, but writes none of them; tests of the steps that write them
// hand in a recorded engine.
//
// The "CodePage" connection parameter chooses the code page new tables are
// written in ("1251", or "CP1251"), as the engine's language driver setting
// does; left empty it is 1252, as tables have always been written.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zDBBackend.h"
#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "dbaccess/zFieldTypes.h"
#include "drivers/paradox/zParadoxCompanions.h"
#include "generation/zDBRestructure.h"

class TParadoxConnection;

// A field as the engine's descriptors give it.
struct TParadoxFieldDesc {
  std::string Name;
  TFieldType DataType = TFieldType::ftString;
  int Size = 0;
  bool Required = false;
  int Units = 0;     // characters or digits
  int Decimals = 0;
};

struct TParadoxTableDef {
  std::string TableType = "PARADOX";
  std::vector<TParadoxFieldDesc> Fields;
  int KeyFieldCount = 0;  // the leading fields that make the primary index
};

struct TParadoxNewIndex {
  std::string Name;
  std::string Fields;  // names separated by ";"
  bool CaseInsensitive = true, Unique = false, Descending = false;
};

struct TParadoxNewRefInt {
  std::string Name;
  std::string MasterTableFile;
  std::string IndexName;  // the dependent table's index over the link's fields
  bool RestrictUpdates = false;
};

// Tables are named without their extension; the engine adds ".db".
class IVELParadoxEngine {
public:
  virtual ~IVELParadoxEngine() = default;
  virtual bool TableExists(const std::filesystem::path& folder, std::string_view table) = 0;
  virtual TParadoxTableDef OpenTable(const std::filesystem::path& folder, std::string_view table) = 0;
  // Every index of the table, the primary one included.
  virtual std::vector<TParadoxIndexDesc> IndexDescriptors(const std::filesystem::path& folder,
                                                          std::string_view table) = 0;
  virtual std::vector<TParadoxValCheck> ValChecks(const std::filesystem::path& folder, std::string_view table) = 0;
  virtual std::vector<TParadoxRefIntDesc> RefIntDescriptors(const std::filesystem::path& folder,
                                                            std::string_view table) = 0;
  // Runs one statement of the local SQL with its parameters.
  virtual TDBBackendResult Run(const std::filesystem::path& folder, const std::string& statement,
                             const TDBParams& params) = 0;
  virtual void SetKeyFieldCount(const std::filesystem::path& folder, std::string_view table, int count) = 0;
  virtual void AddValCheck(const std::filesystem::path& folder, std::string_view table, std::string_view field,
                           const TParadoxValCheck& check) = 0;
  virtual void AddIndex(const std::filesystem::path& folder, std::string_view table, const TParadoxNewIndex& index) = 0;
  virtual void AddRefInt(const std::filesystem::path& folder, std::string_view table, const TParadoxNewRefInt& link) = 0;
  // The "CodePage" parameter as written, handed in before each statement:
  // the code page CREATE TABLE writes names in. An engine that writes no
  // files may pass it by.
  virtual void SetCodePageSetting(std::string_view /*setting*/) {}
};

// "Paradox validity checks, secondary indexes and referential integrity are
// not supported on this platform."
extern const char* const kParadoxUnsupportedText;
// "This statement is not supported on Paradox tables on this platform."
extern const char* const kParadoxStatementUnsupportedText;

// The engine on this platform: the project's own header reader and writer.
class TParadoxFileEngine : public IVELParadoxEngine {
public:
  bool TableExists(const std::filesystem::path& folder, std::string_view table) override;
  TParadoxTableDef OpenTable(const std::filesystem::path& folder, std::string_view table) override;
  // The primary index (from the table's key) and the secondary index files.
  std::vector<TParadoxIndexDesc> IndexDescriptors(const std::filesystem::path& folder,
                                                  std::string_view table) override;
  // Both from the table's ".VAL" file; none without one.
  std::vector<TParadoxValCheck> ValChecks(const std::filesystem::path& folder, std::string_view table) override;
  std::vector<TParadoxRefIntDesc> RefIntDescriptors(const std::filesystem::path& folder,
                                                    std::string_view table) override;
  // CREATE TABLE "T.db" (<column> <type>, ...) and DROP TABLE "T.db"; any
  // other statement raises. New tables take the code page of the setting.
  TDBBackendResult Run(const std::filesystem::path& folder, const std::string& statement,
                     const TDBParams& params) override;
  void SetKeyFieldCount(const std::filesystem::path& folder, std::string_view table, int count) override;
  // These three raise the unsupported text.
  void AddValCheck(const std::filesystem::path& folder, std::string_view table, std::string_view field,
                   const TParadoxValCheck& check) override;
  void AddIndex(const std::filesystem::path& folder, std::string_view table, const TParadoxNewIndex& index) override;
  void AddRefInt(const std::filesystem::path& folder, std::string_view table, const TParadoxNewRefInt& link) override;
  // Checked when a table is created: a code page no table file can be
  // written in fails that statement only.
  void SetCodePageSetting(std::string_view setting) override { codePageSetting_ = std::string(setting); }

  // The table's ".db" file, found in any letter case; raises for a name that
  // is not a bare file name.
  static std::filesystem::path TableFile(const std::filesystem::path& folder, std::string_view table);

private:
  std::string codePageSetting_;
};

// The type name of an imported field.
std::string ParadoxTypeName(TFieldType type);

class TParadoxDataSet : public TDBDataSet {
public:
  explicit TParadoxDataSet(TParadoxConnection& connection) : connection_(connection) {}

protected:
  void DoOpen() override { Run(); }
  void DoExecute() override { Run(); }

private:
  void Run();
  TParadoxConnection& connection_;
};

class TParadoxQuery : public TDBParamsQuery {
public:
  explicit TParadoxQuery(TParadoxConnection* connection);
  void CreateDataSet() override;

private:
  TParadoxConnection* paradox_;
};

// Live, tables are created by their statement and completed on their files
// through the engine. In script mode no file is touched: the target's
// templates write the statements, the table with its key in CREATE TABLE.
class TParadoxRestructure : public TDBRestructure {
public:
  explicit TParadoxRestructure(TParadoxConnection* connection);

  bool CreateTable(TVELEntity& table) override;
  bool CreateIndex(TVELIndex& index) override;
  // Paradox keys are the leading fields of a table: a key of other columns
  // is refused with an Error. The answer is false; the key is marked done.
  bool AddPKConstraint(TVELConstraint& constraint) override;
  bool AddFKConstraint(TVELConstraint& constraint) override;

  // CREATE TABLE "<table>.db" (, a line per column with its script type,
  // ");", every line ended by CR LF; no constraint.
  std::string BuildParadoxCreateTable(TVELEntity& table) const;
  // The table's first index whose columns are exactly the key's.
  static TVELIndex* FindForeignKeyIndex(TVELEntity& table, TVELConstraint& constraint);

private:
  TParadoxConnection* paradox_;
};

class TParadoxConnection : public TDBConnection {
public:
  std::string TableNameQuote = "\"";
  std::string ColumnNameQuote;
  std::string TableExtension = ".db";

  TParadoxConnection();

  std::string GetConnectionDescription() override { return Parameters.GetValue("DatabaseDirectory"); }
  std::unique_ptr<TDBQuery> CreateQuery() override;
  // True when the folder holds a table file.
  bool IsConnected() override;
  void GetTableNames(TStringList& list, bool withoutSchema) override;
  void RevEngTables(TVELDataDictionary* model) override;
  void RevEngRelationships(TVELDataDictionary* model) override;
  virtual void ReadColumnChecks(TVELEntity* entity);

  void ReadColumns(TVELEntity* entity);
  void ReadIndexes(TVELEntity* entity);
  void ReadPrimaryKey(TVELEntity* entity);
  void ReadRelationships(TVELDataDictionary* model, TVELEntity* entity);
  // Per index: name, "1"/"0" unique, "1"/"0" descending, the key field
  // numbers, "***". A Paradox table's primary index is left out.
  void GetIndexDescriptions(std::string_view table, TStringList& list);
  // The field count, the dependent table's field names, the master's.
  void GetRefIntFields(std::string_view table, const TParadoxRefIntDesc& link, TStringList& list);

  std::filesystem::path Folder();
  IVELParadoxEngine& Engine() { return *engine_; }
  void SetEngine(std::unique_ptr<IVELParadoxEngine> engine) { engine_ = std::move(engine); }

private:
  // What stopped reading a table's indexes or links (a damaged companion
  // file): said once per table and message, as a Warning; the rest of the
  // folder imports.
  void WarnUnread(TVELEntity& entity, const std::exception& error);

  std::unique_ptr<IVELParadoxEngine> engine_;
  std::set<std::pair<int32_t, std::string>> warned_;
};
