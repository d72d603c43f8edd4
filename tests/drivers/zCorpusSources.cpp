#include "zCorpusSources.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "utils/zStringUtils.h"
#include "zFbTestServer.h"
#include "zMyTestServer.h"
#include "zPgTestServer.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

// RealCorpusDir comes from the support library (zRealCorpus.cpp), which the
// script import tests share.

void PrintTo(const TCorpusSource& source, std::ostream* out) { *out << CorpusSourceName(source); }

std::string CorpusSourceName(const TCorpusSource& source) {
  return source.Name != nullptr ? source.Name : source.Folder;
}

fs::path CorpusSourceDir(const TCorpusSource& source) {
  if (std::string_view(source.Corpus) == "packages") return PackageCorpusDir() / source.Folder;
  return fs::path(CorpusSqlDir()).parent_path() / source.Corpus / source.Folder;
}

bool CorpusFilesThere(const TCorpusSource& source) {
  std::error_code error;
  for (const char* file : source.Files)
    if (!fs::is_regular_file(CorpusSourceDir(source) / file, error)) return false;
  return !source.Files.empty();
}

fs::path PackageCorpusDir() {
  std::string folder;
  if (ReadEnvironmentText("VARLO_PACKAGE_CORPUS", folder) && !folder.empty()) return fs::absolute(folder);
  return fs::path(SourceDir()) / "build" / "package-corpus";
}

fs::path PackageManifestFile() { return fs::path(SourceDir()) / "tests" / "corpus" / "packages.txt"; }

namespace {

// The manifest's texts live as long as the tests: the sources point into them.
const char* Kept(std::string text) {
  static std::deque<std::string> kept;
  return kept.emplace_back(std::move(text)).c_str();
}

std::vector<std::string> ManifestCells(const std::string& line) {
  std::vector<std::string> cells;
  for (std::size_t at = 0;;) {
    const std::size_t next = line.find(" | ", at);
    cells.emplace_back(TrimView(std::string_view(line).substr(at, next == std::string::npos ? next : next - at)));
    if (next == std::string::npos) return cells;
    at = next + 3;
  }
}

// Where the fetch stores a file of the manifest, below the cache: a zip
// member below "<archive>!", a ".gz" file unpacked.
fs::path StoredPath(const std::string& package, const std::string& version, std::string path) {
  if (const std::size_t bang = path.find('!'); bang != std::string::npos) path.insert(bang + 1, "/");
  if (path.ends_with(".gz")) path.resize(path.size() - 3);
  return fs::path(package + "_" + ReplaceAllIgnoringCase(version, ":", "%3a")) / path;
}

}  // namespace

std::string PackageRegistryMissing(const TCorpusSource& source) {
  if (source.Registry != "npm") return {};
  static const bool npm = std::system("command -v npm >/dev/null 2>&1") == 0;
  return npm ? std::string() : "the npm client is not installed, which fetches it";
}

std::vector<TCorpusSource> PackageCorpusSources(const std::string& dialect) {
  std::vector<TCorpusSource> sources;
  std::map<std::string, std::size_t> byName;
  struct TStep {
    std::string Source, Kind;
    std::vector<std::string> Values;
  };
  std::vector<TStep> steps;
  std::ifstream in(PackageManifestFile());
  for (std::string line; std::getline(in, line);) {
    if (TrimView(line).empty() || line.starts_with("#")) continue;
    const std::vector<std::string> cells = ManifestCells(line);
    if (cells[0] == "prepare" && cells.size() >= 4) {
      steps.push_back({cells[1], cells[2], {cells.begin() + 3, cells.end()}});
      continue;
    }
    if (cells.size() != 8) {
      ADD_FAILURE() << PackageManifestFile() << ": not a line of 8 cells: " << line;
      continue;
    }
    if (cells[5] != dialect) continue;
    const fs::path stored = StoredPath(cells[2], cells[3], cells[4]);
    auto [found, added] = byName.emplace(cells[0], sources.size());
    if (added) {
      TCorpusSource source{Kept(stored.parent_path().string()), {}, "", {}, "packages", Kept(cells[0])};
      source.Registry = cells[1];
      sources.push_back(std::move(source));
    } else if (sources[found->second].Folder != stored.parent_path().string()) {
      ADD_FAILURE() << PackageManifestFile() << ": the files of " << cells[0] << " are in different folders";
    }
    sources[found->second].Files.push_back(Kept(stored.filename().string()));
  }
  for (const TStep& step : steps) {
    const auto found = byName.find(step.Source);
    if (found == byName.end()) continue;
    TCorpusSource& source = sources[found->second];
    if (step.Kind == "server") {
      source.ServerSteps.push_back(step.Values[0]);
    } else if (step.Kind == "script") {
      source.Prelude += step.Values[0] + "\n";
    } else if (step.Kind == "omit" || (step.Kind == "set" && step.Values.size() == 2)) {
      for (const char* file : source.Files)
        source.Edits.push_back({file, Kept(step.Kind == "omit" ? "\n" + step.Values[0] : step.Values[0]),
                                step.Kind == "omit" ? "" : Kept(step.Values[1])});
    } else {
      ADD_FAILURE() << PackageManifestFile() << ": a prepare step of " << step.Source << " this reader does not know: "
                    << step.Kind;
    }
  }
  return sources;
}

const std::vector<TCorpusSource>& PostgreSQLCorpusSources() {
  static const std::vector<TCorpusSource> sources = {
      {"roundcube", {"postgres.initial.sql"}, "### PostgreSQL", {}},
      {"icinga2-ido", {"pgsql.sql"}, "### PostgreSQL", {}},
      {"spring-batch", {"schema-postgresql.sql"}, "### PostgreSQL", {}},
      {"freeradius", {"postgresql_schema.sql"}, "### PostgreSQL", {}},
      {"phpbb-3.0", {"postgres_schema.sql"}, "### PostgreSQL", {}},
      {"flowable", {"flowable.postgres.all.create.sql"}, "### PostgreSQL", {}},
      {"synapse", {"main.full.sql.postgres", "state.full.sql.postgres", "common.full.sql.postgres"}, "PostgreSQL:", {}},
      // No PostGIS here: the loaded copy leaves it out and keeps the one
      // column of its type as bytea.
      {"osm-website",
       {"structure.sql"},
       "## Facts",
       {{"structure.sql", "CREATE EXTENSION IF NOT EXISTS postgis WITH SCHEMA public;", ""},
        {"structure.sql", "COMMENT ON EXTENSION postgis", "-- "},
        {"structure.sql", "zone public.geometry(Polygon,4326) NOT NULL,", "zone bytea NOT NULL,"}}},
  };
  return sources;
}

const TCorpusSource& MusicBrainzCorpusSource() {
  static const TCorpusSource source = {
      "musicbrainz",
      {"Extensions.sql", "CreateCollations.sql", "CreateTypes.sql", "CreateTables.sql", "CreatePrimaryKeys.sql",
       "CreateSearchConfiguration.sql", "CreateFunctions.sql", "CreateIndexes.sql", "CreateFKConstraints.sql",
       "CreateConstraints.sql", "CreateViews.sql", "CreateTriggers.sql"},
      "## Facts",
      {{"Extensions.sql", "\nBEGIN;", "CREATE SCHEMA musicbrainz; SET search_path = musicbrainz, public; BEGIN;"}}};
  return source;
}

TPgTestServer PgAdministrator(const TPgTestServer& server) {
  TPgTestServer administrator = server;
  administrator.User = "postgres";
  return administrator;
}

const std::vector<TCorpusSource>& SQLiteCorpusSources() {
  static const std::vector<TCorpusSource> sources = {
      {"roundcube", {"sqlite.initial.sql"}, "### SQLite", {}},
      {"spring-batch", {"schema-sqlite.sql"}, "### SQLite", {}},
      {"freeradius", {"sqlite_schema.sql"}, "### SQLite", {}},
      {"phpbb-3.0", {"sqlite_schema.sql"}, "### SQLite", {}},
      {"synapse", {"main.full.sql.sqlite", "state.full.sql.sqlite", "common.full.sql.sqlite"}, "SQLite:", {}},
      {"calibre", {"metadata_sqlite.sql"}, "## Facts", {}},
  };
  return sources;
}

const std::vector<TCorpusSource>& SamplePostgreSQLSources() {
  static const std::vector<TCorpusSource> sources = {
      {"chinook",
       {"Chinook_PostgreSql.sql"},
       "",
       {{"Chinook_PostgreSql.sql", "\nDROP DATABASE", "-- "},
        {"Chinook_PostgreSql.sql", "\nCREATE DATABASE", "-- "},
        {"Chinook_PostgreSql.sql", "\n\\c chinook", "-- "}},
       "sql"},
      // Its aggregate group_concat and the three views calling it come
      // through as they are.
      {"sakila", {"postgres-sakila-schema.sql"}, "", {}, "sql"},
  };
  return sources;
}

const std::vector<TCorpusSource>& SampleMariaDBSources() {
  static const std::vector<TCorpusSource> sources = {
      {"chinook",
       {"Chinook_MySql.sql"},
       "",
       {{"Chinook_MySql.sql", "\nDROP DATABASE", "-- "},
        {"Chinook_MySql.sql", "\nCREATE DATABASE", "-- "},
        {"Chinook_MySql.sql", "\nUSE ", "-- "}},
       "sql"},
      {"sakila",
       {"mysql-sakila-schema.sql"},
       "",
       {{"mysql-sakila-schema.sql", "\nDROP SCHEMA", "-- "},
        {"mysql-sakila-schema.sql", "\nCREATE SCHEMA", "-- "},
        {"mysql-sakila-schema.sql", "\nUSE ", "-- "}},
       "sql"},
  };
  return sources;
}

const std::vector<TCorpusSource>& SampleSQLiteSources() {
  static const std::vector<TCorpusSource> sources = {
      {"chinook", {"Chinook_Sqlite.sql"}, "", {}, "sql"},
      {"sakila", {"sqlite-sakila-schema.sql"}, "", {}, "sql"},
  };
  return sources;
}

const std::vector<TCorpusSource>& MoreMariaDBRoundTripSources() {
  static const std::vector<TCorpusSource> sources = {
      {"spring-batch", {"schema-mysql.sql"}, "### MariaDB", {}, "real", "spring-batch-mysql"},
  };
  return sources;
}

const std::vector<TCorpusSource>& MoreSQLiteRoundTripSources() {
  // The application attaches each under its schema name; loaded alone, each
  // is its own main database. Its tokenizer is the application's: the copy
  // takes SQLite's own, as EXPECTED.md records.
  static const std::vector<TCorpusSource> sources = {
      {"calibre",
       {"notes_sqlite.sql"},
       "## Facts",
       {{"notes_sqlite.sql", "notes_db.", "main."}, {"notes_sqlite.sql", "calibre remove_diacritics", "unicode61 remove_diacritics"}},
       "real",
       "calibre-notes"},
      {"calibre",
       {"fts_sqlite.sql"},
       "## Facts",
       {{"fts_sqlite.sql", "fts_db.", "main."}, {"fts_sqlite.sql", "calibre remove_diacritics", "unicode61 remove_diacritics"}},
       "real",
       "calibre-fts"},
  };
  return sources;
}

const std::vector<TCorpusSource>& MariaDBCorpusSources() {
  static const std::vector<TCorpusSource> sources = {
      {"roundcube", {"mysql.initial.sql"}, "### MariaDB", {}},
      {"icinga2-ido", {"mysql.sql"}, "### MariaDB", {}},
      {"spring-batch", {"schema-mariadb.sql"}, "### MariaDB", {}},
      {"freeradius", {"mysql_schema.sql"}, "### MariaDB", {}},
      {"phpbb-3.0", {"mysql_41_schema.sql"}, "### MariaDB", {}},
      {"flowable", {"flowable.mysql.all.create.sql"}, "### MariaDB", {}},
      // The CMake template filled in as its build does; the client's own
      // database stands for the one the script would make and use.
      {"zoneminder",
       {"zm_create.sql.in"},
       "### MariaDB",
       {{"zm_create.sql.in", "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `@ZM_DB_NAME@`;", "-- "},
        {"zm_create.sql.in", "\nUSE `@ZM_DB_NAME@`;", "-- "},
        {"zm_create.sql.in", "@ZM_MYSQL_ENGINE@", "InnoDB"},
        {"zm_create.sql.in", "@PKGDATADIR@/db", "%folder%"},
        {"zm_create.sql.in", "@ZM_DIR_EVENTS@", "/var/cache/zoneminder/events"}}},
  };
  return sources;
}

const std::vector<TCorpusSource>& FirebirdCorpusSources() {
  static const std::vector<TCorpusSource> sources = {
      // isql refuses the file's "#" comment lines: the loaded copy leaves them out.
      {"freeradius", {"firebird_schema.sql"}, "### Firebird", {{"firebird_schema.sql", "\n#", ""}}},
      // The installer splits at ";;", which isql does not: the loaded copy
      // ends each statement with "^" after a SET TERM, without "#" lines.
      {"phpbb-3.0",
       {"firebird_schema.sql"},
       "### Firebird",
       {{"firebird_schema.sql", "\n# DO NOT EDIT THIS FILE, IT IS GENERATED", "SET TERM ^ ;"},
        {"firebird_schema.sql", "\n#", ""},
        {"firebird_schema.sql", ";;", "^"}}},
      // The author's CONNECT line goes, and BOOLEAN, reserved since Firebird 3,
      // is quoted where the file names its domain.
      {"meteorpi-firebird",
       {"camera-schema.sql"},
       "## Facts",
       {{"camera-schema.sql", "\nCONNECT ", ""},
        {"camera-schema.sql", "CREATE DOMAIN BOOLEAN", "CREATE DOMAIN \"BOOLEAN\""},
        {"camera-schema.sql", "locationGPS         BOOLEAN", "locationGPS         \"BOOLEAN\""},
        {"camera-schema.sql", "active         BOOLEAN", "active         \"BOOLEAN\""}}},
  };
  return sources;
}

std::map<std::string, long> ReadCorpusFacts(const fs::path& expected, const std::string& heading,
                                            const std::string& file) {
  std::ifstream in(expected);
  std::map<std::string, long> facts;
  std::string line;
  bool after = false, inTable = false;
  std::size_t column = 1;
  while (std::getline(in, line)) {
    if (!after) {
      after = line.starts_with(heading);
      continue;
    }
    if (!line.starts_with("|")) {
      if (inTable) break;
      continue;
    }
    std::vector<std::string> cells;
    for (std::size_t at = 1; at < line.size();) {
      const std::size_t next = line.find('|', at);
      if (next == std::string::npos) break;
      cells.emplace_back(TrimView(std::string_view(line).substr(at, next - at)));
      at = next + 1;
    }
    if (cells.empty() || cells[0].starts_with("---")) continue;
    if (cells[0] == "fact") {
      inTable = true;
      for (std::size_t i = 1; i < cells.size(); ++i)
        if (!file.empty() && cells[i] == file) column = i;
      continue;
    }
    if (!inTable || column >= cells.size()) continue;
    char* end = nullptr;
    const long number = std::strtol(cells[column].c_str(), &end, 10);
    if (end != cells[column].c_str() && *end == '\0') facts[cells[0]] = number;
  }
  return facts;
}

std::string CorpusTestName(const TCorpusSource& source) {
  std::string name = CorpusSourceName(source);
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

std::map<std::string, long> FactsBothKnow(std::map<std::string, long>& got, const std::map<std::string, long>& facts) {
  std::map<std::string, long> want;
  for (const auto& [fact, count] : got)
    if (const auto found = facts.find(fact); found != facts.end()) want[fact] = found->second;
  std::erase_if(got, [&](const auto& entry) { return !want.contains(entry.first); });
  return want;
}

fs::path EditedCopy(const fs::path& file, const std::vector<TCorpusEdit>& edits, const fs::path& folder) {
  std::vector<const TCorpusEdit*> own;
  for (const TCorpusEdit& edit : edits)
    if (file.filename() == edit.File) own.push_back(&edit);
  if (own.empty()) return file;
  std::ifstream in(file, std::ios::binary);
  const fs::path copy = folder / file.filename();
  std::ofstream out(copy, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    for (const TCorpusEdit* edit : own) {
      // A From beginning with a line break matches only at the line's start.
      const bool atStart = *edit->From == '\n';
      const std::string_view from = atStart ? edit->From + 1 : edit->From;
      std::size_t at = atStart ? (line.starts_with(from) ? 0 : std::string::npos) : line.find(from);
      if (at == std::string::npos) continue;
      if (std::string_view(edit->To) == "-- ")
        line = "-- " + line;
      else if (*edit->To == '\0')
        line.clear();
      else
        for (const std::string to = ReplaceAllIgnoringCase(edit->To, "%folder%", file.parent_path().string());
             at != std::string::npos; at = line.find(from, at + to.size()))
          line.replace(at, from.size(), to);
    }
    out << line << '\n';
  }
  return copy;
}

std::vector<TCorpusEdit> RecordedEdits(const std::string& corpus, const std::string& folder) {
  std::vector<TCorpusEdit> out;
  auto take = [&](const TCorpusSource& source) {
    if (source.Corpus == corpus && source.Folder == folder)
      out.insert(out.end(), source.Edits.begin(), source.Edits.end());
  };
  take(MusicBrainzCorpusSource());
  for (const auto* list : {&PostgreSQLCorpusSources(), &SQLiteCorpusSources(), &SamplePostgreSQLSources(),
                           &SampleMariaDBSources(), &SampleSQLiteSources(), &MoreMariaDBRoundTripSources(),
                           &MoreSQLiteRoundTripSources(), &MariaDBCorpusSources(), &FirebirdCorpusSources()})
    for (const TCorpusSource& source : *list) take(source);
  return out;
}

std::vector<fs::path> LoadFiles(const TCorpusSource& source, const fs::path& work) {
  std::vector<fs::path> files;
  for (const char* name : source.Files)
    files.push_back(EditedCopy(CorpusSourceDir(source) / name, source.Edits, work));
  if (!source.Prelude.empty() && !files.empty()) {
    const fs::path first = work / ("prepared." + files[0].filename().string());
    WriteBytes(first, source.Prelude + ReadBytes(files[0]));
    files[0] = first;
  }
  return files;
}

namespace {

TClientRun RunShell(const std::string& command, const fs::path& log) {
  TClientRun run;
  const int status = std::system((command + " >" + ShellQuoted(log.string()) + " 2>&1").c_str());
  run.Ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.Output = ReadBytes(log);
  return run;
}

}  // namespace

TClientRun RunPsql(const TPgTestServer& server, const std::string& database, const std::vector<fs::path>& files,
                   bool stopAtError, const fs::path& work) {
  const fs::path passFile = work / ("pgpass." + database);
  {
    std::ofstream out(passFile);
    out << server.Host << ':' << server.Port << ':' << database << ':' << server.User << ':' << server.Password
        << '\n';
  }
  chmod(passFile.c_str(), 0600);
  std::string command = "PGPASSFILE=" + ShellQuoted(passFile.string()) + " psql -X -q -v ON_ERROR_STOP=" +
                        (stopAtError ? "1" : "0") + " -h " + ShellQuoted(server.Host) + " -p " +
                        ShellQuoted(server.Port) + " -U " + ShellQuoted(server.User) + " -d " +
                        ShellQuoted(database);
  for (const fs::path& file : files) command += " -f " + ShellQuoted(file.string());
  return RunShell(command, work / ("psql." + database + ".log"));
}

TClientRun RunMariadb(const TMyTestServer& server, const std::string& database, const std::vector<fs::path>& files,
                      bool stopAtError, const fs::path& work) {
  const fs::path options = work / ("client." + database + ".cnf");
  {
    std::ofstream out(options);
    out << "[client]\npassword=" << server.Password << "\n";
  }
  chmod(options.c_str(), 0600);
  std::string command = "cat";
  for (const fs::path& file : files) command += " " + ShellQuoted(file.string());
  command += " | mariadb --defaults-extra-file=" + ShellQuoted(options.string()) + " --protocol=TCP -h " +
             ShellQuoted(server.Host) + " -P " + ShellQuoted(server.Port) + " -u " + ShellQuoted(server.User) +
             (stopAtError ? " " : " --force ") + ShellQuoted(database);
  TClientRun run = RunShell(command, work / ("mariadb." + database + ".log"));
  if (!stopAtError) run.Ran = true;
  return run;
}

TClientRun RunIsql(const TFbTestServer& server, const std::string& database, const std::vector<fs::path>& files,
                   bool stopAtError, const fs::path& work) {
  const fs::path input = work / "isql-input.sql";
  {
    std::ofstream out(input, std::ios::binary);
    if (stopAtError) out << "SET BAIL ON;\n";
    for (const fs::path& file : files) out << "INPUT " << ShellQuoted(file.string()) << ";\n";
  }
  const std::string command = "ISC_USER=" + ShellQuoted(server.User) + " ISC_PASSWORD=\"$DBTEST_PASSWORD\" isql-fb -q " +
                              std::string(stopAtError ? "-b " : "") + "-i " + ShellQuoted(input.string()) + " " +
                              ShellQuoted(database);
  TClientRun run = RunShell(command, work / "isql.log");
  // isql answers 0 after a refused statement unless it bails: its output says.
  if (run.Ran && stopAtError && run.Output.find("Statement failed") != std::string::npos) run.Ran = false;
  if (!stopAtError) run.Ran = true;
  return run;
}

TClientRun ExtractWithIsql(const TFbTestServer& server, const std::string& database, const fs::path& work) {
  const std::string command = "ISC_USER=" + ShellQuoted(server.User) +
                              " ISC_PASSWORD=\"$DBTEST_PASSWORD\" isql-fb -x -ch UTF8 " + ShellQuoted(database);
  return RunShell(command, work / "isql-extract.sql");
}

TClientRun RunSqlite3(const fs::path& database, const std::vector<fs::path>& files, bool stopAtError,
                      const fs::path& work) {
  std::string command = "sqlite3 ";
  if (stopAtError) command += "-bail ";
  command += ShellQuoted(database.string());
  for (const fs::path& file : files) command += " " + ShellQuoted(".read " + file.string());
  TClientRun run = RunShell(command + " </dev/null", work / (database.filename().string() + ".log"));
  // Without -bail the shell goes on and still answers 1 for a failed statement.
  if (!stopAtError) run.Ran = true;
  return run;
}
