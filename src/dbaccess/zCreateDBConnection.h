#pragma once
// The connection factory: the driver name of a target definition ("drivername")
// gives the connection class of its driver. The table is filled by one
// explicit registration function, RegisterDBDrivers (drivers/zRegisterDrivers),
// which the program's start and the test programs call before the first
// connection is made: the drivers sit above this folder, and a static library
// would drop drivers that registered themselves from static objects.
#include <functional>
#include <memory>
#include <string_view>

#include "dbaccess/zDBDrivers.h"

class TVELDataDictionary;
class TVELSettingsList;

using TDBConnectionConstructor = std::function<std::unique_ptr<TDBConnection>()>;

// Adds or replaces a driver (exact-case name); tests register fakes.
void RegisterDBDriver(std::string_view driverName, TDBConnectionConstructor constructor);
void UnregisterDBDriver(std::string_view driverName);

// A new connection for the driver name, compared exactly, case included; the
// caller owns it. Raises "Invalid database driver. Database driver "<name>"
// not found." for an unknown name.
std::unique_ptr<TDBConnection> CreateDBConnection(std::string_view driverName);

// The explanation for an import that found nothing, by driver name; empty
// for drivers that have none.
std::string EmptyImportAdvice(std::string_view driverName);
// Raises the advice when an import left the model without any top-level
// object and the "drivername" of its target has advice.
void ShowEmptyImportAdvice(const TVELDataDictionary& model);
// The same decision on the object count and driver name alone.
void ShowEmptyImportAdvice(int modelObjectCount, std::string_view driverName);

// Imports a DDL script file into the model through the script import, fix-ups
// and rebuild included. The file name is a native path; blanks around it are
// removed. A missing file raises "Database structure dump file (sql file)
// "<name>" does not exist." before the model is touched; faults of the
// script itself only reach the message lines, which receive the run's log
// when given. The lines carry no kind but Error's: warnings, when given,
// receive the Warning entries apart, each led by its object's display name
// and " : " as an Error line is.
void ImportSQLFile(TVELDataDictionary& model, const TVELSettingsList* importOptions, std::string_view fileName,
                   const TVELObjectAddedEvent& onObjectAdded, TStringList* messages, TStringList* warnings = nullptr);

// Imports the live database into the model through the catalogue of the
// driver of the model's target. Parameters are copied into the connection;
// without table names every table of the database is imported, an empty list
// imports none; without options every option is on. Connection faults and a
// missing target id raise; faults of the catalogue are Error lines of the
// run, which reach the message lines (when given) before anything else is
// raised. With "CheckWhetherImportWasSuccessFul" "1" an import that found
// nothing and logged no Error raises the driver's advice. Warnings, when
// given, receive the Warning entries as ImportSQLFile gives them.
void ImportDatabase(TVELDataDictionary& model, const TVELSettingsList& parameters,
                    const TVELSettingsList* importOptions, const TVELObjectAddedEvent& onObjectAdded,
                    const TStringList* tableNames, TStringList* messages, TStringList* warnings = nullptr);
