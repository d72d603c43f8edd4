#pragma once
// Where the repository is: the connection settings kept in the settings
// store under "RepositoryDatabase", and the local repository, an SQLite file
// below the user's local application data folder that the program makes on
// its first start.
#include <filesystem>
#include <string>

class TVELSettingsList;

// The settings store key of the repository connection.
std::string RepositoryDatabaseKey();
// <local application data>/Crovane/Repository/repository.sqlite3.
std::filesystem::path LocalRepositoryFile();
// Makes the local repository file when it is missing: private to the user
// (0600), its tables from the schema script in "localrepositoryschema"
// beside the program, all in one transaction; a file that could not be
// finished is removed. Failures are not reported (the repository commands
// then find no repository); true when the file is there afterwards.
bool PrepareLocalRepository();
// DBID of the stored connection; "builtinrepository" when none is stored.
std::string ReadRepositoryDBID();
bool IsLocalRepository(const TVELSettingsList& settings);
// The connection parameters of the repository's target with their stored
// values, DBID and WORKINGFOLDER (with a trailing "/"). A password comes
// from the application's secret lookup, never from the settings store. For
// the local repository the file is the one stored, else the local repository
// file, and then the list stays empty while that file is missing.
void LoadRepositorySettings(TVELSettingsList& settings);
// Raises, for a local repository whose file is not there, a message naming
// the file and the command that makes a repository in it.
void CheckRepositoryDatabaseFile(const TVELSettingsList& settings);
