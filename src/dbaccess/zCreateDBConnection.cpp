/*
 * Keeps a process-wide table from driver names to connection constructors and runs imports from a
 * script file or a live database. A live import takes its driver name from the model's target, has
 * CreateDBConnection build the connection, and then configures, connects, selects tables and
 * reads, in that order. A script import goes through TVELSQLParser and needs no registered driver.
 * Both pass their log entries through KeepWarning, while only the live import can end by raising
 * the advice for an empty result.
 */
#include "dbaccess/zCreateDBConnection.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "dbaccess/zSQLParser.h"
#include "model/zDataDictionary.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

namespace {

// std::less<std::string> compares bytes, so look-ups are exact-case.
std::map<std::string, TDBConnectionConstructor>& DriverTable() {
  // Built on the first call, so registration works however early it runs. No lock guards later
  // changes: registering must not overlap with look-ups on another thread.
  static std::map<std::string, TDBConnectionConstructor> table;
  return table;
}

const char* const kTypoLine =
    "Connection to the database is correct but no database objects were found. This is often caused "
    "by a \"typo\" in one of the connection parameters:";
const char* const kSchemaHeading = "* Owner/Schema name";
const char* const kSchemaSuggestion =
    "Suggestion, use an empty Owner/Schema name field to see which schemas can be imported with your user "
    "name/password.";

// Hands the heap pages an import freed back to the system. The import's
// working texts (the script, its statements, result rows) are freed among the
// model's objects, where the allocator keeps their pages resident for good;
// a large import would otherwise hold its whole working set after it ends.
// The walk over the heap costs milliseconds whatever the import's size, as
// much as a small script's whole import: only large scripts are worth it.
constexpr std::uintmax_t kScriptBytesWorthReturning = 4u << 20;

void ReturnImportWorkingMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

void RegisterDBDriver(std::string_view driverName, TDBConnectionConstructor constructor) {
  // Assigning through operator[] is what lets a second registration replace the first; emplace
  // would keep the old constructor.
  DriverTable()[std::string(driverName)] = std::move(constructor);
}

void UnregisterDBDriver(std::string_view driverName) {
  DriverTable().erase(std::string(driverName));
}

std::unique_ptr<TDBConnection> CreateDBConnection(std::string_view driverName) {
  const auto it = DriverTable().find(std::string(driverName));
  if (it == DriverTable().end())
    throw EVELError(Fmt("Invalid database driver. Database driver \"%s\" not found.", driverName));
  // The stored function runs on each request. An empty function is accepted at registration and
  // raises std::bad_function_call only here.
  return it->second();
}

// The branches compare exact-case, as the driver table does. A name outside the three leaves the
// list without lines, and ShowEmptyImportAdvice raises nothing for an empty text.
std::string EmptyImportAdvice(std::string_view driverName) {
  TStringList lines;
  if (driverName == "oracle") {
    lines = {kTypoLine,
             "",
             "* Case sensitive",
             "All fields (database name, schema/owner etc) are case sensitive when connecting to an Oracle "
             "database. Please be sure you use the correct casing.",
             "",
             kSchemaHeading,
             kSchemaSuggestion};
  } else if (driverName == "mssqlserver") {
    lines = {kTypoLine, "", kSchemaHeading, kSchemaSuggestion};
  } else if (driverName == "postgresql") {
    lines = {"Connection to the database is correct but no database objects were found. Please try it again "
             "without an Owner/schema name.",
             "", kSchemaHeading, kSchemaSuggestion};
  }
  return JoinLines(lines, false);
}

void ShowEmptyImportAdvice(int modelObjectCount, std::string_view driverName) {
  if (modelObjectCount > 0) return;
  const std::string advice = EmptyImportAdvice(driverName);
  if (!advice.empty()) throw EVELError(advice);
}

void ShowEmptyImportAdvice(const TVELDataDictionary& model) {
  const TVELDatabaseSettings* settings = model.DatabaseSettings.get();
  // A model without settings passes an empty driver name, which matches no branch of
  // EmptyImportAdvice, so nothing is raised even when the model is empty.
  ShowEmptyImportAdvice(model.Count(), settings ? settings->drivername : std::string());
}

namespace {

// Other kinds than Warning are dropped here, so both imports can hook it to their whole log. An
// object named "Orders" with the text "no key" gives "Orders : no key"; a null or nameless object
// gives the bare text.
void KeepWarning(TStringList* warnings, TVELMessageKind kind, const TVELLogSubject* object, const std::string& text) {
  if (warnings == nullptr || kind != TVELMessageKind::Warning) return;
  const std::string name = object != nullptr ? object->GetDisplayName() : std::string();
  warnings->push_back(name.empty() ? text : name + " : " + text);
}

}  // namespace

void ImportSQLFile(TVELDataDictionary& model, const TVELSettingsList* importOptions, std::string_view fileName,
                   const TVELObjectAddedEvent& onObjectAdded, TStringList* messages, TStringList* warnings) {
  const std::filesystem::path file{std::string(TrimView(fileName))};
  std::error_code error;
  // The overload with an error code returns false instead of throwing, so a directory or an
  // unreachable path ends in the same message as a missing file.
  if (!std::filesystem::is_regular_file(file, error))
    throw EVELError(Fmt("Database structure dump file (sql file) \"%s\" does not exist.", PathForMessage(file)));
  {
    // The parser lives in its own block so that its memory is already freed when the heap is
    // trimmed below.
    TVELSQLParser parser;
    parser.OnObjectAdded = onObjectAdded;
    if (warnings != nullptr)
      parser.OnMessage = [warnings](TVELObject*, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
        KeepWarning(warnings, kind, object, text);
      };
    parser.ScriptFileName = file;
    if (importOptions != nullptr) parser.ImportOptions.Assign(*importOptions);
    parser.Model = &model;
    parser.Import();
    // Moved, as the parser is about to go. If Import raises, this is skipped and the caller's list
    // stays as it was, unlike in ImportDatabase.
    if (messages != nullptr) *messages = std::move(parser.Messages);
  }
  // On failure file_size returns the largest uintmax_t, which would pass the size test, so the
  // error is checked first. The limit is 4 << 20 = 4194304 bytes, and a file of exactly that size
  // counts as large.
  if (const std::uintmax_t size = std::filesystem::file_size(file, error);
      !error && size >= kScriptBytesWorthReturning)
    ReturnImportWorkingMemory();
}

void ImportDatabase(TVELDataDictionary& model, const TVELSettingsList& parameters,
                    const TVELSettingsList* importOptions, const TVELObjectAddedEvent& onObjectAdded,
                    const TStringList* tableNames, TStringList* messages, TStringList* warnings) {
  const TVELDatabaseSettings* settings = model.DatabaseSettings.get();
  // Taken now: the import rebuilds the model, target definition included.
  const std::string driverName = settings != nullptr ? settings->drivername : std::string();
  const std::unique_ptr<TDBConnection> connection = CreateDBConnection(driverName);
  connection->OnObjectAdded = onObjectAdded;
  if (warnings != nullptr)
    connection->OnLog = [warnings](TVELLogger*, TVELMessageKind kind, TVELLogSubject* object, const std::string& text) {
      KeepWarning(warnings, kind, object, text);
    };
  connection->SetDBID(model.GetTargetDBMSId());
  connection->Parameters.Assign(parameters);
  connection->Connect();
  // Comes after Connect because listing the tables runs a query. Passing false keeps the schema
  // prefix, so that tables of the same name in two schemas stay apart.
  if (tableNames != nullptr)
    connection->SelectedObjects = *tableNames;
  else
    connection->GetTableNames(connection->SelectedObjects, false);
  if (importOptions != nullptr) connection->ImportOptions.Assign(*importOptions);
  try {
    connection->ReverseEngineer(&model);
  } catch (...) {
    // The log is copied while the connection still exists; the bare throw then passes on the
    // original exception with its type intact.
    if (messages != nullptr) *messages = connection->Lines;
    throw;
  }
  // The lines first: the advice must not hide the errors that explain an
  // empty result, and an import whose statements failed needs no advice.
  if (messages != nullptr) *messages = connection->Lines;
  // The option must be exactly "1"; null options skip the check. The object count is read after
  // the import, but the driver name is the one saved before it.
  if (importOptions != nullptr && importOptions->GetValue("CheckWhetherImportWasSuccessFul") == "1" &&
      connection->ErrorCount == 0)
    ShowEmptyImportAdvice(model.Count(), driverName);
}
