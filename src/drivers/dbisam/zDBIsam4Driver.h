#pragma once
// The DBISAM 4 driver (driver name "DBISAM4Driver.DLL"): a folder of DBISAM
// tables ("*.dat" files) is the database. The engine that reads and changes
// those files stands behind IVELDBISAMEngine. No DBISAM library exists for
// Linux: the engine the factory gives reads a table's description and
// columns from its file's own header, as public notes on the format describe
// it, and refuses every statement and change; tests of those hand in a
// recorded engine.
//
// An empty text is stored as the sentinel "`~~`" and read back as empty.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/zDBDrivers.h"
#include "dbaccess/zDBQuery.h"
#include "dbaccess/zFieldTypes.h"
#include "generation/zDBRestructure.h"

class TDBISAM4Connection;

struct TDBISAMFieldDef {
  std::string Name;
  TFieldType DataType = TFieldType::ftString;
  int Size = 0;
  bool Required = false;
};

struct TDBISAMIndexDef {
  std::string Name;
  std::string Fields;  // names separated by ";"
  bool Primary = false, Unique = false, Descending = false, CaseInsensitive = false;
};

struct TDBISAMTableDef {
  std::string Description;
  std::vector<TDBISAMFieldDef> Fields;
  std::vector<TDBISAMIndexDef> Indexes;
  // Why the indexes are not there (the engine could not read them), for an
  // Info line; empty when they are.
  std::string IndexesUnread;
};

// What a statement handed back.
struct TDBISAMResult {
  std::vector<TDBFieldDef> Columns;
  std::vector<TDBRow> Rows;
  int64_t RowsAffected = 0;
};

// One change to an existing table's file.
struct TDBISAMTableChange {
  enum class TKind : uint8_t { AddColumn, DropIndex, DropColumn, RenameColumn, SetDescription };
  TKind Kind = TKind::AddColumn;
  std::string Name;     // the column or index; the new name of a renamed column
  std::string OldName;  // a renamed column's old name
  std::string Text;     // the new description; an added column's statement text
};

class IVELDBISAMEngine {
public:
  virtual ~IVELDBISAMEngine() = default;
  // Opens the table and reads its field and index definitions.
  virtual TDBISAMTableDef OpenTable(const std::filesystem::path& folder, std::string_view table) = 0;
  // Runs one statement of DBISAM's SQL with its parameters.
  virtual TDBISAMResult Run(const std::filesystem::path& folder, const std::string& statement,
                            const TDBParams& params) = 0;
  virtual void RenameTable(const std::filesystem::path& folder, std::string_view oldName,
                           std::string_view newName) = 0;
  virtual void AlterTable(const std::filesystem::path& folder, std::string_view table,
                          const TDBISAMTableChange& change) = 0;
};

// "DBISAM tables are not supported on this platform."
extern const char* const kDBISAMUnsupportedText;

// The engine on this platform: the table files' headers are read by the
// project's own code; statements and changes are refused.
class TDBISAMFileEngine : public IVELDBISAMEngine {
public:
  // The description and columns of the table's ".dat" header; raises naming
  // the file when it is damaged or encrypted.
  TDBISAMTableDef OpenTable(const std::filesystem::path& folder, std::string_view table) override;
  TDBISAMResult Run(const std::filesystem::path&, const std::string&, const TDBParams&) override;
  void RenameTable(const std::filesystem::path&, std::string_view, std::string_view) override;
  void AlterTable(const std::filesystem::path&, std::string_view, const TDBISAMTableChange&) override;
};

// The type name of an imported field.
std::string DBISAMTypeName(TFieldType type);

// The description and columns a DBISAM 4 table file's header gives (its
// bytes, at least the header and column blocks; fileSize the whole file's);
// raises naming the file (shown) when an offset or length does not fit.
TDBISAMTableDef ParseDBISAMTableHeader(std::string_view bytes, uint64_t fileSize, const std::string& shown);

class TDBISAMDataSet : public TDBDataSet {
public:
  explicit TDBISAMDataSet(TDBISAM4Connection& connection) : connection_(connection) {}

protected:
  void DoOpen() override { Run(); }
  void DoExecute() override { Run(); }

private:
  void Run();
  TDBISAM4Connection& connection_;
};

// The parameter operations the contract's parameter query has, with the
// sentinel for empty texts.
class TDBISAM4Query : public TDBParamsQuery {
public:
  explicit TDBISAM4Query(TDBISAM4Connection* connection);

  void CreateDataSet() override;
  // A text equal to the sentinel reads as empty; it is not NULL.
  void GetFieldValue(const TDBField* field, TDBValue& value) override;
  bool IsFieldNull(const TDBField* field) override;
  // The escaped name in the target's DDL delimiters, else without them.
  TDBParam* FindParam(std::string_view name) override;
  void GetParamValue(const TDBParam* param, TDBValue& value) override;
  // An empty text is stored as the sentinel.
  void SetParamValue(TDBParam* param, const TDBValue& value) override;
  // Always as a blob, whatever type is asked for.
  void LoadParamFromFile(TDBParam* param, const std::string& fileName, TDBFieldType fieldType) override;
  // The parameters of an INSERT take the types of the target table's fields.
  void PrepareParams() override;

private:
  TDBISAM4Connection* dbisam_;
};

// Statements go to the script in script mode; live, changes to existing
// table files go through the engine.
class TDBISAM4Restructure : public TDBRestructure {
public:
  explicit TDBISAM4Restructure(TDBISAM4Connection* connection);

  bool AddColumn(TVELAttribute& column) override;
  bool CreateIndex(TVELIndex& index) override;
  bool DropIndex(TVELIndex& index) override;
  bool DropColumn(TVELAttribute& column) override;
  bool ModifyTableComment(TVELEntity& table) override;
  bool RenameTable(TVELEntity& table) override;
  bool RenameColumn(TVELAttribute& column) override;

private:
  // Runs the change on the table's file; a failure logs the text with the
  // engine's message and answers false.
  bool Alter(TVELEntity& table, const TDBISAMTableChange& change, const std::string& errorText,
             TVELNamedObject* subject);
  TDBISAM4Connection* dbisam_;
};

class TDBISAM4Connection : public TDBConnection {
public:
  TDBISAM4Connection();

  std::string GetConnectionDescription() override { return Parameters.GetValue("DatabaseDirectory"); }
  std::unique_ptr<TDBQuery> CreateQuery() override;
  void Connect() override {}
  void Disconnect() override {}
  // True when the folder holds a table file.
  bool IsConnected() override;
  void GetTableNames(TStringList& list, bool withoutSchema) override;

  void RevEngTables(TVELDataDictionary* model) override;
  void RevEngColumns(TVELEntity* entity) override;
  void RevEngIndexes(TVELEntity* entity) override;

  std::filesystem::path Folder();
  IVELDBISAMEngine& Engine() { return *engine_; }
  void SetEngine(std::unique_ptr<IVELDBISAMEngine> engine) { engine_ = std::move(engine); }

private:
  std::unique_ptr<IVELDBISAMEngine> engine_;
};
