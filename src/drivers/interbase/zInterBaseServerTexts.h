#pragma once
// The Firebird server's own form of a model: it keeps checks, defaults and
// view queries as their authors wrote them, but folds the names a script
// writes bare to upper case, keeps a column's check as a check of its table,
// gives a column the database's character set where the script named none,
// and lists a view's column names before its query. A view is read back by
// making it inside a transaction that is rolled back.
#include <map>
#include <string>
#include <string_view>

#include "compare/zServerTexts.h"

class TDBConnection;

// A table trigger's statement in the form the catalogue import writes it
// (CREATE TRIGGER %triggername% FOR table, its timing, then its source from
// AS on); "" where its header is not one of a table trigger.
std::string InterBaseTriggerServerForm(std::string_view code, const std::string& table);

class TInterBaseServerTexts : public TVELServerTexts {
public:
  // The connection stays the caller's and must be connected while asked.
  explicit TInterBaseServerTexts(TDBConnection& connection) : connection_(connection) {}

  // The server keeps a check as written, but the catalogue import reads it
  // without the blanks and line breaks around it.
  std::string TableCheck(const TVELEntity& table, const std::string& expression) override;
  std::string ColumnDefault(const TVELAttribute& /*column*/, const std::string& /*expression*/) override { return {}; }
  std::string DomainCheck(const TVELDomain& /*domain*/, const std::string& /*expression*/) override { return {}; }
  std::string ViewQuery(const TVELView& /*view*/, const std::string& /*query*/) override { return {}; }
  // The view made under a name of ours, read back as the catalogue import
  // writes it: its column names and its source after AS.
  std::string ViewCode(const TVELView& view, const std::string& code) override;
  // The trigger's header as the catalogue import writes it: CREATE TRIGGER,
  // its table by the name the server keeps, its timing with the defaults
  // (ACTIVE, POSITION 0) left out, then the source from AS on.
  std::string TriggerCode(const TVELTrigger& trigger, const std::string& code) override;
  void NormaliseNames(TVELDataDictionary& model) override;
  // Leaves out a column's character set where it is the database's.
  void NormaliseTable(TVELEntity& table) override;
  bool KeepsColumnChecksAsTableChecks() const override { return true; }

private:
  std::string DefaultCharacterSet();

  TDBConnection& connection_;
  std::map<std::string, std::string> answers_;
  bool charsetRead_ = false;
  std::string charset_;
};
