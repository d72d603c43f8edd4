#pragma once
// The thin reader of MS Access files on libmdb. Files are only ever opened
// read-only: nothing here writes to one. libmdb trusts the sizes and page
// numbers it finds, so a damaged file can crash it: this unit is built into
// the reader program only (zMSAccessReader.h runs it), never into the
// program that holds the user's work.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/msaccess/zMSAccessRecords.h"

// The catalogue of the file: every table, system table, linked table and
// query by name; the columns, properties and indexes of the tables; the rows
// of MSysRelationships. Raises CannotOpenAccessText for a file libmdb cannot
// open or catalogue and for catalogue data that does not fit the file.
TAccessCatalogue ReadAccessCatalogue(const std::filesystem::path& file, std::string_view engineFileName);

// Runs one SELECT through libmdb's SQL reader; texts in engine encoding.
// Raises the reader's message when it refuses the statement.
TAccessSelectResult RunAccessSelect(const std::filesystem::path& file, std::string_view engineFileName,
                                    std::string_view statement);
