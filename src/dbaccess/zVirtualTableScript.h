#pragma once
// "CREATE VIRTUAL TABLE name USING module(arguments)": a table a module
// serves. The model keeps it as a table of its columns whose module and
// arguments, as written, stand in the extra property ep_virtualtable.
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

class TVELSQLParser;

struct TVirtualTableStatement {
  std::string Name;       // as written: quotes and schema kept
  std::string Module;     // "rtree(id, minx, maxx)", as written
  TStringList Arguments;  // the module's arguments, each trimmed
};

// False for any other statement.
bool SplitVirtualTableStatement(std::string_view text, TVirtualTableStatement& statement);
// The arguments that name a column, as written: those of rtree and the
// full-text modules. Options ("tokenize=porter", "tokenize porter") name
// none; rtree's "+" of an auxiliary column is dropped.
TStringList VirtualTableColumns(const TVirtualTableStatement& statement);
// The script import's reading: the table with the columns its arguments
// name. False when the text is no such statement.
bool ParseCreateVirtualTable(TVELSQLParser& parser, const std::string& text);
