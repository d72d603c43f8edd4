#pragma once
// The thin reader of MS Access files on libmdb. Files are only ever opened
// read-only: nothing here writes to one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/msaccess/zMSAccessSchema.h"

// "Cannot open MS Access database "<file>"."
std::string CannotOpenAccessText(std::string_view engineFileName);

// The catalogue of the file: every table, system table, linked table and
// query by name; the columns, properties and indexes of the tables; the rows
// of MSysRelationships. Raises CannotOpenAccessText for a file libmdb cannot
// open or catalogue and for catalogue data that does not fit the file.
TAccessCatalogue ReadAccessCatalogue(const std::filesystem::path& file, std::string_view engineFileName);

struct TAccessSelectResult {
  std::vector<std::string> Columns;
  std::vector<std::vector<std::string>> Rows;
};
// Runs one SELECT through libmdb's SQL reader; texts in engine encoding.
// Raises the reader's message when it refuses the statement.
TAccessSelectResult RunAccessSelect(const std::filesystem::path& file, std::string_view engineFileName,
                                    std::string_view statement);
