#pragma once
// The SQL Server script: scripts unwrapped from sp_executesql, stripped of
// the comments T-SQL has ("--" and "/*...*/"), and cut into statements at
// ";", at lines holding only GO and before a line starting CREATE or ALTER
// outside parentheses. A procedure, function or trigger body holds ";" and
// statements of its own, so it runs to the next GO line.
#include <string>
#include <string_view>

#include "dbaccess/zDBScript.h"

// The statements of T-SQL text whose literals and bracketed names were cut
// out: trimmed, without their ";" or GO, empty ones left out.
TStringList SplitTSQLStatements(std::string_view text);

// The batches of T-SQL text: the parts between lines holding only GO
// (outside literals and comments), trimmed, empty ones left out. GO is a
// command of the client tools, which the server itself does not know.
TStringList SplitTSQLBatches(std::string_view text);

class TMSSQLScript : public TDBScript {
public:
  explicit TMSSQLScript(TDBConnection* connection) : TDBScript(connection) {}

  // Removes the lines that wrap a statement in sp_executesql, then the
  // comments; "'" opens, closes and escapes a literal.
  void PreprocessScript() override;
  // SplitTSQLStatements; nothing is joined to the statement before it.
  void SplitStatements() override;
};
