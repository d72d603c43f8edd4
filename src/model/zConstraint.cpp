/*
 * Turns a constraint into its SQL texts, list columns and XML, and reads, copies, matches and
 * checks it, with its kind and level choosing the branch in nearly every method. The owner
 * supplies the context: the entity and its columns are reached through an entity, an attribute or
 * a relationship, and the target's settings decide which names and options count. Column texts
 * pass through ColumnIDsInOrder, so that a primary key follows the entity's key order. For targets
 * that fold unquoted names, WritesNameBare also decides whether a name goes without delimiters, by
 * scanning the model's checks and code; a TNameUseScope opened around a run keeps the model-wide
 * part of that scan.
 */
#include "model/zConstraint.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

#include "elements/zXMLTagIndex.h"
#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zNameTemplates.h"
#include "model/zRelationship.h"
#include "sqltext/zSQLTextUtils.h"
#include "targets/zDDLUtils.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zQuoting.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// The position in the table is the number of the kind: ConstraintKindName reads it that way and
// SetPropertyValue turns a position back into a kind, so the order must stay that of the
// enumeration. The level names below work the same.
const std::array<std::string, 7> kKindNames = {"Unknown",     "Check",    "Unique", "Primary Key",
                                               "Foreign Key", "Not Null", "Default"};
const std::array<std::string, 3> kLevelNames = {"Unknown", "Column Constraint", "Table Constraint"};

std::string EntityName(const TVELEntity* entity) { return entity ? entity->GetName() : std::string(); }

bool InList(const TStringList& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The characters that join a word to its neighbour for the VALUE search.
bool JoinsValueWord(char c) { return IsAsciiLetterOrDigit(c) || c == '_' || c == '"' || c == '\''; }

// Bytes of the upper half are letters of the code page (or near enough):
// they join names rather than separate them.
bool IsNameChar(char c) { return IsAsciiLetterOrDigit(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80; }

// The text with the contents of single-quoted literals (a doubled quote
// inside counts as one character) blanked, so that a name inside one is not
// taken for a column; positions stay those of the original text.
std::string BlankQuotedLiterals(std::string_view text) {
  std::string out(text);
  bool inside = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\'') {
      if (inside && i + 1 < out.size() && out[i + 1] == '\'') {
        // A doubled quote is blanked as a pair and the scan stays inside the literal: 'b''c'
        // becomes its two outer quotes with four blanks between. Taking the two quotes one by one
        // would end the literal early and start another.
        out[i] = out[i + 1] = ' ';
        ++i;
        continue;
      }
      // The outer quotes themselves are kept. A literal that is never closed blanks the rest of
      // the text.
      inside = !inside;
    } else if (inside) {
      out[i] = ' ';
    }
  }
  return out;
}

bool ContainsWord(std::string_view text, std::string_view word) {
  if (word.empty()) return false;
  // A hit inside a longer name is passed over and the search resumes one character on: for ID in
  // "ORDER_ID > ID" the hit at 6 follows an underscore and is refused, the one at 11 counts. The
  // comparison is by exact case, so the caller folds both sides first.
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool before = at > 0 && IsNameChar(text[at - 1]);
    const bool after = at + word.size() < text.size() && IsNameChar(text[at + word.size()]);
    if (!before && !after) return true;
  }
  return false;
}

// The entry a reference "%s<digits>%" of ExtractLiterals stands for, when
// one starts at the position; the length of the reference goes to length.
const std::string* ReferenceAt(std::string_view text, std::size_t at, const TStringList& table, std::size_t& length) {
  // Covers the reads of the two characters after the position; the digits and the closing percent
  // sign have bounds tests of their own.
  if (at + 3 > text.size() || text[at] != '%' || (text[at + 1] != 's' && text[at + 1] != 'S')) return nullptr;
  std::size_t end = at + 2;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // More digits than any table holds cannot be a reference (and would overflow).
  if (end == at + 2 || end - at - 2 > 9 || end >= text.size() || text[end] != '%') return nullptr;
  const std::size_t entry = std::stoul(std::string(text.substr(at + 2, end - at - 2)));
  // Set even when the number lies beyond the table and the result is none, so callers test the
  // pointer before they use the length.
  length = end + 1 - at;
  return entry < table.size() ? &table[entry] : nullptr;
}

// The characters next to a word as the text had them before its literals
// and bracketed names were set aside.
char OriginalCharBefore(std::string_view text, std::size_t at, const TStringList& table) {
  // The start of the text counts as a blank, as does its end in OriginalCharAfter, so a word there
  // stands alone on that side.
  if (at == 0) return ' ';
  if (text[at - 1] == '%') {
    // The character just before the word is the closing percent sign, so the search for the
    // opening one starts a place further left. In "%s0%VALUE" the word is at 4, the opening sign
    // is found at 0 with length 4, and 0 + 4 meets the word: the last character of entry 0 is the
    // neighbour. A percent sign that ends no such reference counts as itself.
    const std::size_t open = text.rfind('%', at >= 2 ? at - 2 : 0);
    std::size_t length = 0;
    if (open != std::string_view::npos && open < at - 1) {
      const std::string* entry = ReferenceAt(text, open, table, length);
      if (entry != nullptr && open + length == at && !entry->empty()) return entry->back();
    }
  }
  return text[at - 1];
}

char OriginalCharAfter(std::string_view text, std::size_t at, const TStringList& table) {
  if (at >= text.size()) return ' ';
  std::size_t length = 0;
  const std::string* entry = ReferenceAt(text, at, table, length);
  return entry != nullptr && !entry->empty() ? entry->front() : text[at];
}

// Each stand-alone VALUE (any case) becomes the column's name; the search
// goes on after the inserted name.
std::string ReplaceValueWord(std::string_view text, std::string_view columnName, const TStringList& table) {
  // With the column name price, "VALUE > 0 AND VALUE_MAX > 1" becomes "price > 0 AND VALUE_MAX >
  // 1": the underscore joins the second word to its neighbour. The quote characters join too, so a
  // quoted VALUE is left as a name or literal.
  std::string out(text);
  std::size_t from = 0;
  while (true) {
    // Found in the text itself: an upper-cased copy may differ in length
    // ("ı" is two bytes, "I" one) and would place the cut elsewhere.
    const std::size_t found = FindTextFrom("VALUE", out, static_cast<long long>(from) + 1);
    if (found == 0) break;
    // FindTextFrom counts positions from 1 and gives 0 for no hit; here they count from 0.
    const std::size_t at = found - 1;
    if (JoinsValueWord(OriginalCharBefore(out, at, table)) || JoinsValueWord(OriginalCharAfter(out, at + 5, table))) {
      from = at + 5;
      continue;
    }
    out.replace(at, 5, columnName);
    // Starting again at the inserted name would find a VALUE inside it: a column called "net value
    // sum" would be put into itself without end.
    from = at + columnName.size();
  }
  return out;
}

void ReplaceAllChars(std::string& text, char what, std::string_view with) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c == what) out.append(with);
    else out += c;
  text = std::move(out);
}

struct TKindNames {
  TVELConstraintKind Kind;
  const char* Template;
  const char* Value;  // nullptr where the kind has no value name
  const char* Options;
};

const std::array<TKindNames, 6> kKindPropertyNames = {{
    {TVELConstraintKind::PrimaryKey, "PKNameTemplate", nullptr, "PKConstraintOptions"},
    {TVELConstraintKind::NotNull, "NotNullConstraintNameTemplate", nullptr, nullptr},
    {TVELConstraintKind::Check, "CheckConstraintNameTemplate", "CheckConstraintValue", "CheckConstraintOptions"},
    {TVELConstraintKind::Default, "DefaultConstraintNameTemplate", "DefaultConstraintValue",
     "DefaultConstraintOptions"},
    {TVELConstraintKind::Unique, "UniqueConstraintNameTemplate", "UniqueConstraintValue", "UniqueConstraintOptions"},
    {TVELConstraintKind::ForeignKey, "FKConstraintNameTemplate", "FKConstraintValue", "FKConstraintOptions"},
}};

bool SameOptionalText(std::string_view name, const char* candidate) {
  return candidate != nullptr && SameText(name, candidate);
}

// What a kind-specific property name stands for: 0 none, 1 the template,
// 2 the value, 3 the options; kindMatches tells whether it is this kind's.
int KindPropertyOf(std::string_view name, TVELConstraintKind kind, bool& kindMatches) {
  // The whole table is searched, not just the row of the given kind, so that a name belonging to
  // another kind is recognised as well. The callers then treat it as empty or ignore it instead of
  // passing it on to the base class. kindMatches is written on a hit alone.
  for (const TKindNames& k : kKindPropertyNames) {
    int what = 0;
    if (SameText(name, k.Template)) what = 1;
    else if (SameOptionalText(name, k.Value)) what = 2;
    else if (SameOptionalText(name, k.Options)) what = 3;
    if (what != 0) {
      kindMatches = k.Kind == kind;
      return what;
    }
  }
  return 0;
}

}  // namespace

const std::string& ConstraintKindName(TVELConstraintKind kind) {
  // A kind read from a file is cast from its number as it stands; one past the table gets the name
  // at 0, "Unknown".
  const auto i = static_cast<std::size_t>(kind);
  return kKindNames[i < kKindNames.size() ? i : 0];
}

const std::string& ConstraintLevelName(TVELConstraintLevel level) {
  const auto i = static_cast<std::size_t>(level);
  return kLevelNames[i < kLevelNames.size() ? i : 0];
}

TVELConstraint::TVELConstraint(TVELObject* owner) : TVELDatabaseObject(owner) {
  UseNameTemplate = true;
  ObjectType = TVELObjectType::Constraint;
}

TVELEntity* TVELConstraint::GetEntity() const {
  if (auto* entity = dynamic_cast<TVELEntity*>(Owner)) return entity;
  if (auto* attribute = dynamic_cast<TVELAttribute*>(Owner)) return dynamic_cast<TVELEntity*>(attribute->Owner);
  // A foreign key is declared in the table that holds its columns, which is the child of the
  // relationship. An owner of another class, such as a domain, leaves the constraint without an
  // entity.
  if (const auto* relationship = dynamic_cast<const TVELRelationship*>(Owner)) return relationship->GetChildEntity();
  return nullptr;
}

TVELAttributeIDs& TVELConstraint::GetAttributeIDs() {
  // The entity is set anew on each access, so that the identifiers are resolved against the
  // present owner. The const methods cannot do this and set it on a copy in ColumnIDsInOrder.
  AttributeIDs.Entity = GetEntity();
  return AttributeIDs;
}

bool TVELConstraint::IsNameSupported() const {
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  // Without settings no name counts as supported, and GetName then gives empty text.
  if (s == nullptr) return false;
  switch (Kind) {
    case TVELConstraintKind::Check:
      return Level == TVELConstraintLevel::TableConstraint ? s->enablechecktableconstraintnames
                                                           : s->enablecheckcolumnconstraintnames;
    case TVELConstraintKind::Unique: return s->enableuniqueconstraintnames;
    case TVELConstraintKind::PrimaryKey: return s->enablepkconstraintnames;
    case TVELConstraintKind::ForeignKey: return s->enablefkconstraintnames;
    case TVELConstraintKind::NotNull: return s->enablenotnullconstraintnames;
    case TVELConstraintKind::Default: return s->enabledefaultconstraintnames;
    default: return false;
  }
}

// Only the reading is suppressed: the stored name and the template stay, and show again on a
// target that supports the name. Code that tests for an empty name therefore also sees constraints
// the target cannot name.
std::string TVELConstraint::GetName() const { return IsNameSupported() ? TVELDatabaseObject::GetName() : ""; }

bool TVELConstraint::IsDefined() const {
  // A column whose domain has a check (default) of its own takes it from the
  // domain's definition, not from a constraint of its own.
  if (const auto* attribute = dynamic_cast<const TVELAttribute*>(Owner)) {
    if (const TVELDomain* domain = attribute->GetDomain()) {
      if (Kind == TVELConstraintKind::Check && !domain->GetCheckConstraint().empty()) return false;
      if (Kind == TVELConstraintKind::Default && !domain->GetDefaultValue().empty()) return false;
    }
  }
  switch (Kind) {
    // A table check counts as defined even while its text is empty; otherwise Check would return
    // before it could report the missing text. A column check without text is simply absent.
    case TVELConstraintKind::Check: return Level == TVELConstraintLevel::TableConstraint || !Value.empty();
    case TVELConstraintKind::Unique: return true;
    case TVELConstraintKind::PrimaryKey:
    case TVELConstraintKind::ForeignKey: return AttributeIDs.Count() > 0;
    // Only the value "1" makes a column required; "0" and empty text alike mean no constraint.
    case TVELConstraintKind::NotNull: return Value == "1";
    case TVELConstraintKind::Default: return !Value.empty();
    default: return false;
  }
}

std::string TVELConstraint::GetTemplatedName() const { return ExpandNameTemplate(this, NameTemplate); }

TVELAttributeIDs TVELConstraint::ColumnIDsInOrder() const {
  TVELEntity* entity = GetEntity();
  // The entity's own key takes its columns from the entity, in key order, and not from the
  // identifiers stored here. The comparison with PKConstraint leaves out a primary key constraint
  // that is not the one the entity holds; such a one lists its stored identifiers.
  if (Kind == TVELConstraintKind::PrimaryKey && entity != nullptr && entity->PKConstraint.get() == this) {
    std::vector<TVELAttribute*> key;
    entity->GetPKAttributesInKeyOrder(key);
    TVELAttributeIDs ordered;
    ordered.Entity = entity;
    for (const TVELAttribute* attribute : key) ordered.AddAttribute(*attribute);
    return ordered;
  }
  // A copy, because this method is const and the entity must be set before names can be looked up.
  TVELAttributeIDs ids = AttributeIDs;
  ids.Entity = entity;
  return ids;
}

std::string TVELConstraint::NamesText() const { return ColumnIDsInOrder().GetNamesText(); }

// Gathers the columns a table check mentions, in the order the entity lists them, not the order of
// the text. For another kind or level the list is left as it was; otherwise it is emptied first,
// so that it ends up empty when the result is false.
bool TVELConstraint::GetAttributesInExpression(std::string_view text, TVELAttributeIDs& ids) const {
  if (Kind != TVELConstraintKind::Check || Level != TVELConstraintLevel::TableConstraint) return false;
  ids.Clear();
  const TVELEntity* entity = GetEntity();
  if (entity == nullptr) return false;
  // Literals are blanked before the search and both sides are upper-cased: with the columns status
  // and price, "STATUS <> 'price'" yields status alone. A double quote does not join names, so a
  // column written in double quotes is found too.
  const std::string searched = UpperCase(BlankQuotedLiterals(text));
  bool found = false;
  for (TVELNamedObject* attribute : entity->Attributes)
    if (ContainsWord(searched, UpperCase(attribute->GetName()))) {
      ids.AddAttribute(*attribute);
      found = true;
    }
  return found;
}

// A foreign key's texts come from its relationship; one under any other owner
// has no parent to reference and gives empty text.
std::string TVELConstraint::GetDefinitionSQL() const {
  // The columns stand here by plain name; GetQuotedColumnList is the form that adds the target's
  // delimiters.
  const auto* relationship = dynamic_cast<const TVELRelationship*>(Owner);
  switch (Kind) {
    case TVELConstraintKind::Check: return "CHECK ( " + Value + " )";
    case TVELConstraintKind::Unique: return "UNIQUE (" + NamesText() + ")";
    case TVELConstraintKind::PrimaryKey: return "PRIMARY KEY (" + NamesText() + ")";
    case TVELConstraintKind::ForeignKey:
      if (relationship == nullptr) return "";
      return "FOREIGN KEY (" + NamesText() + ") REFERENCES " + EntityName(relationship->GetParentEntity()) + " (" +
             relationship->GetParentColumnsText(false) + ")";
    case TVELConstraintKind::NotNull: return "NOT NULL";
    case TVELConstraintKind::Default: return "DEFAULT " + Value;
    default: return "";
  }
}

// Unlike the definition, this text is read away from its column, so not null and default name it:
// "DEFAULT 0" on price reads "price DEFAULT 0" here. A foreign key takes its child columns from
// the relationship instead of the identifiers held here.
std::string TVELConstraint::GetDescription() const {
  const auto* relationship = dynamic_cast<const TVELRelationship*>(Owner);
  switch (Kind) {
    case TVELConstraintKind::NotNull: return "NOT NULL (" + NamesText() + ")";
    case TVELConstraintKind::Unique: return "UNIQUE (" + NamesText() + ")";
    case TVELConstraintKind::Check: return Value;
    case TVELConstraintKind::Default: return NamesText() + " DEFAULT " + Value;
    case TVELConstraintKind::PrimaryKey: return "PRIMARY KEY (" + NamesText() + ")";
    case TVELConstraintKind::ForeignKey:
      if (relationship == nullptr) return "";
      return "FOREIGN KEY (" + relationship->GetChildColumnsText() + ") REFERENCES " +
             EntityName(relationship->GetParentEntity()) + "(" + relationship->GetParentColumnsText(false) + ")";
    default: return "";
  }
}

std::string TVELConstraint::GetQuotedColumnList() const {
  const TVELAttributeIDs ids = ColumnIDsInOrder();
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  if (s == nullptr) return ids.GetNamesText();
  // Where the target does not fold unquoted names, delimiters around each name change nothing
  // about which column is meant. Where it does, the choice is made name by name, since a quoted
  // and a bare spelling may mean different columns.
  if (!s->foldsunquotednames) return ids.GetQuotedNamesText(s->DELIMITERDDLBEGIN, s->DELIMITERDDLEND);
  // The key's columns as the table's own definition names them.
  std::vector<std::string> written;
  // Identifiers that no longer lead to an attribute are skipped before joining, so they leave no
  // empty place between commas.
  for (int i = 0; i < ids.Count(); ++i)
    if (const TVELAttribute* attribute = ids.GetAttribute(i))
      written.push_back(WritesNameBare(*attribute)
                            ? attribute->GetName()
                            : QuoteScriptNamePart(attribute->GetName(), s->DELIMITERDDLBEGIN, s->DELIMITERDDLEND));
  return JoinStrings(written, ", ");
}

namespace {

// Wider than IsNameChar by the dollar sign, so that a name such as A$B is read as one word and not
// as uses of A and B.
bool IdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Each name a check or code text writes: bare (any case, the server folds
// it) or in the delimiters. Literals do not count.
template <class TUse>
void ForEachNameUse(std::string_view text, char delimiter, const TUse& use) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // A doubled quote needs no case of its own here: 'it''s' is skipped as two literals side by
    // side. An unclosed literal ends the scan, as does an unclosed delimiter below.
    if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (c == delimiter) {
      const std::size_t end = text.find(delimiter, i + 1);
      if (end == std::string_view::npos) break;
      use(text.substr(i + 1, end - i - 1), true);
      i = end + 1;
    } else if (IdentifierChar(c)) {
      // Keywords and numbers are reported as well; they do no harm, because the callers look for
      // the name of one given object.
      std::size_t end = i;
      while (end < text.size() && IdentifierChar(text[end])) ++end;
      use(text.substr(i, end - i), false);
      i = end;
    } else {
      ++i;
    }
  }
}

// A lookup must fold as Add does: the upper-cased name in Bare, the name as it stands in Quoted.
// The sets hold copies of the names, so they outlast the text that was scanned.
struct TNameUses {
  std::unordered_set<std::string> Bare;    // upper case
  std::unordered_set<std::string> Quoted;  // as written
  void Add(std::string_view text, char delimiter) {
    ForEachNameUse(text, delimiter, [&](std::string_view name, bool quoted) {
      if (quoted)
        Quoted.emplace(name);
      else
        Bare.insert(UpperCase(name));
    });
  }
};

char NameDelimiter(const TVELDatabaseSettings& s) {
  // The scan compares single characters, so a delimiter of another length, or none, gives way to
  // the double quote.
  return s.DELIMITERDDLBEGIN.size() == 1 ? s.DELIMITERDDLBEGIN[0] : '"';
}

void CollectTableChecks(const TVELDataDictionary& model, char delimiter, TNameUses& uses) {
  TVELObjectRefs tables;
  model.GetEntities(tables);
  for (TVELNamedObject* table : tables)
    for (const TVELConstraint* constraint : static_cast<TVELEntity*>(table)->GetAllConstraints())
      if (constraint->Kind == TVELConstraintKind::Check) uses.Add(constraint->Value, delimiter);
}

void CollectCode(const TVELDataDictionary& model, char delimiter, TNameUses& uses) {
  TVELObjectRefs code;
  model.GetCodeObjects(code);
  for (TVELNamedObject* item : code) uses.Add(static_cast<const TVELCodeObject*>(item)->GetCode(), delimiter);
}

}  // namespace

// Code and checks are kept apart because they are asked for separately: a table is looked up in
// both, while a column, routine or sequence is looked up in the code alone.
struct TNameUseScope::TIndex {
  const TVELDataDictionary* Model = nullptr;
  TNameUses Code, Checks;
};

namespace {
// One list for each thread, holding the indexes of its open scopes. The search in WritesNameBare
// runs from the back, so the innermost scope of a model is used.
thread_local std::vector<const TNameUseScope::TIndex*> activeNameUses;
}  // namespace

TNameUseScope::TNameUseScope(const TVELDataDictionary* model) {
  const TVELDatabaseSettings* s = model ? model->DatabaseSettings.get() : nullptr;
  // On targets that do not fold names the scope does nothing: the index stays unmade and the
  // destructor has nothing to remove.
  if (s == nullptr || !s->foldsunquotednames) return;
  index_ = std::make_unique<TIndex>();
  index_->Model = model;
  CollectCode(*model, NameDelimiter(*s), index_->Code);
  CollectTableChecks(*model, NameDelimiter(*s), index_->Checks);
  // Entered last, once both collections are complete. The index is a picture of the model at this
  // moment: code or checks changed while the scope is open are not seen by WritesNameBare, so a
  // scope belongs around work that leaves them alone.
  activeNameUses.push_back(index_.get());
}

TNameUseScope::~TNameUseScope() {
  // Removed by its own pointer instead of from the back, so scopes may end in another order than
  // they began. It has to go before the index is freed, or the list would point to freed memory.
  if (index_ != nullptr) std::erase(activeNameUses, index_.get());
}

// Tells whether a name may be written without delimiters so that the bare uses in checks and code
// still reach the object. False is the answer in each doubtful case, and the caller then quotes
// the name.
bool WritesNameBare(const TVELDatabaseObject& object) {
  const TVELDatabaseSettings* s = object.GetDatabaseSettings();
  if (s == nullptr || !s->foldsunquotednames) return false;
  const auto* attribute = dynamic_cast<const TVELAttribute*>(&object);
  const auto* entity = dynamic_cast<const TVELEntity*>(&object);
  TVELEntity* table = attribute ? attribute->GetEntity() : nullptr;
  // A routine or sequence is reached from code only: a trigger's GEN_ID(g, 1)
  // or a procedure's EXECUTE PROCEDURE p, and a routine's own CREATE.
  const bool codeOnly = object.ObjectType == TVELObjectType::Procedure || object.ObjectType == TVELObjectType::Sequence;
  if (table == nullptr && entity == nullptr && !codeOnly) return false;
  const std::string name = object.GetName();
  if (!s->CanWriteNameBare(name)) return false;
  auto* model = dynamic_cast<TVELDataDictionary*>(GetRootOwner(&object));
  if (model == nullptr) return false;
  const char delimiter = NameDelimiter(*s);
  const std::string upper = UpperCase(name);
  // Both kinds of use are gathered over all the texts before the decision, since one quoted use
  // anywhere outweighs the bare ones.
  bool bare = false, quoted = false;
  const auto look = [&](const TNameUses& uses) {
    bare = bare || uses.Bare.contains(upper);
    quoted = quoted || uses.Quoted.contains(name);
  };
  const auto scan = [&](std::string_view text) {
    ForEachNameUse(text, delimiter, [&](std::string_view used, bool inDelimiters) {
      // A name in delimiters must match in case, a bare one need not, because the server folds it:
      // for the column Price, price and PRICE are uses when bare, but "PRICE" is not.
      if (inDelimiters ? used == name : SameText(used, name)) (inDelimiters ? quoted : bare) = true;
    });
  };
  if (table != nullptr) {
    // A column is reached from its own table's checks, defaults and index
    // expressions.
    for (const TVELConstraint* constraint : table->GetAllConstraints())
      if (constraint->Kind == TVELConstraintKind::Check) scan(constraint->Value);
    // These texts belong to one table, so they are scanned here and not taken from the model-wide
    // index; a column of the same name in another table's check must not count.
    for (const TVELAttribute* column : table->Attributes) scan(column->GetDefaultValue());
    for (const TVELIndex* index : table->Indexes)
      for (const TVELIndexColumn* column : index->Columns)
        if (column->IsExpression) scan(column->Expression);
  }
  // Views, routines, rules and triggers may name any table and its columns;
  // a table is also reached from any table's checks. A script's run reads
  // them once.
  const auto active = std::find_if(activeNameUses.rbegin(), activeNameUses.rend(),
                                   [&](const TNameUseScope::TIndex* index) { return index->Model == model; });
  if (active != activeNameUses.rend()) {
    look((*active)->Code);
    if (table == nullptr && !codeOnly) look((*active)->Checks);
  } else {
    // Without an open scope for this model, each call reads the code of the whole model again, and
    // for a table the checks too. Work that writes many names should open a TNameUseScope first.
    TNameUses uses;
    CollectCode(*model, delimiter, uses);
    if (table == nullptr && !codeOnly) CollectTableChecks(*model, delimiter, uses);
    look(uses);
  }
  // If a check says "price > 0" and nothing writes the name in delimiters, price is written bare.
  // If a trigger also writes it in delimiters, or no text uses it at all, the delimiters stay.
  return bare && !quoted;
}

std::string TVELConstraint::GetValueSQL() const {
  std::string result = Value;
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  const auto* attribute = dynamic_cast<const TVELAttribute*>(Owner);
  // The VALUE word is replaced for a column's check alone. A domain's check keeps it, since there
  // VALUE is the SQL keyword for the value under test.
  if (Kind == TVELConstraintKind::Check) {
    if (attribute != nullptr) {
      // Literals and bracketed names are set aside so that a VALUE inside
      // them stays as written. The column goes in as the script names it
      // elsewhere, quoted: "Unit price" or a reserved word must stay one name.
      TStringList table;
      const std::string masked = ExtractLiterals(result, "'", table);
      // On a column price, "VALUE <> 'VALUE'" is searched as "VALUE <> %s0%": the first word
      // becomes the column's quoted name, then the reference is expanded to the literal as
      // written. The order matters, for expanding first would expose the literal to the
      // replacement.
      result = ExpandLiteralRefs(ReplaceValueWord(masked, attribute->GetQuotedName(), table), table);
    }
    if (s != nullptr && !s->QUOTE.empty()) {
      // This runs after the column name has gone in, so it works on the whole text, and the test
      // on the delimiter keeps the double quotes around that name where they delimit names.
      if (s->QUOTE != "'") {
        ReplaceAllChars(result, '\'', s->QUOTE);
      } else if (s->DELIMITERDDLBEGIN != "\"") {
        // Where double quotes delimit names they are column names, not
        // literals, and stay as written.
        ReplaceAllChars(result, '"', "'");
      }
    }
    return result;
  }
  const TVELDataType* dataType = nullptr;
  if (attribute != nullptr)
    dataType = attribute->GetDataType();
  else if (const auto* domain = dynamic_cast<const TVELDomain*>(Owner))
    dataType = domain->DataType.get();
  if (Kind == TVELConstraintKind::Default && !result.empty() && dataType != nullptr) {
    // Square brackets mark a default that is to be written as it stands: "[a+1]" gives "a+1". This
    // comes before the formatting by type, which could otherwise treat the expression as a
    // literal, and it needs no settings.
    if (result.size() >= 2 && result.front() == '[' && result.back() == ']') return result.substr(1, result.size() - 2);
    if (s == nullptr) return result;
    const TTypeGroup group = dataType->GetTypeGroup();
    // The listed type groups have their defaults formatted for the target; a default of another
    // group goes out unchanged.
    switch (group) {
      case TTypeGroup::String:
      case TTypeGroup::ExactNumeric:
      case TTypeGroup::ApproximateNumeric:
      case TTypeGroup::DateAndTime:
      case TTypeGroup::Set: return FormatDefaultValue(*s, result, group);
      default: return result;
    }
  }
  return result;
}

std::string TVELConstraint::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "PKClustering")) return PKClustering;
  if (SameText(name, "ConstraintDesc")) return GetDescription();
  if (SameText(name, "CheckConstraint")) return Value;
  if (SameText(name, "ConstraintOptions")) return Options;
  if (SameText(name, "Constraint")) return GetDefinitionSQL();
  if (SameText(name, "Type")) return ConstraintKindName(Kind);
  if (SameText(name, "Level")) return ConstraintLevelName(Level);
  bool ownKind = false;
  // A name that belongs to another kind reads as empty, so a check asked for its
  // PKConstraintOptions does not show its own options.
  switch (KindPropertyOf(name, Kind, ownKind)) {
    case 1: return ownKind ? NameTemplate.Str() : std::string();
    case 2: return ownKind ? Value : std::string();
    case 3: return ownKind ? Options.Str() : std::string();
    default: break;
  }
  return TVELDatabaseObject::GetPropertyValue(name);
}

void TVELConstraint::SetPropertyValue(std::string_view name, std::string_view value) {
  // Both texts are computed from the other fields, so setting them is silently ignored.
  if (SameText(name, "ConstraintDesc") || SameText(name, "Constraint")) return;
  if (SameText(name, "PKClustering")) {
    PKClustering = std::string(value);
    return;
  }
  if (SameText(name, "CheckConstraint")) {
    Value = std::string(value);
    return;
  }
  if (SameText(name, "ConstraintOptions")) {
    Options = std::string(value);
    return;
  }
  if (SameText(name, "Type")) {
    // A text that matches no kind name leaves the kind as it was; the same holds for the level
    // below. "Unknown" is a name in the table and does set it.
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
      if (SameText(value, kKindNames[i])) Kind = static_cast<TVELConstraintKind>(i);
    return;
  }
  if (SameText(name, "Level")) {
    for (std::size_t i = 0; i < kLevelNames.size(); ++i)
      if (SameText(value, kLevelNames[i])) Level = static_cast<TVELConstraintLevel>(i);
    return;
  }
  bool ownKind = false;
  const int what = KindPropertyOf(name, Kind, ownKind);
  if (what != 0) {
    if (!ownKind) return;
    // The template goes through its setter, while value and options are stored directly.
    if (what == 1) SetNameTemplate(value);
    else if (what == 2) Value = std::string(value);
    else Options = std::string(value);
    return;
  }
  TVELDatabaseObject::SetPropertyValue(name, value);
}

TVELPropertyState TVELConstraint::GetPropertyState(std::string_view name) const {
  if (SameText(name, "CheckConstraint")) return TVELPropertyState::Editable;
  if (SameText(name, "Type") || SameText(name, "Level") || SameText(name, "ObjectName"))
    return TVELPropertyState::ReadOnly;
  return TVELDatabaseObject::GetPropertyState(name);
}

// A name is unique among all constraints of the entity that owns the
// constraint; other owners have no such list and test the other rules only.
void TVELConstraint::ValidatePropertyValue(std::string_view name, std::string_view value) {
  if (!SameText(name, "ObjectName")) return;
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  auto* entity = dynamic_cast<TVELEntity*>(Owner);
  TVELObjectRefs all;
  // Constraints of other owners are validated without this list, so a clash of names is looked for
  // only when the entity itself is the owner.
  if (entity != nullptr)
    for (TVELConstraint* constraint : entity->GetAllConstraints()) all.Add(constraint);
  CheckName(value, "Constraint name", entity == nullptr, false, nullptr, s ? s->maxconstraintnamelength : -1,
            entity != nullptr ? &all : nullptr);
}

std::string TVELConstraint::GetDisplayName() const {
  // An unnamed constraint is its owner's: "book.published", not
  // "book.published." in the messages that name it.
  const std::string name = GetName();
  const auto qualified = [&](const std::string& owner) { return name.empty() ? owner : owner + "." + name; };
  // A foreign key is shown under its child table and not under the relationship's own name.
  if (const auto* relationship = dynamic_cast<const TVELRelationship*>(Owner))
    return qualified(EntityName(relationship->GetChildEntity()));
  const auto* owner = dynamic_cast<const TVELNamedObject*>(Owner);
  return owner ? qualified(owner->GetDisplayName()) : name;
}

void TVELConstraint::GetListColumns(TStringList& columns) const {
  columns.clear();
  columns.push_back(IntToStr(ID));
  columns.push_back(ConstraintKindName(Kind));
  columns.push_back(GetName());
  columns.push_back(GetDefinitionSQL());
}

void TVELConstraint::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELConstraint*>(source);
  // The test for the same object is needed here: on self-assignment the next line would empty the
  // list the loop then copies from.
  if (src == nullptr || src == this) return;
  AttributeIDs.Clear();
  // The identifiers alone are copied, not the entity they were resolved in; that is set again from
  // this constraint's own owner when they are next used.
  for (const std::string& item : src->AttributeIDs.Items()) AttributeIDs.Add(item);
  Level = src->Level;
  Kind = src->Kind;
  Value = src->Value;
  Options = src->Options;
  PKClustering = src->PKClustering;
}

// Returns true on each path: problems reach the caller through the callback alone. The call may
// also change the constraint, because clustering and options the target does not support are
// cleared whether or not fixing was asked for.
bool TVELConstraint::Check(bool, const TVELMessageEvent& callback) {
  if (!IsDefined()) return true;
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  const std::string name = GetName();
  // A server that cuts a long key name itself takes it: the table's limits
  // tell the user of the cut instead.
  const bool cutByServer = Kind == TVELConstraintKind::ForeignKey && s != nullptr && s->cutslongnames;
  if (!name.empty() && GetEntity() != nullptr)
    CheckName(name, "Constraint name", true, true, callback, s && !cutByServer ? s->maxconstraintnamelength : -1,
              nullptr);
  if (Level == TVELConstraintLevel::TableConstraint) {
    if (Kind != TVELConstraintKind::ForeignKey && AttributeIDs.Count() == 0)
      ReportMessage(TVELMessageKind::Error, Fmt("%s constraint not linked to an attribute.", ConstraintKindName(Kind)),
                    callback);
    if (Kind == TVELConstraintKind::Check && Value.empty())
      ReportMessage(TVELMessageKind::Error, Fmt("%s constraint has no check.", "Check"), callback);
  }
  if (s == nullptr) return true;
  if (Kind == TVELConstraintKind::PrimaryKey && !InList(s->PKClusteringCodes, PKClustering)) PKClustering.clear();
  // Stays true for an unknown kind, whose options are therefore kept.
  bool optionsAllowed = true;
  switch (Kind) {
    case TVELConstraintKind::ForeignKey: optionsAllowed = s->enablefkconstraintoptions; break;
    case TVELConstraintKind::PrimaryKey: optionsAllowed = s->enablepkconstraintoptions; break;
    case TVELConstraintKind::Unique: optionsAllowed = s->enableuniqueconstraintoptions; break;
    case TVELConstraintKind::NotNull: optionsAllowed = s->enablenotnullconstraintoptions; break;
    case TVELConstraintKind::Check:
      optionsAllowed = Level == TVELConstraintLevel::ColumnConstraint ? s->enablecheckcolumnconstraintoptions
                                                                      : s->enablechecktableconstraintoptions;
      break;
    case TVELConstraintKind::Default: optionsAllowed = s->enabledefaultconstraintoptions; break;
    default: break;
  }
  if (!optionsAllowed) Options.clear();
  return true;
}

std::string TVELConstraint::WriteXMLBody() const {
  std::string out;
  AppendConstraintBody(out);
  return out;
}

void TVELConstraint::AppendXML(std::string& out, std::string_view tag) const {
  AppendElementOf(out, tag, &TVELConstraint::AppendConstraintBody);
}

void TVELConstraint::AppendConstraintBody(std::string& out) const {
  // Empty texts are left out, as reading restores them to empty. Level and kind are written even
  // when 0, as the numbers of their enumerations, so renumbering those would change the meaning of
  // saved models.
  AppendDatabaseBody(out);
  if (!Value.empty()) AppendValueToXML(out, "VALUE", Value);
  AppendValueToXML(out, "CONLEVEL", IntToStr(static_cast<int>(Level)));
  AppendValueToXML(out, "CONTYPE", IntToStr(static_cast<int>(Kind)));
  if (!Options.empty()) AppendValueToXML(out, "CONOPT", Options);
  if (!PKClustering.empty()) AppendValueToXML(out, "PKCONCLUSTERING", PKClustering);
  out += AttributeIDs.SaveToXML();
}

bool TVELConstraint::ReadXMLBody(std::string_view text) {
  if (text.empty()) {
    // An absent column constraint: the defaults of every leaf, no lookups.
    const bool result = TVELDatabaseObject::ReadXMLBody(text);
    Value.clear();
    // Level and kind fall to 0, "Unknown", just as they do below when their elements are missing.
    // Nothing of the former state may remain, since the object may have held another constraint
    // before.
    Level = static_cast<TVELConstraintLevel>(0);
    Kind = static_cast<TVELConstraintKind>(0);
    Options.clear();
    PKClustering.clear();
    AttributeIDs.Clear();
    return result;
  }
  // Column and key constraints come as texts of their own, read leaf by leaf.
  const TVELXMLLeaves index(text);
  TVELLeafReader leaves(text);
  // The leaves are asked for in the order AppendConstraintBody writes them, the base class's
  // first; a new element should take the same place in both.
  ReadDatabaseLeaves(leaves);
  leaves.Into(Value, "VALUE");
  Level = static_cast<TVELConstraintLevel>(StrToInt(leaves.Raw("CONLEVEL", "0")));
  Kind = static_cast<TVELConstraintKind>(StrToInt(leaves.Raw("CONTYPE", "0")));
  leaves.Into(Options, "CONOPT");
  leaves.Into(PKClustering, "PKCONCLUSTERING");
  AttributeIDs.LoadFromXML(leaves.Raw("ATTRIBUTEIDS"));
  // A constraint named through its plain name is saved without a template;
  // its name becomes the template, as for an index, or it would come back
  // nameless.
  // Asked for again, so not through the reader.
  if (NameTemplate.empty()) ReadLeafInto(NameTemplate, "NAME", text);
  return true;
}

// ---------------------------------------------------------------- TVELConstraintsList

bool TVELConstraintsList::IsNameUnique(std::string_view name, const TVELNamedObject* except) const {
  // Unnamed constraints may stand side by side, so empty text never clashes.
  return name.empty() || TVELDatabaseObjectsList::IsNameUnique(name, except);
}

TVELNamedObject* TVELConstraintsList::FindMatching(const TVELNamedObject* object) const {
  return FindMatchingConstraint(*this, object);
}

// Finds the counterpart of a constraint in a list that may belong to another model, so it compares
// identifiers and not pointers. Owner identifier, kind and level must agree first; a constraint
// whose owner is not a named object matches nothing.
TVELNamedObject* FindMatchingConstraint(const TVELNamedObjectsBase& list, const TVELNamedObject* object) {
  const auto* wanted = dynamic_cast<const TVELConstraint*>(object);
  if (wanted == nullptr) return nullptr;
  const auto* wantedOwner = dynamic_cast<const TVELNamedObject*>(wanted->Owner);
  for (TVELNamedObject* candidate : list) {
    const auto* c = dynamic_cast<const TVELConstraint*>(candidate);
    if (c == nullptr) continue;
    const auto* owner = dynamic_cast<const TVELNamedObject*>(c->Owner);
    if (owner == nullptr || wantedOwner == nullptr || owner->ID != wantedOwner->ID) continue;
    if (c->Kind != wanted->Kind || c->Level != wanted->Level) continue;
    if (c->Level == TVELConstraintLevel::ColumnConstraint) {
      // A column constraint is recognised by its first attribute identifier and not by its own.
      // Two without identifiers compare as equal empty texts and match, their owners being the
      // same already.
      const std::string a = c->AttributeIDs.Count() > 0 ? c->AttributeIDs.Get(0) : std::string();
      const std::string b = wanted->AttributeIDs.Count() > 0 ? wanted->AttributeIDs.Get(0) : std::string();
      if (a == b) return candidate;
    } else if (c->ID == wanted->ID) {
      return candidate;
    }
  }
  return nullptr;
}

// Gives the target's template as it stands, for the caller to fill in; empty text means there are
// no settings, the kind is unknown or the target's template is itself empty.
std::string TVELConstraint::GetAddConstraintTemplate(const TVELDatabaseSettings* s) const {
  if (s == nullptr) return "";
  switch (Kind) {
    case TVELConstraintKind::Check: return s->SQLAddCheckConstraint;
    case TVELConstraintKind::Unique: return s->SQLAddUniqueConstraint;
    case TVELConstraintKind::PrimaryKey: return s->SQLAddPKConstraint;
    case TVELConstraintKind::ForeignKey: return s->SQLAddFKConstraint;
    case TVELConstraintKind::NotNull: return s->SQLAddNotNullConstraint;
    case TVELConstraintKind::Default: return s->SQLAddDefaultConstraint;
    default: return "";
  }
}
