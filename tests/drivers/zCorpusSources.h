#pragma once
// The real-schema corpus as the live tests load it: each source's files in
// load order, the edits its EXPECTED.md records (made to a temporary copy;
// the corpus itself is never changed), its facts table, and the engines'
// own clients that load it.
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

struct TPgTestServer;
struct TMyTestServer;
struct TFbTestServer;

std::filesystem::path RealCorpusDir();

// A line of a file replaced before loading, as EXPECTED.md records it: an
// empty replacement leaves the line out, a "-- " one comments it, any other
// replaces each From in the line, and "%folder%" in a replacement is the
// source's own folder.
struct TCorpusEdit {
  const char* File;
  const char* From;
  const char* To;
};

struct TCorpusSource {
  const char* Folder;
  std::vector<const char*> Files;
  // The line after which the dialect's facts table comes.
  const char* Heading;
  std::vector<TCorpusEdit> Edits;
  // The corpus folder the source is in: "real", or "sql" for the sample
  // databases, which have no EXPECTED.md.
  const char* Corpus = "real";
  // The name tests give it where one folder gives several sources.
  const char* Name = nullptr;
  // What the software runs before its files, as an administrator, and that
  // is no part of the schema (a role, an extension): never imported.
  std::vector<std::string> ServerSteps;
  // What the software runs in the same session before its files (a schema
  // and the search path into it): loaded and imported as the first file's
  // beginning.
  std::string Prelude;
  // For the package corpus, the registry whose client fetches it: "deb" or "npm".
  std::string Registry;
};

// The source's own folder.
std::filesystem::path CorpusSourceDir(const TCorpusSource& source);
// Whether each of the source's files is there.
bool CorpusFilesThere(const TCorpusSource& source);

// The package corpus: schemas that software ships in Debian and npm
// packages, as tests/corpus/packages.txt lists them, which
// scripts/fetch-package-corpus.sh fetches into this folder (the one
// VARLO_PACKAGE_CORPUS names, else build/package-corpus of the sources).
std::filesystem::path PackageCorpusDir();
std::filesystem::path PackageManifestFile();
// The sources of one dialect of the manifest ("postgresql", "mariadb",
// "sqlite", "firebird", "mssqlserver", "oracle", "db2"), in its order, each
// named as the manifest names it, its files in load order.
std::vector<TCorpusSource> PackageCorpusSources(const std::string& dialect);
// Why the files of a package source cannot be fetched on this machine ("" when
// they can): the npm client is no build dependency, and CI reaches only the
// Debian mirrors.
std::string PackageRegistryMissing(const TCorpusSource& source);

// Test names print the source by its folder.
void PrintTo(const TCorpusSource& source, std::ostream* out);

// The sources that load into PostgreSQL as the test server's user.
const std::vector<TCorpusSource>& PostgreSQLCorpusSources();
// musicbrainz as its installer loads it: its twelve files in one psql
// session, in a schema of its own that comes first on the search path. Its
// extensions (earthdistance is not a trusted one) and its C-language
// function are a superuser's: it loads as PgAdministrator.
const TCorpusSource& MusicBrainzCorpusSource();
// The test server's administrator, whom tests/with-db-servers.sh makes with
// the run's password: for the sources that need a superuser.
TPgTestServer PgAdministrator(const TPgTestServer& server);
// The sources with a SQLite dialect.
const std::vector<TCorpusSource>& SQLiteCorpusSources();
// The sample databases (corpus/sql) with a dialect an engine here runs, each
// made in the client's own database instead of the one its script makes.
const std::vector<TCorpusSource>& SamplePostgreSQLSources();
const std::vector<TCorpusSource>& SampleMariaDBSources();
const std::vector<TCorpusSource>& SampleSQLiteSources();
// Files of the sources above that their facts tables count apart, for the
// round trip alone: spring-batch's MySQL file on MariaDB, and calibre's notes
// and full-text databases, each a database file of its own.
const std::vector<TCorpusSource>& MoreMariaDBRoundTripSources();
const std::vector<TCorpusSource>& MoreSQLiteRoundTripSources();

// The sources with a MySQL or MariaDB dialect that MariaDB loads unchanged.
const std::vector<TCorpusSource>& MariaDBCorpusSources();
// The sources with a Firebird dialect, with the edits their EXPECTED.md records.
const std::vector<TCorpusSource>& FirebirdCorpusSources();

// The rows of the first facts table after the heading: fact -> number, from
// the column headed by file where the table counts several files side by
// side, else from the first.
std::map<std::string, long> ReadCorpusFacts(const std::filesystem::path& expected, const std::string& heading,
                                            const std::string& file = {});

// The source's name (its folder unless it has one) as a test name.
std::string CorpusTestName(const TCorpusSource& source);
// The source's name, its folder unless it has one of its own.
std::string CorpusSourceName(const TCorpusSource& source);

// The facts counted in the model that EXPECTED.md also counts: answers their
// expected numbers and leaves in got only those facts.
std::map<std::string, long> FactsBothKnow(std::map<std::string, long>& got, const std::map<std::string, long>& facts);

// The file with the recorded edits made to each line that holds their text
// (written into folder), or the file itself when no edit is its own.
std::filesystem::path EditedCopy(const std::filesystem::path& file, const std::vector<TCorpusEdit>& edits,
                                 const std::filesystem::path& folder);

// Every edit the sources above record for files of the corpus folder
// ("real" or "sql") and source folder, whichever engine loads them.
std::vector<TCorpusEdit> RecordedEdits(const std::string& corpus, const std::string& folder);

// The source's files, edited copies where it has edits, in load order.
std::vector<std::filesystem::path> LoadFiles(const TCorpusSource& source, const std::filesystem::path& work);

struct TClientRun {
  bool Ran = false;  // the client ran and, when told to stop, met no error
  std::string Output;
};

// psql on the database, -X -q, going on after a failed statement unless
// stopAtError (then ON_ERROR_STOP=1 and the first error ends the run).
// The password goes through a private pass file in work.
TClientRun RunPsql(const TPgTestServer& server, const std::string& database,
                   const std::vector<std::filesystem::path>& files, bool stopAtError,
                   const std::filesystem::path& work);
// The mariadb client on the database, going on after a failed statement
// (--force) unless stopAtError; the password goes in a private option file.
TClientRun RunMariadb(const TMyTestServer& server, const std::string& database,
                      const std::vector<std::filesystem::path>& files, bool stopAtError,
                      const std::filesystem::path& work);
// isql-fb on the database (its connection string), with SET BAIL ON when
// stopAtError; user and password go through the environment.
TClientRun RunIsql(const TFbTestServer& server, const std::string& database,
                   const std::vector<std::filesystem::path>& files, bool stopAtError,
                   const std::filesystem::path& work);
// isql-fb -x: the script isql writes of the database's metadata, in
// Output; user and password go through the environment.
TClientRun ExtractWithIsql(const TFbTestServer& server, const std::string& database, const std::filesystem::path& work);
// The sqlite3 shell on the database file (-bail when stopAtError).
TClientRun RunSqlite3(const std::filesystem::path& database, const std::vector<std::filesystem::path>& files,
                      bool stopAtError, const std::filesystem::path& work);
