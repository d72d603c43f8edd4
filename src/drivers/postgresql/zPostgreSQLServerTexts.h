#pragma once
// The PostgreSQL server's own form of checks, defaults and view queries:
// each text is put on a temporary object inside a transaction that is
// rolled back, and read back through the server's deparse functions
// (pg_get_constraintdef, pg_get_expr, pg_get_viewdef). The database is left
// as it was; answers are remembered per object and text.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "compare/zServerTexts.h"

class TDBConnection;

class TPostgreSQLServerTexts : public TVELServerTexts {
public:
  // The connection stays the caller's and must be connected while asked.
  explicit TPostgreSQLServerTexts(TDBConnection& connection) : connection_(connection) {}

  std::string TableCheck(const TVELEntity& table, const std::string& expression) override;
  std::string ColumnDefault(const TVELAttribute& column, const std::string& expression) override;
  void NormaliseTable(TVELEntity& table) override;
  std::string DomainCheck(const TVELDomain& domain, const std::string& expression) override;
  std::string ViewQuery(const TVELView& view, const std::string& query) override;
  // NULL, also cast to a type as the server writes it (NULL::character
  // varying), where a cast to a length-limited type keeps it.
  bool IsNullDefault(const std::string& serverForm) const override;
  // pg_get_expr of the condition on an index of a temporary copy of the
  // table (the form pg_get_indexdef writes after WHERE).
  std::string IndexPredicate(const TVELIndex& index, const std::string& predicate) override;
  // pg_get_expr of the expression on a generated column added to a
  // temporary copy of the table.
  std::string GeneratedExpression(const TVELAttribute& column, const std::string& expression) override;
  // pg_get_expr of the bound of a temporary partition of a temporary copy
  // of the parent, partitioned as the model's parent is: a bound's values
  // come back in the session's time zone, whatever offset they were
  // written with.
  std::string PartitionBound(const TVELEntity& partition, const TVELEntity& parent,
                             const std::string& bound) override;
  // pg_get_partkeydef of a temporary copy of the table partitioned so.
  std::string PartitionKey(const TVELEntity& table, const std::string& key) override;
  void CompleteSequence(TVELSequence& sequence) override;
  // pg_get_functiondef of the routine its CREATE [OR REPLACE] FUNCTION or
  // PROCEDURE statement makes; no other statement is run. An aggregate's
  // CREATE [OR REPLACE] AGGREGATE is read back as the catalogue import
  // writes it.
  std::string RoutineCode(const TVELProcedure& routine, const std::string& code) override;
  // pg_get_triggerdef of the trigger its CREATE [OR REPLACE] TRIGGER
  // statement makes (servers from 14 on, which can replace one).
  std::string TriggerCode(const TVELTrigger& trigger, const std::string& code) override;
  // "<table>_<column>_check", the name the server gives such a check.
  std::string ColumnCheckName(const TVELEntity& table, const TVELAttribute& column) override;
  // "<table>_pkey", "<table>_<columns>_key", "<table>_<columns>_fkey",
  // "<table>[_<column>]_check", cut to the server's name length as it cuts.
  std::string UnnamedConstraintName(const TVELEntity& table, int kind,
                                    const std::vector<std::string>& columns) override;
  // SMALLSERIAL, SERIAL and BIGSERIAL, their "<table>_<column>_seq" and its
  // settings: step 1 from 1 up to the type's largest value (or bigint's, as
  // servers before 10 made it), cache 1, no cycle.
  std::string SerialType(const std::string& integerType) override;
  std::string SerialSequenceName(const TVELEntity& table, const TVELAttribute& column) override;
  bool IsSerialSequence(const TVELSequence& sequence, const std::string& integerType) override;
  // pg_sequences.start_value; "" on a server without that view.
  std::string SequenceStart(const TVELSequence& sequence) override;

private:
  // Runs the statements in a transaction that is rolled back, and answers
  // the first field of the last one's first row; "" when any fails.
  std::string Ask(const std::string& key, std::initializer_list<std::string> statements);

  // The aggregate the statement makes, as the catalogue import writes it;
  // "" when the server refuses the statement or has several of the name.
  std::string AggregateCode(const TVELProcedure& routine, const std::string& statement);

  TDBConnection& connection_;
  std::map<std::string, std::string> answers_;
};
