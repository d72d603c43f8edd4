/*
 * Drives a database schema round trip against live PostgreSQL, MariaDB, Firebird and SQLite
 * databases, with a source database "a" and a target "b". An engine's Connection supplies the
 * parameters from which Import reads either database into a model, RunScript feeds a create script
 * to the engine's own command-line client against B, and Describe gives the catalogue of either
 * side for comparison. Importing A also collects the statements that must run first, and the
 * PostgreSQL and MariaDB engines put them ahead of the script, so A has to be imported before
 * RunScript for them to count. Failures come back as text, in an error list or as RunScript's
 * result, where an empty string means success.
 */
#include "zRoundTripEngines.h"

#include "dbaccess/zCreateDBConnection.h"
#include "drivers/interbase/zInterBaseDriver.h"
#include "drivers/mysql/zMySQLDriver.h"
#include "drivers/postgresql/zPostgreSQLDriver.h"
#include "drivers/sqlite/zSQLiteDriver.h"
#include "model/zDataDictionary.h"
#include "zSampleScripts.h"
#include "zSettledModel.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// The statements an import's messages ask the user to run before the
// create script (what the model cannot hold), collected when asked for.
constexpr std::string_view kRunBefore = "before the create script runs: ";

}  // namespace

// Appends to `errors`, `runBefore` and `warnings` without clearing them, so a caller that wants
// one import's results must empty them first. The last two may be null when not wanted.
void ImportInto(TVELDataDictionary& model, const TVELSettingsList& parameters, std::vector<std::string>& errors,
                const std::string& which, std::vector<std::string>* runBefore, std::vector<std::string>* warnings) {
  // Declared outside the try block so that lines gathered before an exception are still read
  // below.
  TStringList messages, warningLines;
  try {
    ImportDatabase(model, parameters, nullptr, nullptr, nullptr, &messages, warnings != nullptr ? &warningLines : nullptr);
  } catch (const std::exception& e) {
    // An exception becomes one more error and the function goes on: the partly filled model is
    // still checked and the messages still scanned.
    errors.push_back("import " + which + " raised: " + e.what());
  }
  // The import leaves the model as reading its saved text would: nothing
  // changes at the first save and reopen.
  if (const std::string unsettled = UnsettledLine(model); !unsettled.empty())
    errors.push_back("import " + which + " is not what reading its text makes of it: " + unsettled);
  if (warnings != nullptr) warnings->insert(warnings->end(), warningLines.begin(), warningLines.end());
  for (const std::string& line : messages) {
    if (line.starts_with("Error")) errors.push_back("import " + which + ": " + line);
    // The marker may stand anywhere in the line, and what follows it is kept as the statement: "x
    // before the create script runs: CREATE SEQUENCE s;" gives "CREATE SEQUENCE s;".
    if (const std::size_t at = line.find(kRunBefore); runBefore != nullptr && at != std::string::npos)
      runBefore->push_back(line.substr(at + kRunBefore.size()));
  }
}

// Condenses a client's output to one line of at most 400 characters, starting at the first line
// that looks like an error.
std::string FirstComplaint(const std::string& output) {
  const std::vector<std::string> lines = SplitLines(output);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find("ERROR") == std::string::npos && line.find("Error") == std::string::npos &&
        line.find("error") == std::string::npos && line.find("Statement failed") == std::string::npos)
      continue;
    // isql gives the reason on the lines after its first, psql the
    // statement's line, the mariadb client the rest of the text it quotes.
    std::string complaint = line;
    // Looks at no more than four following lines, blank ones included in that count though not
    // added: a complaint at index 2 can take in indexes 3 to 6.
    for (std::size_t next = i + 1; next < lines.size() && next <= i + 4 && complaint.size() < 400; ++next)
      if (!TrimView(lines[next]).empty()) complaint += " | " + std::string(TrimView(lines[next]));
    // The length is tested before a line is joined, so the last one can overshoot 400 and the text
    // is cut here.
    return complaint.substr(0, 400);
  }
  // No line looked like an error, so the start of the output has to serve.
  return output.substr(0, 400);
}

namespace {

// Every line psql or the mariadb client complains with, one a line.
std::string AllComplaints(const std::string& output) {
  // Used when the client runs on past errors. Unlike FirstComplaint it matches upper-case ERROR
  // alone and adds no following lines; without a match the result is empty, which RunScript's
  // caller reads as success.
  std::string out;
  for (const std::string& line : SplitLines(output))
    if (line.find("ERROR") != std::string::npos) out += (out.empty() ? "" : "\n") + line.substr(0, 400);
  return out;
}

}  // namespace

void TLiveRoundTripEngine::Import(const std::string& which, TVELDataDictionary& model,
                                  std::vector<std::string>& errors) {
  TVELSettingsList parameters;
  // The connection is built just for its parameters and is not opened here.
  parameters.Assign(Connection(which)->Parameters);
  // A's lists start afresh because ImportInto appends. Importing B leaves them alone, since
  // RunScript may still need what A asked for.
  if (which == "a") runBefore_.clear();
  if (which == "a") warningsOfA_.clear();
  ImportInto(model, parameters, errors, which, which == "a" ? &runBefore_ : nullptr,
             which == "a" ? &warningsOfA_ : nullptr);
}

TPgRoundTrip::TPgRoundTrip(const TPgTestServer& server, const std::string& name, const fs::path& work,
                           bool withSource)
    : server_(server), name_(name), work_(work) {
  // B is made in any case, A when a source is wanted. The prefixes keep the two apart on one
  // server: "x" gives rt_b_x and rt_a_x.
  b_.emplace(server, "rt_b_" + name);
  if (withSource) a_.emplace(server, "rt_a_" + name);
}

void TPgRoundTrip::RenewB() {
  // The old B goes before its successor is made, as both bear the same name.
  b_.reset();
  b_.emplace(server_, "rt_b_" + name_);
}

std::unique_ptr<TDBConnection> TPgRoundTrip::Connection(const std::string& which) const {
  auto connection = std::make_unique<TPostgreSQLConnection>();
  connection->SetDBID(Target());
  connection->Parameters.SetValue("Host", server_.Host);
  connection->Parameters.SetValue("Port", server_.Port);
  // Any name other than "a" means B. Asking for "a" on an engine built without a source throws
  // from value().
  connection->Parameters.SetValue("DatabaseName", which == "a" ? a_.value().Name() : b_->Name());
  connection->Parameters.SetValue("UserName", server_.User);
  connection->Parameters.SetValue("Password", server_.Password);
  return connection;
}

std::string TPgRoundTrip::RunScript(const fs::path& script) {
  // Extensions are the server's, not the model's: B gets those A has, as
  // an administrator would install them before running a script, and what
  // the import of A asked to be made first (its collations).
  std::string extensions;
  if (a_) {
    const std::unique_ptr<TDBConnection> a = Connection("a");
    a->Connect();
    // plpgsql is left out because a new PostgreSQL database already has it.
    extensions = FirstColumnOf(*a, "SELECT extname FROM pg_extension WHERE extname <> 'plpgsql'");
    a->Disconnect();
  }
  std::string prelude;
  TStringList names;
  SplitString(extensions, names, ",");
  // Quoting allows names such as uuid-ossp, and IF NOT EXISTS lets a script run again into the
  // same B. The empty check matters when A has no extensions.
  for (const std::string& name : names)
    if (!name.empty()) prelude += "CREATE EXTENSION IF NOT EXISTS \"" + name + "\";\n";
  // These follow the extensions so that they can use them. Only a newline is added, so each
  // statement must bring its own terminator.
  for (const std::string& statement : runBefore_) prelude += statement + "\n";
  std::vector<fs::path> files;
  if (!prelude.empty()) {
    WriteBytes(work_ / "extensions.sql", prelude);
    files.push_back(work_ / "extensions.sql");
  }
  files.push_back(script);
  const TClientRun run = RunPsql(server_, b_->Name(), files, !keepGoing_, work_);
  // When going on past errors, the output alone decides the result and run.Ran is not consulted.
  if (keepGoing_) return AllComplaints(run.Output);
  return run.Ran ? "" : FirstComplaint(run.Output);
}

TCatalogueDescription TPgRoundTrip::Describe(const std::string& which) {
  return DescribePgDatabase(server_, which == "a" ? a_.value().Name() : b_->Name());
}

TMyRoundTrip::TMyRoundTrip(const TMyTestServer& server, const std::string& name, const fs::path& work,
                           bool withSource)
    : server_(server), name_(name), work_(work) {
  b_.emplace(server, "rt_b_" + name);
  if (withSource) a_.emplace(server, "rt_a_" + name);
}

void TMyRoundTrip::RenewB() {
  b_.reset();
  b_.emplace(server_, "rt_b_" + name_);
}

std::unique_ptr<TDBConnection> TMyRoundTrip::Connection(const std::string& which) const {
  auto connection = std::make_unique<TMySQLConnection>();
  connection->SetDBID(Target());
  connection->Parameters.SetValue("Host", server_.Host);
  connection->Parameters.SetValue("Port", server_.Port);
  connection->Parameters.SetValue("DatabaseName", which == "a" ? a_.value().Name() : b_->Name());
  connection->Parameters.SetValue("UserName", server_.User);
  connection->Parameters.SetValue("Password", server_.Password);
  return connection;
}

std::string TMyRoundTrip::RunScript(const fs::path& script) {
  // What the import of A asked to be made first (MariaDB's sequences).
  std::vector<fs::path> files;
  // Without such statements no prelude file is written and the script runs alone.
  if (!runBefore_.empty()) {
    std::string prelude;
    for (const std::string& statement : runBefore_) prelude += statement + "\n";
    WriteBytes(work_ / "before.sql", prelude);
    files.push_back(work_ / "before.sql");
  }
  // Files run in list order, so the script must come after the prelude.
  files.push_back(script);
  const TClientRun run = RunMariadb(server_, b_->Name(), files, !keepGoing_, work_);
  if (keepGoing_) return AllComplaints(run.Output);
  return run.Ran ? "" : FirstComplaint(run.Output);
}

TCatalogueDescription TMyRoundTrip::Describe(const std::string& which) {
  return DescribeMyDatabase(server_, which == "a" ? a_.value().Name() : b_->Name());
}

TFbRoundTrip::TFbRoundTrip(const TFbTestServer& server, const std::string& name, const fs::path& work,
                           bool withSource)
    : server_(server), b_(server, "rt_b_" + name), work_(work) {
  // B is a plain member here, made in the initializer list; A alone is optional.
  if (withSource) a_.emplace(server, "rt_a_" + name);
}

std::unique_ptr<TDBConnection> TFbRoundTrip::Connection(const std::string& which) const {
  auto connection = std::make_unique<TInterBaseConnection>();
  connection->SetDBID(Target());
  connection->Parameters.SetValue("DatabaseName", which == "a" ? a_.value().Name() : b_.Name());
  connection->Parameters.SetValue("UserName", server_.User);
  connection->Parameters.SetValue("Password", server_.Password);
  return connection;
}

std::string TFbRoundTrip::RunScript(const fs::path& script) {
  // The fixed true stands where the PostgreSQL and MariaDB engines pass !keepGoing_, so that
  // setting changes nothing here.
  const TClientRun run = RunIsql(server_, b_.Name(), {script}, true, work_);
  return run.Ran ? "" : FirstComplaint(run.Output);
}

TCatalogueDescription TFbRoundTrip::Describe(const std::string& which) {
  return DescribeFbDatabase(server_, which == "a" ? a_.value().Name() : b_.Name());
}

std::unique_ptr<TDBConnection> TSqliteRoundTrip::Connection(const std::string& which) const {
  auto connection = std::make_unique<TSQLiteConnection>();
  connection->SetDBID(Target());
  // `which` is itself the file name: "a" opens a.db in the work directory and "b" opens b.db, the
  // file RunScript writes to.
  connection->Parameters.SetValue("databasefile", (work_ / (which + ".db")).string());
  return connection;
}

std::string TSqliteRoundTrip::RunScript(const fs::path& script) {
  const TClientRun run = RunSqlite3(work_ / "b.db", {script}, true, work_);
  return run.Ran ? "" : FirstComplaint(run.Output);
}

TCatalogueDescription TSqliteRoundTrip::Describe(const std::string& which) {
  return DescribeSqliteDatabase(work_ / (which + ".db"));
}
