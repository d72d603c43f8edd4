#pragma once
// The MariaDB / MySQL server's own form of checks, defaults, view queries
// and table options. Checks and defaults are put on a temporary copy of the
// table (CREATE TEMPORARY TABLE ... LIKE, which commits nothing and is the
// session's alone) and read back as SHOW CREATE TABLE and SHOW COLUMNS give
// them, which is how the catalogue import reads them. The server has no
// temporary views: a view query is given as the optimiser writes it back
// after EXPLAIN EXTENDED, inside a transaction that is rolled back, and the
// database's own view query is asked the same way, so the two compare in
// one form.
#include <map>
#include <string>
#include <vector>

#include "compare/zServerTexts.h"

class TDBConnection;

class TMySQLServerTexts : public TVELServerTexts {
public:
  // The connection stays the caller's and must be connected while asked.
  explicit TMySQLServerTexts(TDBConnection& connection) : connection_(connection) {}

  std::string TableCheck(const TVELEntity& table, const std::string& expression) override;
  std::string ColumnDefault(const TVELAttribute& column, const std::string& expression) override;
  // The server has no domains.
  std::string DomainCheck(const TVELDomain& /*domain*/, const std::string& /*expression*/) override { return {}; }
  std::string ViewQuery(const TVELView& view, const std::string& query) override;
  // Leaves out the table options and column character sets and collations
  // that are the server's defaults for the table, and puts its triggers in
  // the order the server lists them (by event and moment).
  void NormaliseTable(TVELEntity& table) override;
  bool IndexesForeignKeys() const override { return true; }
  // A foreign key without a name is "<table>_ibfk_<n>", n one above the
  // highest the table's keys have so far.
  std::string UnnamedConstraintName(const TVELEntity& table, int kind,
                                    const std::vector<std::string>& columns) override;
  // Also a name given under another (the table's former) name.
  bool IsGivenKeyName(const TVELEntity& table, const std::string& name) const override;
  bool KeepsUniqueKeysAsIndexes() const override { return true; }
  // The statement as the server gives it back: CREATE TRIGGER and the
  // text from the trigger's name on, as written.
  std::string TriggerCode(const TVELTrigger& trigger, const std::string& code) override;
  // MariaDB's sequence settings where the model leaves them open, and the
  // words that only repeat them (NOCYCLE, CACHE 0) in one spelling.
  void CompleteSequence(TVELSequence& sequence) override;
  // The start kept in the sequence's own row.
  std::string SequenceStart(const TVELSequence& sequence) override;

private:
  // Runs the statements on a temporary copy of the table, then `reading`,
  // and answers the field of its first row; "" when any statement fails. The
  // copy is dropped on every way out.
  std::string AskOnCopy(const std::string& key, const TVELEntity& table, const std::vector<std::string>& statements,
                        const std::string& reading, int field);
  // The server's defaults for a table: engine, character set, collation.
  void ReadDefaults();
  // The collation a column of the character set takes when it names none;
  // "" when the server does not say.
  std::string DefaultCollation(const std::string& charset);

  TDBConnection& connection_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, std::string> defaultCollations_;
  bool defaultsRead_ = false;
  std::string engine_, charset_, collation_;
};
