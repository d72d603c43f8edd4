/*
 * Checks the catalogue of target databases that is built from the ".def" files in a definitions
 * folder, and the free functions that work with driver names, parameter captions and connection
 * settings. Most catalogue tests open a TDataRootScope first, write definition files through it,
 * and then construct TTargetDatabases, which reads the folder. Files written after construction
 * are picked up through Refresh. The catalogue keeps each target as one text of six parts joined
 * by ";", and the lookups return it decoded into a TTargetDatabaseEntry. The connection tests need
 * no folder and work on settings lists alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "targets/zTargetDatabases.h"
#include "test_database_settings_support.h"
#include "utils/zError.h"
#include "zTestHelpers.h"

namespace {

// The three flags come in the order of the last three parts of a catalogue entry, so Def("Acme DB
// 2", "SQL", true, true, false) stands for "...;SQL;1;1;0". Lines end in CRLF here and in a bare
// LF in the files written by hand below, so both line ends get read.
std::string Def(const std::string& name, const std::string& type, bool live, bool updateModel, bool updateDatabase) {
  return "[general]\r\ndbmsname=" + name + "\r\ntargettype=" + type +
         "\r\n[reverseengineering]\r\nrenativeimporteravailable=" + (live ? "1" : "0") +
         "\r\n[supported]\r\nenableupdatemodel=" + (updateModel ? "1" : "0") +
         "\r\nenableupdatedatabase=" + (updateDatabase ? "1" : "0") + "\r\n";
}

// Several vendors, kinds and flags; file names sort in the order listed.
void WriteMixedCatalogue(const TDataRootScope& root) {
  root.Write("definitions/a1.def", Def("Acme DB 1", "SQL", false, true, true));
  root.Write("definitions/a2.def", Def("Acme DB 2", "SQL", true, true, false));
  root.Write("definitions/b1.def", Def("Files 1", "dBase", true, true, true));
  root.Write("definitions/b2.def", Def("Files 2", "Paradox", false, true, true));
  // The kind is SQL and every flag is on, so when this target is missing from a filtered list
  // below, neither its kind nor its flags can be the reason.
  root.Write("definitions/builtinrepository.def", Def("Repository 1", "SQL", true, true, true));
  root.Write("definitions/c.def", Def("Acme DB 3", "SQL", false, false, false));
  // All flags are on here too, which leaves the kind as what keeps this target out of the concrete
  // and update lists.
  root.Write("definitions/d.def", Def("Independent", "Database Independent", true, true, true));
}

}  // namespace

TEST(TargetCatalogue, ListsEachDefinitionFileWithItsFiveValues) {
  TDataRootScope root;
  root.Write("definitions/pg.def",
             "[general]\ndbmsname=PostgreSQL 15\ntargettype=SQL\n[reverseengineering]\nrenativeimporteravailable=1\n"
             "[supported]\nenableupdatemodel=1\nenableupdatedatabase=1\n");
  // An empty definition still yields an entry, filled with defaults: "b;default target;SQL;0;0;0".
  // It is written after "pg" but listed before it, so the order comes from the names.
  root.Write("definitions/b.def", "");
  root.Write("definitions/notes.txt", "[general]\ndbmsname=Not a target\n");
  TTargetDatabases catalogue;
  EXPECT_EQ(catalogue.Entries, (TStringList{"b;default target;SQL;0;0;0", "pg;PostgreSQL 15;SQL;1;1;1"}));

  // The id is matched without regard to case, and the entry carries the id as the file name spells
  // it.
  const TTargetDatabaseEntry pg = catalogue.GetTargetById("PG");
  EXPECT_EQ(pg.Id, "pg");
  EXPECT_EQ(pg.Name, "PostgreSQL 15");
  EXPECT_EQ(pg.TargetType, TTargetType::SQL);
  EXPECT_TRUE(pg.LiveImport && pg.UpdateModel && pg.UpdateDatabase);

  EXPECT_EQ(ErrorOf([&] { catalogue.GetTargetById("zz"); }), "Unable to find target DBMS with id \"zz\".");
  EXPECT_EQ(ErrorOf([&] { catalogue.GetTargetByName("zz"); }), "Unable to find target DBMS with name \"zz\".");
  EXPECT_EQ(ErrorOf([&] { catalogue.GetTargetByIndex(9); }), "Target DBMS not found. Index out of bounds.");
  EXPECT_EQ(ErrorOf([&] { catalogue.GetTargetByIndex(-1); }), "Target DBMS not found. Index out of bounds.");
  EXPECT_EQ(catalogue.GetTargetByIndex(1).Id, "pg");
}

TEST(TargetCatalogue, RefreshFollowsTheFolder) {
  TDataRootScope root;
  TTargetDatabases catalogue;
  EXPECT_TRUE(catalogue.Entries.empty());
  EXPECT_EQ(catalogue.GetDatabaseIndependentId(), "");
  EXPECT_EQ(catalogue.IndexOfTargetName("anything"), -1);

  // Any letter case of the extension; cut lengths; defaults for unknown kinds.
  const std::string longId = "an_identifier_longer_than_thirty_chars";
  // The id has 38 characters and is cut to 30. The name has 50 and is cut to 40, which falls just
  // after the blank behind "forty"; that blank stays in the stored name.
  root.Write("definitions/" + longId + ".def",
             "[general]\ndbmsname=A name that runs on for more than forty characters\ntargettype=sql\n");
  root.Write("definitions/UPPER.DEF", "[general]\ntargettype=Something else\n");
  // This file and the folder made next both end in ".def", yet neither becomes an entry, which is
  // why two are expected after Refresh.
  root.Write("definitions/.hidden.def", "[general]\ndbmsname=Hidden\n");
  std::filesystem::create_directories(root.Definitions() + "folder.def");
  catalogue.Refresh();
  ASSERT_EQ(catalogue.Entries.size(), 2u);
  // Sorting ignores case: by byte value "UPPER" would come before "an_identifier...", but it is
  // second.
  const TTargetDatabaseEntry first = catalogue.GetTargetByIndex(0);
  EXPECT_EQ(first.Id, longId.substr(0, 30));
  EXPECT_EQ(first.Name, std::string("A name that runs on for more than forty characters").substr(0, 40));
  EXPECT_EQ(first.TargetType, TTargetType::SQL);
  const TTargetDatabaseEntry second = catalogue.GetTargetByIndex(1);
  EXPECT_EQ(second.Id, "UPPER");
  EXPECT_EQ(second.Name, "default target");
  EXPECT_EQ(second.TargetType, TTargetType::SQL);
}

// The cut lengths count characters: a name in any script keeps whole letters.
TEST(TargetCatalogue, IdsAndNamesAreCutOnCharacters) {
  TDataRootScope root;
  TTargetDatabases catalogue;
  // In UTF-8 the first letter takes two bytes and the second three. A cut at 30 bytes would leave
  // 15 letters of the id, and one at 40 bytes would split the fourteenth letter of the name.
  const TTargetDatabaseEntry entry =
      catalogue.DecodeEntry(RepeatString("и", 35) + ";" + RepeatString("名", 45) + ";SQL;1;0;0");
  EXPECT_EQ(entry.Id, RepeatString("и", 30));
  EXPECT_EQ(entry.Name, RepeatString("名", 40));
  EXPECT_TRUE(entry.LiveImport);
}

TEST(TargetCatalogue, TargetTypeAndVendorNames) {
  struct TypeCase { const char* name; TTargetType type; };
  // Kinds match in any case; an unknown or empty kind falls back to SQL instead of failing.
  for (const TypeCase& c : {TypeCase{"SQL", TTargetType::SQL}, TypeCase{"sql", TTargetType::SQL},
                            TypeCase{"dbase", TTargetType::dBase}, TypeCase{"MS ACCESS 2003", TTargetType::MSAccess2003},
                            TypeCase{"Database Independent", TTargetType::DatabaseIndependent},
                            TypeCase{"DBISAM4", TTargetType::DBISAM4}, TypeCase{"Oracle", TTargetType::SQL},
                            TypeCase{"", TTargetType::SQL}})
    EXPECT_EQ(TargetTypeFromName(c.name), c.type) << c.name;

  struct VendorCase { const char* name; const char* vendor; };
  // The vendor is what stands before the last blank, so "MS SQL Server 2016" loses just "2016",
  // and a name without a blank is its own vendor.
  for (const VendorCase& c : {VendorCase{"MS SQL Server 2016", "MS SQL Server"}, VendorCase{"SQLite", "SQLite"},
                              VendorCase{"PostgreSQL 15", "PostgreSQL"}, VendorCase{"", ""},
                              VendorCase{"Trailing ", "Trailing"}})
    EXPECT_EQ(GetVendorName(c.name), c.vendor) << c.name;
}

TEST(TargetCatalogue, LookupsAndNameLists) {
  TDataRootScope root;
  WriteMixedCatalogue(root);
  TTargetDatabases catalogue;
  ASSERT_EQ(catalogue.Entries.size(), 7u);

  EXPECT_EQ(catalogue.GetDatabaseIndependentId(), "d");
  EXPECT_EQ(catalogue.GetTargetName("A2"), "Acme DB 2");
  EXPECT_EQ(catalogue.GetTargetName("zz"), "");
  EXPECT_EQ(catalogue.GetTargetId("files 2"), "b2");
  EXPECT_EQ(catalogue.GetTargetId("zz"), "");
  EXPECT_EQ(catalogue.IndexOfTargetName("ACME DB 3"), 5);

  TStringList names{"kept"};
  // Names are appended and the list is not cleared first, so "kept" survives. Passing true leaves
  // out "Independent", which gives six names instead of seven.
  catalogue.GetTargetNames(names, false);
  EXPECT_EQ(names, (TStringList{"kept", "Acme DB 1", "Acme DB 2", "Files 1", "Files 2", "Repository 1", "Acme DB 3",
                                "Independent"}));
  names.clear();
  catalogue.GetTargetNames(names, true);
  EXPECT_EQ(names.size(), 6u);
  EXPECT_EQ(names.back(), "Acme DB 3");

  // Unlike GetTargetNames, this call empties the list first. Each vendor appears once, and the
  // database independent target adds none.
  TStringList vendors{"cleared"};
  catalogue.GetVendorNames(vendors);
  EXPECT_EQ(vendors, (TStringList{"Acme DB", "Files", "Repository"}));

  struct ListCase { const char* what; std::function<void(TStringList&)> fill; TStringList expected; };
  // For updating a model, the general list wants live import as well as the flag, so "Acme DB 1"
  // and "Files 2" drop out. The SQL list wants the kind and the flag, which brings "Acme DB 1"
  // back. Updating a database does not look at live import in either list.
  const ListCase lists[] = {
      {"selectable", [&](TStringList& l) { catalogue.GetSelectableTargetNames(l); },
       {"Acme DB 1", "Acme DB 2", "Files 1", "Files 2", "Acme DB 3", "Independent"}},
      {"concrete", [&](TStringList& l) { catalogue.GetConcreteTargetNames(l); },
       {"Acme DB 1", "Acme DB 2", "Files 1", "Files 2", "Acme DB 3"}},
      {"update model", [&](TStringList& l) { catalogue.GetUpdateModelTargetNames(l, false); },
       {"Acme DB 2", "Files 1"}},
      {"update model, SQL only", [&](TStringList& l) { catalogue.GetUpdateModelTargetNames(l, true); },
       {"Acme DB 1", "Acme DB 2"}},
      {"update database", [&](TStringList& l) { catalogue.GetUpdateDatabaseTargetNames(l, false); },
       {"Acme DB 1", "Files 1", "Files 2"}},
      {"update database, SQL only", [&](TStringList& l) { catalogue.GetUpdateDatabaseTargetNames(l, true); },
       {"Acme DB 1"}},
  };
  for (const ListCase& c : lists) {
    TStringList list;
    c.fill(list);
    EXPECT_EQ(list, c.expected) << c.what;
  }

  EXPECT_TRUE(catalogue.CanReverseEngineer("acme db 1"));  // SQL, whatever its live-import flag
  EXPECT_TRUE(catalogue.CanReverseEngineer("Files 1"));
  EXPECT_FALSE(catalogue.CanReverseEngineer("Files 2"));
  EXPECT_THROW(catalogue.CanReverseEngineer("zz"), EVELError);
  EXPECT_TRUE(catalogue.VendorCanReverseEngineer("Acme DB"));
  // Vendor names compare by exact case, while target names do not. One capable target is enough
  // for a vendor: "Files" passes through "Files 1" although "Files 2" cannot be imported. An
  // unknown vendor gives false, where an unknown target name throws.
  EXPECT_FALSE(catalogue.VendorCanReverseEngineer("acme db"));
  EXPECT_TRUE(catalogue.VendorCanReverseEngineer("Files"));
  EXPECT_FALSE(catalogue.VendorCanReverseEngineer("Nobody"));
}

TEST(TargetCatalogue, DriverNameLoadsTheDefinition) {
  // Nothing is written in this test: with false, the scope already offers definitions such as
  // "full" and "poor".
  TDataRootScope root(false);
  // An empty id gives an empty driver name, but an id without a definition throws.
  EXPECT_EQ(GetDriverName(""), "");
  EXPECT_EQ(GetDriverName("full"), "fulldriver");
  EXPECT_EQ(GetDriverName("dbindependent"), "sql");
  EXPECT_THROW(GetDriverName("nosuch"), EVELError);

  TTargetDatabases catalogue;
  EXPECT_EQ(catalogue.GetDatabaseIndependentId(), "dbindependent");
  EXPECT_EQ(catalogue.GetTargetById("poor").TargetType, TTargetType::dBase);
}

TEST(TargetCatalogue, ParameterCaptionsBothWays) {
  struct Case { const char* key; const char* caption; };
  for (const Case& c : {Case{"port", "Port"}, Case{"SchemaName", "Schema/owner"}, Case{"SQLDROPFILE", "SQL drop file"},
                        Case{"connectiontype", "Connection type"}, Case{"PORTS", ""}, Case{"", ""}})
    EXPECT_EQ(GetParameterCaption(c.key), c.caption) << c.key;
  // Key to caption ignores case; caption to key needs the exact spelling and returns the key in
  // upper case. Both give an empty text when nothing matches.
  EXPECT_EQ(GetParameterKey("Port"), "PORT");
  EXPECT_EQ(GetParameterKey("port"), "");
  EXPECT_EQ(GetParameterKey("Database directory"), "DATABASEDIRECTORY");
  EXPECT_EQ(GetParameterKey("SQL Create File"), "");
}

TEST(TargetCatalogue, DescribesConnections) {
  TVELSettingsList oracle;
  oracle.AddText("UserName=scott;DatabaseName=orcl;Host=db1;Port=1521");
  TVELSettingsList files;
  // Every field is filled, so each driver's caption shows which one it prefers; in "main on srv"
  // the server name wins over the host.
  files.AddText("DATABASENAME=main;SERVERNAME=srv;HOST=h;DATABASEFILE=/data/x.db;DATABASEDIRECTORY=/data");
  TVELSettingsList plain;
  plain.AddText("databasename=shop");
  TVELSettingsList hosted;
  hosted.AddText("databasename=shop;host=h1");

  struct Case { const char* driver; const TVELSettingsList* params; const char* caption; };
  const Case cases[] = {
      {"oracle", &oracle, "scott@orcl on db1:1521:orcl"},
      {"msaccess2000", &files, "/data/x.db"},
      {"my_msaccess_driver", &files, "/data/x.db"},
      {"sqlite", &files, "/data/x.db"},
      {"interbase", &files, "main"},
      {"paradox", &files, "/data"},
      {"DBISAM4Driver.DLL", &files, "/data"},
      {"dbisam4driver.dll", &files, "main on srv"},  // driver names compare exactly
      {"Oracle", &oracle, "orcl on db1"},
      {"postgres", &files, "main on srv"},
      {"postgres", &hosted, "shop on h1"},
      {"postgres", &plain, "shop"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeConnection(c.driver, *c.params), c.caption) << c.driver;

  // The cases above point at this same list, so the schema is added after they have run. It then
  // shows up as a last part, ":hr".
  oracle.AddOrReplace("SchemaName", "hr");
  EXPECT_EQ(DescribeConnection("oracle", oracle), "scott@orcl on db1:1521:orcl:hr");
}

TEST(TargetCatalogue, ConnectionFilesAndDirectories) {
  TVELSettingsList definitions;
  // The definitions say which parameters a connection has and the values hold their texts; the two
  // are matched without regard to case, as "sqldropfile" and "DatabaseFile" show.
  definitions.AddText("SQLCREATEFILE=;sqldropfile=;HOST=;DATABASEDIRECTORY=;DatabaseFile=;SQLMODIFYFILE=");
  TVELSettingsList values;
  values.AddText("SQLCREATEFILE=/out/create.sql;SQLDROPFILE=;HOST=/not/a/file;DATABASEFILE=/db/x.db;"
                 "SQLMODIFYFILE=/out/alter.sql");
  TStringList files{"kept"};
  // The count covers what this call adds, not "kept". The drop file is skipped because its value
  // is empty, and HOST because it is not a file parameter.
  EXPECT_EQ(GetConnectionFiles(definitions, values, files), 3);
  EXPECT_EQ(files, (TStringList{"kept", "/out/create.sql", "/db/x.db", "/out/alter.sql"}));
  // The values hold no DATABASEDIRECTORY at all, so callers must be ready for a blank folder in
  // the list.
  TStringList folders;
  EXPECT_EQ(GetConnectionDirectories(definitions, values, folders), 1);  // empty, still counted
  EXPECT_EQ(folders, (TStringList{""}));
}
