#include "zRealCorpus.h"

#include <fstream>
#include <sstream>

#include "drivers/zRegisterDrivers.h"
#include "zTestHelpers.h"

std::filesystem::path RealCorpusDir() {
  if (const char* dir = std::getenv("VARLO_CORPUS_REAL_DIR"); dir && *dir) return dir;
  return std::filesystem::path(CorpusSqlDir()).parent_path() / "real";
}

std::vector<TSource> Sources() {
  constexpr int N = -1;
  // tables, columns, primary keys, foreign keys, unique, views, routines, triggers, sequences, domains.
  // A virtual table is a table of the model, its module's columns its
  // columns, where EXPECTED.md counts them apart: calibre's 6 with a column
  // each, synapse's 2 with 5 and 2.
  return {
      {"calibre/all", {"calibre/metadata_sqlite.sql", "calibre/notes_sqlite.sql", "calibre/fts_sqlite.sql"},
       "sqlite3", {32 + 6, 143 + 6, 32, 3, 30, 11, 0, 47, 0, 0}},
      {"flowable/postgres", {"flowable/flowable.postgres.all.create.sql"}, "postgresql9", {62, 844, 62, 60, 4, 0, 0, 0, 2, 0}},
      {"flowable/mysql", {"flowable/flowable.mysql.all.create.sql"}, "mysql8", {62, 844, 62, 60, 9, 0, 0, 0, 0, 0}},
      {"flowable/mssql", {"flowable/flowable.mssql.all.create.sql"}, "mssqlserver2016", {62, 844, 62, 59, 4, 0, 0, 0, 0, 0}},
      {"flowable/oracle", {"flowable/flowable.oracle.all.create.sql"}, "oracle11", {62, 844, 62, 60, 4, 0, 0, 0, 2, 0}},
      {"flowable/db2", {"flowable/flowable.db2.all.create.sql"}, "db2luw11", {62, 844, 62, 60, 4, 0, 0, 0, 0, 0}},
      {"freeradius/postgresql", {"freeradius/postgresql_schema.sql"}, "postgresql9", {9, 75, 9, 0, 1, 0, N, N, 8, 0}},
      {"freeradius/mysql", {"freeradius/mysql_schema.sql"}, "mysql8", {9, 73, 9, 0, 1, 0, 0, 0, 0, 0}},
      {"freeradius/sqlite", {"freeradius/sqlite_schema.sql"}, "sqlite3", {9, 73, 9, 0, N, 0, 0, 0, 0, 0}},
      {"freeradius/firebird", {"freeradius/firebird_schema.sql"}, "firebird3", {9, 73, 8, 0, N, 0, 0, N, N, 0}},
      {"freeradius/mssql", {"freeradius/mssql_schema.sql"}, "mssqlserver2016", {9, 74, 8, 0, N, 0, 0, 0, 0, 0}},
      {"freeradius/oracle", {"freeradius/oracle_schema.sql"}, "oracle11", {8, 70, 8, 0, 2, 0, 0, 8, 8, 0}},
      {"icinga2-ido/pgsql", {"icinga2-ido/pgsql.sql"}, "postgresql9", {61, 791, 61, 0, 33, 0, 3, 0, 61, 0}},
      {"icinga2-ido/mysql", {"icinga2-ido/mysql.sql"}, "mysql8", {61, 786, 61, 0, 29, 0, N, 0, 0, 0}},
      {"meteorpi-firebird/camera", {"meteorpi-firebird/camera-schema.sql"}, "firebird3", {14, 87, 9, 13, N, 0, N, 6, N, 1}},
      {"musicbrainz/all",
       {"musicbrainz/Extensions.sql", "musicbrainz/CreateCollations.sql", "musicbrainz/CreateTypes.sql",
        "musicbrainz/CreateTables.sql", "musicbrainz/CreatePrimaryKeys.sql",
        "musicbrainz/CreateSearchConfiguration.sql", "musicbrainz/CreateFunctions.sql",
        "musicbrainz/CreateIndexes.sql", "musicbrainz/CreateFKConstraints.sql", "musicbrainz/CreateConstraints.sql",
        "musicbrainz/CreateViews.sql", "musicbrainz/CreateTriggers.sql"},
       "postgresql9", {375, 2470, 366, 770, 3, 10, 132, 448, 236, 0}},
      {"ola-hallengren/all", {"ola-hallengren/MaintenanceSolution.sql"}, "mssqlserver2016", {1, N, 1, 0, 0, 0, N, 0, 0, 0}},
      {"oracle-logger/all", {"oracle-logger/logger_install.sql"}, "oracle11", {4, 29, 4, 1, N, 3, N, 2, 2, 0}},
      {"osm-website/structure", {"osm-website/structure.sql"}, "postgresql9", {57, 391, 55, 71, N, N, 2, N, 35, N}},
      {"phpbb-3.0/postgres", {"phpbb-3.0/postgres_schema.sql"}, "postgresql9", {63, 554, 51, 0, N, 0, 6, 0, 35, 1}},
      {"phpbb-3.0/mysql", {"phpbb-3.0/mysql_41_schema.sql"}, "mysql8", {63, 554, 51, 0, 8, 0, 0, 0, 0, 0}},
      {"phpbb-3.0/sqlite", {"phpbb-3.0/sqlite_schema.sql"}, "sqlite3", {63, 554, 51, 0, N, 0, 0, 0, 0, 0}},
      {"phpbb-3.0/firebird", {"phpbb-3.0/firebird_schema.sql"}, "firebird3", {63, 554, 51, 0, N, 0, 0, 35, N, 0}},
      {"phpbb-3.0/mssql", {"phpbb-3.0/mssql_schema.sql"}, "mssqlserver2016", {63, 566, 63, 0, N, 0, 0, 0, 0, 0}},
      {"phpbb-3.0/oracle", {"phpbb-3.0/oracle_schema.sql"}, "oracle11", {63, 554, 51, 0, 8, 0, 0, 35, 35, 0}},
      {"roundcube/postgres", {"roundcube/postgres.initial.sql"}, "postgresql9", {18, 99, 17, 14, 4, 0, 0, 0, 8, 0}},
      {"roundcube/mysql", {"roundcube/mysql.initial.sql"}, "mysql8", {18, 100, 18, 14, 5, 0, 0, 0, 0, 0}},
      {"roundcube/sqlite", {"roundcube/sqlite.initial.sql"}, "sqlite3", {18, 99, 17, 14, N, 0, 0, 0, 0, 0}},
      {"spring-batch/postgresql", {"spring-batch/schema-postgresql.sql"}, "postgresql9", {6, 44, 5, 5, 1, 0, 0, 0, 3, 0}},
      {"spring-batch/mysql", {"spring-batch/schema-mysql.sql"}, "mysql8", {9, 50, 5, 5, 4, 0, 0, 0, 0, 0}},
      {"spring-batch/mariadb", {"spring-batch/schema-mariadb.sql"}, "mysql8", {6, 44, 5, 5, 1, 0, 0, 0, 3, 0}},
      {"spring-batch/sqlite", {"spring-batch/schema-sqlite.sql"}, "sqlite3", {9, 47, 8, 5, 1, 0, 0, 0, 0, 0}},
      {"spring-batch/sqlserver", {"spring-batch/schema-sqlserver.sql"}, "mssqlserver2016", {6, 44, 5, 5, 1, 0, 0, 0, 3, 0}},
      {"spring-batch/oracle", {"spring-batch/schema-oracle.sql"}, "oracle11", {6, 44, 5, 5, 1, 0, 0, 0, 3, 0}},
      {"spring-batch/db2", {"spring-batch/schema-db2.sql"}, "db2luw11", {6, 44, 5, 5, 1, 0, 0, 0, 3, 0}},
      {"synapse/postgres",
       {"synapse/main.full.sql.postgres", "synapse/state.full.sql.postgres", "synapse/common.full.sql.postgres"},
       "postgresql9", {138, 638, 28, 14, 55, 0, 1, 1, 12, 0}},
      {"synapse/sqlite",
       {"synapse/main.full.sql.sqlite", "synapse/state.full.sql.sqlite", "synapse/common.full.sql.sqlite"},
       "sqlite3", {134 + 2, 621 + 7, 28, 14, 57, 0, 0, 1, 0, 0}},
      // The installer's script and the files its "source" lines read, in that
      // order (the import runs no client command).
      {"zoneminder/all",
       {"zoneminder/zm_create.sql.in", "zoneminder/User_Preferences.sql", "zoneminder/controls.sql",
        "zoneminder/Object_Types.sql", "zoneminder/triggers.sql", "zoneminder/manufacturers.sql",
        "zoneminder/models.sql", "zoneminder/AI_Models.sql", "zoneminder/coco_dataset.sql"},
       "mysql8",
       {55, 695, 55, 29, 19, 0, 0, 12, 0, 0}},
  };
}

namespace {

// The files of a source, one after the other, in one script: a source's
// files are loaded into one database, in order.
std::string JoinedScript(const TSource& source, const std::string& dir) {
  std::string text;
  for (const std::string& file : source.Files) {
    std::ifstream in(RealCorpusDir() / file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text += bytes.str();
    text += "\n";
  }
  const std::string path = dir + "/script.sql";
  WriteBytes(path, text);
  return path;
}

}  // namespace

TRealImport ImportScriptFile(const std::filesystem::path& file, const std::string& target) {
  RegisterDBDrivers();
  TRealImport run;
  run.Model = std::make_unique<TVELDataDictionary>();
  run.Model->SetTargetDBMS(target);
  TVELSQLParser parser;
  parser.ScriptFileName = file;
  parser.Model = run.Model.get();
  parser.Import();
  run.Messages = parser.Messages;
  run.Statements = parser.StatementAccounts;
  return run;
}

TRealImport ImportSource(const TSource& source) {
  const std::string dir = MakeTestTempDir();
  TRealImport run = ImportScriptFile(JoinedScript(source, dir), source.Target);
  std::filesystem::remove_all(dir);
  return run;
}
