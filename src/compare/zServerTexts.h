#pragma once
// Checks, defaults and view queries compared by what they mean, not by how
// they are spelt. A server keeps such a text in a normal form of its own (a
// model's "VALUE LIKE '%@%'" comes back as "((VALUE)::text ~~ '%@%'::text)"),
// so a model and the import of the database its own script made would differ
// in every one of them. Where a live server is at hand, both sides' texts
// are written in the form that server gives them, and then compare alike.
#include <map>
#include <string>
#include <utility>
#include <vector>

class TVELAttribute;
class TVELDataDictionary;
class TVELDomain;
class TVELEntity;
class TVELIndex;
class TVELProcedure;
class TVELTrigger;
class TVELSequence;
class TVELView;

// A driver's way of asking its server. Each answers the server's form of
// the text, or "" when the server would not take it (the text is then
// compared as written, and a real difference shows).
class TVELServerTexts {
public:
  virtual ~TVELServerTexts() = default;
  virtual std::string TableCheck(const TVELEntity& table, const std::string& expression) = 0;
  virtual std::string ColumnDefault(const TVELAttribute& column, const std::string& expression) = 0;
  virtual std::string DomainCheck(const TVELDomain& domain, const std::string& expression) = 0;
  // The query of a view, the part after its header's AS.
  virtual std::string ViewQuery(const TVELView& view, const std::string& query) = 0;
  // The view's whole statement as the server writes it back, where its
  // header holds more than the query tells (column names); "" to take the
  // query alone (ViewQuery).
  virtual std::string ViewCode(const TVELView& /*view*/, const std::string& /*code*/) { return {}; }
  // Names as the server keeps them, before anything is compared (a server
  // that folds the names a script writes bare).
  virtual void NormaliseNames(TVELDataDictionary& /*model*/) {}
  // Whether the server keeps a column's check as a check of its table.
  virtual bool KeepsColumnChecksAsTableChecks() const { return false; }
  // Whether a default in the server's form is the null value and nothing
  // else: a column whose default is null takes null when no value is given,
  // as one without a default does.
  virtual bool IsNullDefault(const std::string& serverForm) const;
  // The condition of a partial index (the text after its WHERE); "" where
  // the server will not say.
  virtual std::string IndexPredicate(const TVELIndex& /*index*/, const std::string& /*predicate*/) { return {}; }
  // The routine's whole statement as the server writes it back; "" where
  // the server will not say.
  virtual std::string RoutineCode(const TVELProcedure& /*routine*/, const std::string& /*code*/) { return {}; }
  // The expression of a generated column (the text inside its GENERATED
  // ALWAYS AS), and a partition's bound (FOR VALUES ...) under its parent,
  // as the server writes them back; "" where the server will not say.
  virtual std::string GeneratedExpression(const TVELAttribute& /*column*/, const std::string& /*expression*/) {
    return {};
  }
  virtual std::string PartitionBound(const TVELEntity& /*partition*/, const TVELEntity& /*parent*/,
                                     const std::string& /*bound*/) {
    return {};
  }
  // A partitioned table's partitioning clause (after PARTITION BY).
  virtual std::string PartitionKey(const TVELEntity& /*table*/, const std::string& /*key*/) { return {}; }
  // The same for a table's trigger.
  virtual std::string TriggerCode(const TVELTrigger& /*trigger*/, const std::string& /*code*/) { return {}; }
  // Fills in the settings the server gives a sequence that the model leaves
  // open (its bounds and cache); nothing where the server will not say.
  virtual void CompleteSequence(TVELSequence& /*sequence*/) {}
  // The name the server gives a check written on the column without a name
  // of its own; "" where it gives none the model can know.
  virtual std::string ColumnCheckName(const TVELEntity& /*table*/, const TVELAttribute& /*column*/) { return {}; }
  // The start the server keeps for a sequence of the database (its import
  // reads the value the sequence has reached); "" where it will not say.
  virtual std::string SequenceStart(const TVELSequence& /*sequence*/) { return {}; }
  // The name the server gives a primary key, unique key, foreign key or
  // table check written without one, from the table and the key's columns
  // (for a check, the columns its expression reads); "" where the server
  // gives none the model can know.
  virtual std::string UnnamedConstraintName(const TVELEntity& /*table*/, int /*kind*/,
                                            const std::vector<std::string>& /*columns*/) {
    return {};
  }
  // The type a column of the integer type takes where the server counts it
  // by a sequence made for it alone (a serial column), the name it gives
  // that sequence, and whether a sequence has the settings it gives one;
  // "" / false where the server has no such columns.
  virtual std::string SerialType(const std::string& /*integerType*/) { return {}; }
  virtual std::string SerialSequenceName(const TVELEntity& /*table*/, const TVELAttribute& /*column*/) { return {}; }
  virtual bool IsSerialSequence(const TVELSequence& /*sequence*/, const std::string& /*integerType*/) { return false; }
  // Spells the table's options (and what follows from them) as the server
  // means them: what only repeats the server's defaults is left out.
  virtual void NormaliseTable(TVELEntity& /*table*/) {}
  // Whether the server makes an index for a foreign key that has none, named
  // after the key (or, for a key without a name, after its first column).
  virtual bool IndexesForeignKeys() const { return false; }
  // Whether the name is one the server gives a foreign key written without
  // one; the index it makes for such a key takes the key's first column's
  // name.
  virtual bool IsGivenKeyName(const TVELEntity& /*table*/, const std::string& /*name*/) const { return false; }
  // Whether the server keeps a unique key as a unique index of the key's
  // name (of its first column's where the key has none).
  virtual bool KeepsUniqueKeysAsIndexes() const { return false; }
};

// The query of a view's code and the header before it: "CREATE [OR REPLACE]
// VIEW name [(columns)] AS"; both empty when the code has no such header.
std::pair<std::string, std::string> SplitViewCode(const std::string& code);

// Rewrites the model's column and table checks, column defaults, generated
// columns' expressions, partitions' bounds, domain checks, partial indexes'
// conditions, view queries (materialized ones too), routines (aggregates
// too), triggers and sequence settings in the server's form; the model's other texts stay as
// they are. A column default that is only the null value goes, unless it
// overrides a default of the column's domain. A table check that carries the name
// the server gives a column's unnamed check, on a column without a check,
// becomes that column's check again: the server keeps a column check as
// such a table check. A key or check without a name takes the one the
// server gives it. A column counted by nextval of a sequence that the server
// would have made for it as a serial column (its name and settings) becomes
// that serial column, and the sequence goes: the server keeps the two as
// one, and its catalogue reads a serial column. Where the server makes an index for a foreign key, an
// index of that name on exactly the key's columns is left out: the server
// keeps it for the key, and no model draws it. Where the server keeps a
// unique key as a unique index, the key becomes that index.
void NormaliseServerTexts(TVELDataDictionary& model, TVELServerTexts& server);

// The database's sequences take the start the server keeps for them: the
// import reads the value each has reached, which moves with every row and
// is no difference from the model.
void UseServerSequenceStarts(TVELDataDictionary& database, TVELServerTexts& server);
