#pragma once
// A live database as the engine's own catalogue describes it: one text per
// object, keyed "<kind> <qualified name>", built from the server's own
// printing of each object (format_type, pg_get_constraintdef, SHOW CREATE,
// RDB$ sources, pragmas). Two databases that the engine describes alike are
// the same schema, whatever our import makes of them; a round trip is judged
// by comparing these, never only two imports of ours, which share every loss.
//
// Only what the engine itself makes differ between two loads of one schema
// is normalised away: object ids, the names the server chose for unnamed
// constraints and indexes, counters (AUTO_INCREMENT=n, a sequence's last
// value). Carriage returns are shown as "\r" so that a line-break change in
// a body is visible in a difference.
//
// Use from a test:
//   const TCatalogueDescription a = DescribePgDatabase(Server, "db_a");
//   const TCatalogueDescription b = DescribePgDatabase(Server, "db_b");
//   EXPECT_EQ(CatalogueText(a), CatalogueText(b));       // whole text, or
//   for (const TObjectDifference& d : CompareDescriptions(a, b)) ...
#include <filesystem>
#include <map>
#include <string>

#include "zObjectDescription.h"

class TDBConnection;
struct TPgTestServer;
struct TMyTestServer;
struct TFbTestServer;

using TCatalogueDescription = std::map<std::string, std::string>;

// On a connected connection of the engine's own driver.
TCatalogueDescription DescribePostgreSQLCatalogue(TDBConnection& connection);
TCatalogueDescription DescribeMariaDBCatalogue(TDBConnection& connection);
TCatalogueDescription DescribeFirebirdCatalogue(TDBConnection& connection);
TCatalogueDescription DescribeSQLiteCatalogue(TDBConnection& connection);

// Connects to the named database of the test server and describes it.
TCatalogueDescription DescribePgDatabase(const TPgTestServer& server, const std::string& database);
TCatalogueDescription DescribeMyDatabase(const TMyTestServer& server, const std::string& database);
// database: the connection string (TFbScratchDatabase::Name()).
TCatalogueDescription DescribeFbDatabase(const TFbTestServer& server, const std::string& database);
TCatalogueDescription DescribeSqliteDatabase(const std::filesystem::path& file);

// The description as sorted lines "<object>: <text>", one an object, for a
// whole-text comparison whose failure shows the lines that differ.
std::string CatalogueText(const TCatalogueDescription& description);
