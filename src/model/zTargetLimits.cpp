/*
 * Holds a model against what its target server refuses, and reports through the caller's callback.
 * CheckModelForTargetLimits walks the model once: a table goes to a TEntityLimits made for it
 * alone, while the code of a view or routine is judged by its opening words. Statements and
 * options share one matcher, which splits the text into words and compares them with a listed
 * entry word for word, so part of a longer word is no match. Index names and temporary tables have
 * entry points of their own, outside that walk.
 */
#include "model/zTargetLimits.h"

#include <cctype>
#include <vector>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSwitchKeys.h"
#include "model/zView.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zNameLength.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

// The cast keeps isalnum defined where char is signed and the byte is over 0x7F. Such bytes count
// as part of a word, so that a letter of several UTF-8 bytes does not split the name it stands in.
bool IsWordCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The words of a text in upper case; comments are passed over, and so is
// what stands between quotes, which names or says something and never
// opens a clause.
TStringList WordsOf(std::string_view text, std::size_t count) {
  TStringList words;
  std::size_t i = 0;
  while (i < text.size() && words.size() < count) {
    const char c = text[i];
    if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      // A line comment ends at its line break and an unclosed one takes the rest of the text; the
      // block comments and quotes below are treated alike when nothing closes them.
      const std::size_t end = text.find('\n', i);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 2;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const std::size_t end = text.find(close, i + 1);
      i = end == std::string_view::npos ? text.size() : end + 1;
      // An empty word keeps the quoted text's place: CREATE "x" VIEW gives CREATE, "", VIEW, so an
      // entry CREATE VIEW does not match across the name. A quote doubled inside a text ends one
      // piece and opens the next, which leaves two empty words.
      words.push_back("");
    } else if (IsWordCharacter(c)) {
      std::size_t end = i;
      while (end < text.size() && IsWordCharacter(text[end])) ++end;
      words.push_back(UpperCase(text.substr(i, end - i)));
      i = end;
    } else {
      // Any other mark is a word of its own: "(10)" gives "(", "10" and ")". EntryWords splits
      // only at blanks, so a listed entry must set such marks apart by blanks to match them.
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') words.push_back(std::string(1, c));
      ++i;
    }
  }
  return words;
}

// Whether the listed words (a word "!W": any word but W, or none) stand in
// `words` from `at` on.
bool WordsMatchAt(const TStringList& words, std::size_t at, const TStringList& listed) {
  for (std::size_t k = 0; k < listed.size(); ++k) {
    const std::string& word = listed[k];
    // A negated word takes up a place like any other. CREATE !TABLE matches CREATE VIEW and a lone
    // CREATE, where nothing stands in the second place, but not CREATE TABLE.
    const bool negated = !word.empty() && word.front() == '!';
    const bool present = at + k < words.size();
    if (negated) {
      if (present && SameText(words[at + k], std::string_view(word).substr(1))) return false;
    } else if (!present || !SameText(words[at + k], word)) {
      return false;
    }
  }
  return true;
}

// An entry of a definition list: its words as written, split at blanks.
TStringList EntryWords(std::string_view entry) {
  // Blank parts, as two blanks in a row leave them, are dropped: EntryText reads the first
  // character of each word without asking whether there is one.
  TStringList parts, words;
  SplitString(entry, parts, " ");
  for (const std::string& part : parts)
    if (!IsBlankText(part)) words.push_back(UpperCase(TrimView(part)));
  return words;
}

// The entry written as a user reads it: its words, the negated ones left out.
std::string EntryText(std::string_view entry) {
  std::string text;
  for (const std::string& word : EntryWords(entry)) {
    if (word.front() == '!') continue;
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

// The first entry whose words stand anywhere in the text.
std::string RefusedWords(const TStringList& refused, std::string_view text) {
  if (refused.empty() || IsBlankText(text)) return {};
  // Only the first 4096 words are searched, which bounds the work on a long text.
  const TStringList words = WordsOf(text, 4096);
  // The order of the list decides, not the place in the text: where two entries match, the one
  // listed first is named.
  for (const std::string& entry : refused) {
    const TStringList listed = EntryWords(entry);
    if (listed.empty()) continue;
    for (std::size_t at = 0; at < words.size(); ++at)
      if (WordsMatchAt(words, at, listed)) return EntryText(entry);
  }
  return {};
}

// Only the list's item is trimmed; the name is compared as it comes.
bool Listed(const TStringList& list, std::string_view name) {
  for (const std::string& item : list)
    if (SameText(TrimView(item), name)) return true;
  return false;
}

// The key prefix length written before an index column's other options,
// "(10)" of "(10) DESC"; 0 where there is none.
int32_t KeyPrefixLength(std::string_view option) {
  // For "(10) DESC" the closing bracket is at 3, so the two characters from 1 on are read and give
  // 10. "DESC", an unclosed "(10" and a bracket around something that is no number all give 0,
  // which callers take as no prefix.
  option = TrimView(option);
  if (option.empty() || option.front() != '(') return 0;
  const std::size_t close = option.find(')');
  if (close == std::string_view::npos) return 0;
  return StrToIntDef(TrimView(option.substr(1, close - 1)), 0);
}

// The column is borrowed from the table and must not be null: CheckKey reads it without asking, so
// the code that fills the list adds only columns it found. Options stays empty for a constraint,
// whose columns carry none.
struct TKeyColumn {
  const TVELAttribute* Attribute = nullptr;
  std::string Options;
};

// Two sums over the same columns. A character counts at least one byte, so AtCharBytes is never
// the smaller; CheckKey relies on this when it tests AtOneByte first.
struct TKeyBytes {
  int64_t AtOneByte = 0;   // a character a byte
  int64_t AtCharBytes = 0; // a character as many bytes as the target counts
};

// Works on one table and keeps only references and a plain pointer, so all it is given must
// outlive Run. The type list may be null: then no column's length is counted and no key is found
// too long, while the checks by type name and option still run.
class TEntityLimits {
public:
  TEntityLimits(TVELEntity& entity, const TVELDatabaseSettings& target, const TSLDatatypes* types,
                const TVELMessageEvent& callback)
      : entity_(entity), target_(target), types_(types), callback_(callback) {}

  void Run() {
    CheckColumnOptions();
    // A foreign key is checked as its relationship, which knows no name
    // length: the name the script gives its constraint is measured here.
    if (target_.enablefkconstraintnames)
      for (TVELConstraint* key : entity_.GetFKConstraints()) {
        // A key without a name is passed over, as there is nothing to measure.
        const std::string name = key->GetName();
        if (name.empty()) continue;
        const int32_t limit = target_.maxconstraintnamelength;
        // The target's own habit sets the weight: where the server does not cut, CheckName judges
        // the name against the limit; where it cuts, the script still runs and the user only gets
        // a Warning. In the second case a limit of 0 means none.
        if (!target_.cutslongnames) {
          key->CheckName(name, "Constraint name", true, true, callback_, limit, nullptr);
        } else if (limit > 0 && NameLength(name, target_.namelengthunit) > static_cast<std::size_t>(limit)) {
          const std::string_view unit = NameLengthUnitCaption(target_.namelengthunit);
          Report(*key, TVELMessageKind::Warning,
                 Fmt("Constraint name \"%s\" is too long: %s cuts it to %d%s%s.", name, target_.dbmsname,
                     static_cast<int>(limit), unit.empty() ? "" : " ", std::string(unit)));
        }
      }
    for (int i = 0; i < entity_.Indexes.Count(); ++i) {
      TVELIndex* index = entity_.GetIndex(i);
      // The key's own index says what the key says.
      if (index->IsPrimaryKeyIndex() && entity_.PKConstraint->AttributeIDs.Count() > 0) continue;
      // An index of a listed type skips all of CheckKey: column types, options and length. An
      // index with no type given is always checked.
      if (!index->IndexType.empty() && Listed(target_.UnboundIndexTypes, index->IndexType)) continue;
      std::vector<TKeyColumn> columns;
      // An index column whose attribute is not found is left out, and so does not count as a
      // column when the key's budget is worked out.
      for (int c = 0; c < index->Columns.Count(); ++c) {
        const TVELIndexColumn* column = index->GetColumn(c);
        if (const TVELAttribute* attribute = column->GetAttribute())
          columns.push_back({attribute, column->SortOption.Str()});
      }
      CheckKey(*index, "Index", columns, true);
    }
    CheckConstraintKey(*entity_.PKConstraint, "Primary key");
    for (int i = 0; i < entity_.TableConstraints.Count(); ++i) {
      TVELConstraint* constraint = entity_.GetTableConstraint(i);
      // Only unique constraints are keys here; other kinds in this list have no key length to
      // check.
      if (constraint->Kind == TVELConstraintKind::Unique) CheckConstraintKey(*constraint, "Unique constraint");
    }
  }

private:
  void Report(TVELNamedObject& object, TVELMessageKind kind, const std::string& text) {
    object.ReportMessage(kind, text, callback_);
  }

  void CheckColumnOptions() {
    if (target_.UnsupportedColumnOptions.empty()) return;
    // A target whose column template has no place for the options never
    // writes them: the clause is lost, not refused.
    const bool written = target_.SQLCreateColumn.find("%attributeoptions%") != std::string::npos;
    for (TVELAttribute* attribute : entity_.Attributes) {
      const std::string& options = attribute->GetAttributeOptions();
      // Only the first refused entry is named for a column, so a second one shows once the first
      // is removed.
      const std::string clause = RefusedWords(target_.UnsupportedColumnOptions, options);
      if (clause.empty()) continue;
      if (written)
        Report(*attribute, TVELMessageKind::Error,
               Fmt("%s has no column option %s: the column's options \"%s\" would stop the script. Remove the "
                   "option or adapt it.",
                   target_.dbmsname, clause, options));
      else
        Report(*attribute, TVELMessageKind::Warning,
               Fmt("%s has no column option %s: the column's options \"%s\" are not written.", target_.dbmsname,
                   clause, options));
    }
  }

  // Brings a constraint into the form CheckKey takes. The ids are texts: one that is no number is
  // looked up as -1, and one that finds no attribute is dropped. If none is left, nothing is
  // checked.
  void CheckConstraintKey(TVELConstraint& constraint, const char* what) {
    std::vector<TKeyColumn> columns;
    for (const std::string& id : constraint.AttributeIDs.Items())
      if (const auto* attribute = dynamic_cast<const TVELAttribute*>(entity_.Attributes.FindByID(StrToIntDef(id, -1))))
        columns.push_back({attribute, ""});
    if (!columns.empty()) CheckKey(constraint, what, columns, false);
  }

  // Null where there is no type list or the type is not in it; AddKeyBytes then leaves the column
  // out of the sum.
  const TDefRec* TypeRecord(const TVELAttribute& attribute) const {
    return types_ != nullptr ? types_->FindListName(attribute.DataType->DataType) : nullptr;
  }

  // Judges each column by its type and options, then the key as a whole by its length. A column
  // refused for its type is reported and adds no bytes, but still counts in the number of columns
  // that sets the budget, and the rest of the key is checked all the same.
  void CheckKey(TVELNamedObject& key, const char* what, const std::vector<TKeyColumn>& columns, bool isIndex) {
    TKeyBytes bytes;
    for (const TKeyColumn& column : columns) {
      const TVELAttribute& attribute = *column.Attribute;
      const std::string& type = attribute.DataType->DataType;
      // Only an index can give a prefix; for a constraint it is 0, so a type that needs one is
      // refused there every time.
      const int32_t prefix = isIndex ? KeyPrefixLength(column.Options) : 0;
      if (Listed(target_.UnindexableTypes, type)) {
        Report(key, TVELMessageKind::Error,
               Fmt("%s: column \"%s\" of type %s cannot be part of a key in %s.", what, attribute.GetName(), type,
                   target_.dbmsname));
        continue;
      }
      // The type is indexable, but only by its first part: "(100)" in the index column's options
      // lets it pass, and that prefix is then what AddKeyBytes counts.
      if (Listed(target_.PrefixIndexTypes, type) && prefix <= 0) {
        Report(key, TVELMessageKind::Error,
               isIndex ? Fmt("%s: column \"%s\" of type %s is indexed in %s only through a key prefix length, "
                             "written as the column's option: (100).",
                             what, attribute.GetName(), type, target_.dbmsname)
                       : Fmt("%s: column \"%s\" of type %s cannot be part of a key in %s without a key prefix "
                             "length, which only an index can give.",
                             what, attribute.GetName(), type, target_.dbmsname));
        continue;
      }
      if (isIndex) {
        const std::string refused = RefusedWords(target_.UnsupportedIndexColumnOptions, column.Options);
        if (!refused.empty())
          Report(key, TVELMessageKind::Error,
                 Fmt("%s: %s refuses %s in the options \"%s\" of column \"%s\".", what, target_.dbmsname, refused,
                     column.Options, attribute.GetName()));
      }
      AddKeyBytes(attribute, prefix, bytes);
    }
    const int64_t limit = KeyBudget(target_, columns.size());
    // No budget means that the target sets no length to check against.
    if (limit <= 0) return;
    const int charBytes = target_.indexkeycharbytes > 0 ? target_.indexkeycharbytes : 1;
    // The first sum is too long in any character set, the second only where characters take their
    // full width, and one message is enough. With a limit of 900 and 4 bytes a character, a text
    // of 1000 fails the first test; one of 300 passes it with 300 and fails the second with 1200.
    if (bytes.AtOneByte > limit)
      Report(key, TVELMessageKind::Error,
             Fmt("%s: its key takes %d bytes, over the %d bytes an index key holds in %s.", what,
                 static_cast<int>(bytes.AtOneByte), static_cast<int>(limit), target_.dbmsname));
    else if (bytes.AtCharBytes > limit)
      Report(key, TVELMessageKind::Error,
             Fmt("%s: its key takes up to %d bytes at %d bytes a character, over the %d bytes an index key holds "
                 "in %s: the server refuses it in a database of that character set. Shorten its columns or leave "
                 "it out.",
                 what, static_cast<int>(bytes.AtCharBytes), charBytes, static_cast<int>(limit), target_.dbmsname));
  }

  // Texts and binaries of a declared length are what makes a key long; other
  // types are left out of the sum.
  void AddKeyBytes(const TVELAttribute& attribute, int32_t prefix, TKeyBytes& bytes) const {
    // The type's group tells texts and binaries apart, so a type the list does not know adds
    // nothing.
    const TDefRec* record = TypeRecord(attribute);
    if (record == nullptr) return;
    const bool text = record->TypeGroup == TypeGroupName(TTypeGroup::String);
    const bool binary = record->TypeGroup == TypeGroupName(TTypeGroup::Binary);
    if (!text && !binary) return;
    // A prefix goes before the declared length, since only that part enters the key: a text of 200
    // with prefix 10 counts 10, or 40 at 4 bytes a character. With neither, the type's default
    // length stands in; if that is 0 too, the column is not counted.
    int32_t length = prefix > 0 ? prefix : StrToIntDef(attribute.DataType->Length, 0);
    if (length <= 0 && prefix <= 0) length = record->DefLength;
    if (length <= 0) return;
    // A text in the target's binary character set holds bytes.
    const bool bytesOnly = !IsBlankText(target_.keybinarycharset) &&
                           SameText(TrimView(attribute.DataType->CharacterSet.Str()), TrimView(target_.keybinarycharset));
    const int charBytes = target_.indexkeycharbytes > 0 && !bytesOnly ? target_.indexkeycharbytes : 1;
    // Both sums grow by the same length, but only a text is multiplied. The widening to 64 bits
    // comes before the product, which could overflow 32 bits for a very long column.
    bytes.AtOneByte += length;
    bytes.AtCharBytes += text ? static_cast<int64_t>(length) * charBytes : length;
  }

  TVELEntity& entity_;
  const TVELDatabaseSettings& target_;
  const TSLDatatypes* types_;
  const TVELMessageEvent& callback_;
};

}  // namespace

// Any other value, a blank one included, means that index names share a wider scope than the
// table.
bool IndexNamesPerTable(const TVELDatabaseSettings& target) { return SameText(TrimView(target.indexnamescope), "table"); }

void CheckIndexNamesUnique(TVELDataDictionary& model, const TVELMessageEvent& callback) {
  // With no settings the stricter rule holds: names are compared across the whole model.
  if (model.DatabaseSettings != nullptr && IndexNamesPerTable(*model.DatabaseSettings)) {
    for (TVELNamedObject* object : model)
      if (auto* entity = dynamic_cast<TVELEntity*>(object)) ::CheckQualifiedNamesUnique(entity->Indexes, "Index name", callback);
    return;
  }
  // One list of the indexes of all tables, so that a name used in two tables is found as taken
  // twice.
  TVELObjectRefs indexes;
  model.GetAllIndexes(indexes);
  ::CheckQualifiedNamesUnique(indexes, "Index name", callback);
}

TStringList StatementOpening(std::string_view code, std::size_t count) {
  // Two words more than asked for, since OR REPLACE may be taken out again. For CREATE OR REPLACE
  // AGGREGATE f and a count of 2, four words are read, two erased, and CREATE AGGREGATE is left.
  // Without OR the surplus is cut at the end.
  TStringList words = WordsOf(code, count + 2);
  if (words.size() >= 3 && words[0] == "CREATE" && words[1] == "OR" && (words[2] == "REPLACE" || words[2] == "ALTER"))
    words.erase(words.begin() + 1, words.begin() + 3);
  if (words.size() > count) words.resize(count);
  return words;
}

std::string RefusedStatement(const TStringList& refused, std::string_view code) {
  if (refused.empty() || IsBlankText(code)) return {};
  // Matched from the first word only, unlike RefusedWords, so that a listed statement named deeper
  // in the code does not count. Eight words are kept; an entry that asks for a word beyond them
  // finds no match.
  const TStringList opening = StatementOpening(code, 8);
  for (const std::string& entry : refused) {
    const TStringList listed = EntryWords(entry);
    if (!listed.empty() && WordsMatchAt(opening, 0, listed)) return EntryText(entry);
  }
  return {};
}

void CheckModelForTargetLimits(TVELDataDictionary& model, const TVELMessageEvent& callback) {
  // Without settings there are no limits to check against.
  if (model.DatabaseSettings == nullptr) return;
  const TVELDatabaseSettings& target = *model.DatabaseSettings;
  for (TVELNamedObject* object : model) {
    if (auto* entity = dynamic_cast<TVELEntity*>(object)) {
      TEntityLimits(*entity, target, model.DataTypes.get(), callback).Run();
      continue;
    }
    auto* code = dynamic_cast<TVELCodeObject*>(object);
    if (code == nullptr) continue;
    // Only for the wording of the message; any code object is checked, whatever its kind.
    const char* kind = dynamic_cast<TVELView*>(object) != nullptr        ? "view"
                       : dynamic_cast<TVELProcedure*>(object) != nullptr ? "routine"
                                                                         : "object";
    const std::string statement = RefusedStatement(target.UnsupportedStatements, code->Code);
    if (statement.empty()) continue;
    code->ReportMessage(TVELMessageKind::Error,
                        Fmt("%s has no statement %s: the code of %s \"%s\" would stop the script. Adapt it for %s or "
                            "leave it out of the generation.",
                            target.dbmsname, statement, kind, code->GetName(), target.dbmsname),
                        callback);
  }
}

std::string TemporaryTableMadePermanent(const TVELEntity& table, const TVELDatabaseSettings& target) {
  const std::string temporary = table.ExtraProps.GetValue("ep_temporary");
  // The template tells whether the target can make such a table: with a place for %temporary% the
  // kind is written and there is nothing to say. The text is returned, not reported, so that each
  // caller can send it its own way.
  if (IsBlankText(temporary) || target.SQLCreateTable.find("%temporary%") != std::string::npos) return {};
  return Fmt("Table \"%s\" is a global temporary table (ON COMMIT %s), which %s does not make: the create script "
             "makes it as a permanent table.",
             table.GetName(), table.ExtraProps.GetValue("ep_oncommit"), target.dbmsname);
}
