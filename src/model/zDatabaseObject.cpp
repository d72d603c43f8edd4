#include "model/zDatabaseObject.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "elements/zXMLUtils.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "sqltext/zSQLTextUtils.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zNameLength.h"
#include "targets/zQuoting.h"
#include "targets/zSLDatatypes.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

// ---------------------------------------------------------------- TVELDatabaseObject

TVELDatabaseObject::TVELDatabaseObject(TVELObject* owner) : TVELNamedObject(owner) {}

TVELDatabaseSettings* TVELDatabaseObject::GetDatabaseSettings() const {
  auto* model = dynamic_cast<TVELDataDictionary*>(GetRootOwner(this));
  return model ? model->DatabaseSettings.get() : nullptr;
}

TSLDatatypes* TVELDatabaseObject::GetDataTypes() const {
  auto* model = dynamic_cast<TVELDataDictionary*>(GetRootOwner(this));
  return model ? model->DataTypes.get() : nullptr;
}

std::string TVELDatabaseObject::GetQualifiedName() const {
  const std::string name = GetName();
  return Schema.empty() ? name : Schema + "." + name;
}

namespace {

// Whether a dot in the name is the name's own ("a.b" as the database has
// it): an object with a schema of its own keeps the schema there, and keys,
// indexes, columns and relationships are never qualified. Only a table,
// view, routine, sequence, domain or trigger without a schema may carry one
// in its name ("dbo.T"), as earlier models wrote them.
bool NameIsOnePart(const TVELDatabaseObject& object) {
  if (!object.Schema.empty()) return true;
  switch (object.ObjectType) {
    case TVELObjectType::Entity:
    case TVELObjectType::View:
    case TVELObjectType::Procedure:
    case TVELObjectType::Sequence:
    case TVELObjectType::Domain:
    case TVELObjectType::Trigger:
    case TVELObjectType::None: return false;
    default: return true;
  }
}

std::string QuotedNamePart(const TVELDatabaseSettings& settings, const std::string& name) {
  return QuoteScriptNamePart(name, settings.DELIMITERDDLBEGIN, settings.DELIMITERDDLEND);
}

// A one-part name that a split at dots, or the old quoting taken off its
// ends, would change: a dot anywhere, a double quote at one end.
bool HoldsQuoteOrDot(const std::string& name) {
  return name.find('.') != std::string::npos || name.starts_with('"') || name.ends_with('"');
}

// A name the catalogue or a script gave whose own text is in double quotes
// is one part, whatever kind of object holds it. Asked of every name a
// script writes: the plain name field is read without a copy.
bool IsOnePart(const TVELDatabaseObject& object) {
  if (NameIsOnePart(object)) return true;
  return object.UseNameTemplate ? IsStoredInQuotes(object.GetName()) : IsStoredInQuotes(object.Name);
}

}  // namespace

// A table or column a folding target's script writes bare is written so
// wherever the script names it: in its table, its keys, the statements that
// move data and those naming the table. Its schema keeps its own quoting.
std::string TVELDatabaseObject::GetQuotedQualifiedName() const {
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings != nullptr && settings->foldsunquotednames && WritesNameBare(*this))
    return Schema.empty() ? GetName() : settings->QuoteDDLName(Schema) + "." + GetName();
  if (settings != nullptr && IsOnePart(*this) && HoldsQuoteOrDot(GetName()))
    return (Schema.empty() ? std::string() : settings->QuoteDDLName(Schema) + ".") +
           QuotedNamePart(*settings, GetName());
  return settings ? settings->QuoteDDLName(GetQualifiedName()) : GetQualifiedName();
}

std::string TVELDatabaseObject::GetQuotedName() const {
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings != nullptr && settings->foldsunquotednames && WritesNameBare(*this)) return GetName();
  if (settings != nullptr && IsOnePart(*this) && HoldsQuoteOrDot(GetName()))
    return QuotedNamePart(*settings, GetName());
  return settings ? settings->QuoteDDLName(GetName()) : GetName();
}

// Unquoting needs nothing of the target, so objects outside a model answer
// the same as those inside one.
std::string TVELDatabaseObject::GetNonQuotedName() const { return StripNameQuotes(GetName()); }

std::string TVELDatabaseObject::GetNonQuotedQualifiedName() const { return StripNameQuotes(GetQualifiedName()); }

std::string TVELDatabaseObject::GetUpperQualifiedName() const { return UpperCase(GetNonQuotedQualifiedName()); }

std::string TVELDatabaseObject::GetDMLQuotedQualifiedName() const {
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  return settings ? settings->QuoteDMLName(GetQualifiedName()) : GetQualifiedName();
}

std::string TVELDatabaseObject::GetDMLNonQuotedQualifiedName() const {
  return StripNameQuotes(GetQualifiedName());
}

bool TVELDatabaseObject::IsReservedWord(std::string_view text) const {
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  if (settings == nullptr) return false;
  return std::any_of(settings->ReservedWords.begin(), settings->ReservedWords.end(),
                     [&](const std::string& word) { return SameText(word, text); });
}

namespace {

// Control bytes shown as "\xNN" in a message, where they would otherwise
// break or hide its text.
std::string EscapeControlBytes(std::string_view text) {
  std::string shown;
  for (char ch : text) {
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 0x20 && code != 0x7F) {
      shown += ch;
      continue;
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    shown += "\\x";
    shown += kDigits[code >> 4];
    shown += kDigits[code & 15];
  }
  return shown;
}

// ownName is the part of the name the object itself gives: a qualified name
// "sales." has a schema but no name, and must not pass as a full one.
// plainName is the name without its schema, dots and all, as the target
// receives it.
template <class Unique>
void CheckNameWith(TVELDatabaseObject& object, std::string_view name, std::string_view ownName,
                   std::string_view plainName, std::string_view caption, bool allowEmpty, const TVELMessageEvent& callback, int maxLength,
                   Unique isUnique) {
  const std::string c(caption), n(name);
  const bool empty = IsBlankText(ownName);
  if (empty && allowEmpty) return;
  if (empty) object.ReportMessage(TVELMessageKind::Error, Fmt("%s may not be empty.", c), callback);
  if (!isUnique()) object.ReportMessage(TVELMessageKind::Error, Fmt("%s \"%s\" is not unique.", c, n), callback);
  if (maxLength >= 0) {
    const std::string part = GetLastNamePart(name);
    // No unit counts more than the bytes: a name within the limit in bytes
    // needs no look at the target.
    if (part.size() > static_cast<std::size_t>(maxLength)) {
      const TVELDatabaseSettings* settings = object.GetDatabaseSettings();
      const TNameLengthUnit unit = settings ? settings->namelengthunit : TNameLengthUnit::Characters;
      if (NameLength(part, unit) > static_cast<std::size_t>(maxLength)) {
        const std::string_view caption = NameLengthUnitCaption(unit);
        const std::string limit = caption.empty() ? IntToStr(maxLength) : IntToStr(maxLength) + " " + std::string(caption);
        object.ReportMessage(TVELMessageKind::Error, Fmt("%s \"%s\" is too long. Max length is %s.", c, n, limit),
                             callback);
      }
    }
  }
  // Where the scripts quote such a name the server takes it: the user still
  // hears of it (code written by hand must quote it too), but nothing refuses it.
  if (object.IsReservedWord(name)) {
    const TVELDatabaseSettings* target = object.GetDatabaseSettings();
    const bool quoted = target != nullptr && target->quotesreservednames;
    object.ReportMessage(quoted ? TVELMessageKind::Warning : TVELMessageKind::Error,
                         Fmt("%s \"%s\" contains a reserved word.", c, n), callback);
  }
  // A line break or other control byte in a name ends a script line or a
  // statement where the name stands; no target takes one.
  for (char ch : plainName) {
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 0x20 && code != 0x7F) continue;
    object.ReportMessage(TVELMessageKind::Error,
                         Fmt("%s \"%s\" holds a control character (%s), which names may not hold.", c,
                             EscapeControlBytes(n), EscapeControlBytes(std::string(1, ch))),
                         callback);
    break;
  }
  // File-based targets make names into file names: a "/" or "." there would
  // reach outside the database folder. Quotes are no part of the stored name.
  const TVELDatabaseSettings* settings = object.GetDatabaseSettings();
  if (settings != nullptr && !settings->invalidobjectnamechars.empty()) {
    const std::string plain = StripNameQuotes(plainName);
    const std::size_t at = plain.find_first_of(settings->invalidobjectnamechars);
    if (at != std::string::npos)
      object.ReportMessage(TVELMessageKind::Error,
                           Fmt("%s \"%s\" holds \"%s\", which names of this target may not hold.", c, n,
                               std::string(1, plain[at])),
                           callback);
  }
  if (settings != nullptr) {
    const char dropped = QuoteCharScriptsDrop(plainName, settings->DELIMITERDDLBEGIN, settings->DELIMITERDDLEND);
    if (dropped != '\0')
      object.ReportMessage(TVELMessageKind::Error,
                           Fmt("%s \"%s\" holds \"%s\", which scripts for this target cannot write in a name.", c, n,
                               std::string(1, dropped)),
                           callback);
  }
}

}  // namespace

void TVELDatabaseObject::CheckName(std::string_view name, std::string_view caption, bool skipUnique,
                                   bool allowEmpty, const TVELMessageEvent& callback, int maxLength,
                                   const TVELNamedObjectsBase* list) {
  // The text may be qualified: the target receives only its last part.
  const std::string own = GetLastNamePart(name);
  CheckNameWith(*this, name, name, own, caption, allowEmpty, callback, maxLength,
                [&] { return list == nullptr || skipUnique || list->IsNameUnique(name, this); });
}

void TVELDatabaseObject::CheckQualifiedName(std::string_view name, std::string_view caption, bool skipUnique,
                                            bool allowEmpty, const TVELMessageEvent& callback, int maxLength,
                                            const TVELDatabaseObjectsList* list) {
  // Without a schema a dot belongs to the name itself, and a target whose
  // names may not hold one must see it.
  const std::string schema = StripNameQuotes(Schema);
  const bool prefixed = !schema.empty() && name.size() > schema.size() && name[schema.size()] == '.' &&
                        SameText(name.substr(0, schema.size()), schema);
  const std::string last = GetLastNamePart(name);
  const std::string_view plain = prefixed ? name.substr(schema.size() + 1) : schema.empty() ? name : last;
  CheckNameWith(*this, name, GetLastNamePart(name), plain, caption, allowEmpty, callback, maxLength,
                [&] { return list == nullptr || skipUnique || list->IsQualifiedNameUnique(name, this); });
}

TVELNamedObjectsList* TVELDatabaseObject::GetOwnerList() const { return dynamic_cast<TVELNamedObjectsList*>(Owner); }

std::string TVELDatabaseObject::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "OwnerName")) {
    const auto* owner = dynamic_cast<const TVELDatabaseObject*>(Owner);
    return owner ? owner->GetName() : std::string();
  }
  if (SameText(name, "SchemaName")) return Schema;
  if (SameText(name, "Comment")) return Comment;
  if (SameText(name, "Note")) return Note;
  if (SameText(name, "Pos")) {
    const TVELNamedObjectsList* list = GetOwnerList();
    return list ? IntToStr(list->IndexOf(this)) : std::string("0");
  }
  if (SameText(name, "PhysObjectDesc")) return ObjectTypePhysicalDescription(ObjectType);
  if (SameText(name, "GetNonQuotedQualifiedName")) return GetNonQuotedQualifiedName();
  return TVELNamedObject::GetPropertyValue(name);
}

void TVELDatabaseObject::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "SchemaName")) {
    Schema = std::string(value);
  } else if (SameText(name, "Comment")) {
    Comment = std::string(value);
  } else if (SameText(name, "Note")) {
    Note = std::string(value);
  } else if (SameText(name, "Pos")) {
    TVELNamedObjectsList* list = GetOwnerList();
    if (list == nullptr) return;
    const int32_t wanted = StrToInt(value);
    const int from = list->IndexOf(this);
    if (from < 0) return;
    list->Move(from, std::clamp<int32_t>(wanted, 0, list->Count() - 1));
  } else if (SameText(name, "OwnerName") || SameText(name, "PhysObjectDesc") ||
             SameText(name, "GetNonQuotedQualifiedName")) {
    return;
  } else {
    TVELNamedObject::SetPropertyValue(name, value);
  }
}

TVELPropertyState TVELDatabaseObject::GetPropertyState(std::string_view name) const {
  if (SameText(name, "SchemaName")) {
    const TVELDatabaseSettings* settings = GetDatabaseSettings();
    return settings && settings->enableschemas ? TVELPropertyState::Editable : TVELPropertyState::NotApplicable;
  }
  return TVELNamedObject::GetPropertyState(name);
}

void TVELDatabaseObject::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELNamedObject::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELDatabaseObject*>(source);
  if (src == nullptr || src == this) return;
  Schema = src->Schema;
  ObjectType = src->ObjectType;
  GenerationState = src->GenerationState;
  Changed = src->Changed;
  Removed = src->Removed;
  Added = src->Added;
  Moved = src->Moved;
  Shifted = src->Shifted;
  Comment = src->Comment;
  CommentState = src->CommentState;
  Note = src->Note;
  DateModified = src->DateModified;
}

bool TVELDatabaseObject::Check(bool fix, const TVELMessageEvent& callback) {
  const bool result = TVELNamedObject::Check(fix, callback);
  const std::string name = GetName();
  if (IsReservedWord(name))
    ReportMessage(TVELMessageKind::Warning, Fmt("Name \"%s\" contains a reserved word.", name), callback);
  return result;
}

std::string TVELDatabaseObject::ToXML(std::string_view tag) const {
  return WrapInXMLTag(tag.empty() ? std::string_view(ObjectTypeTag(ObjectType)) : tag, WriteXMLBody());
}

std::string TVELDatabaseObject::WriteXMLBody() const {
  std::string out;
  AppendDatabaseBody(out);
  return out;
}

void TVELDatabaseObject::AppendDatabaseBody(std::string& out) const {
  AppendNamedBody(out);
  AppendValueToXML(out, "SCHEMA", Schema);
  AppendValueToXML(out, "DESC", Comment);
  AppendValueToXML(out, "NOTE", Note);
  if (!DateModified.empty()) AppendValueToXML(out, "DATEMOD", DateModified);
}

bool TVELDatabaseObject::ReadXMLBody(std::string_view text) {
  if (text.empty()) {
    const bool result = TVELNamedObject::ReadXMLBody(text);
    Schema.clear();
    Comment.clear();
    Note.clear();
    DateModified.clear();
    return result;
  }
  TVELLeafReader leaves(text);
  ReadDatabaseLeaves(leaves);
  return true;
}

void TVELDatabaseObject::ReadDatabaseLeaves(TVELLeafReader& leaves) {
  ReadNamedLeaves(leaves);
  leaves.Into(Schema, "SCHEMA");
  leaves.Into(Comment, "DESC");
  leaves.Into(Note, "NOTE");
  leaves.Into(DateModified, "DATEMOD");
}

// ---------------------------------------------------------------- TVELCodeObject

TVELCodeObject::TVELCodeObject(TVELObject* owner) : TVELDatabaseObject(owner) {}

std::string TVELCodeObject::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "Code")) return GetCode();
  return TVELDatabaseObject::GetPropertyValue(name);
}

void TVELCodeObject::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "Code"))
    Code = std::string(value);
  else
    TVELDatabaseObject::SetPropertyValue(name, value);
}

TVELPropertyState TVELCodeObject::GetPropertyState(std::string_view name) const {
  if (SameText(name, "Comment")) return TVELPropertyState::NotApplicable;
  return TVELDatabaseObject::GetPropertyState(name);
}

void TVELCodeObject::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  if (const auto* src = dynamic_cast<const TVELCodeObject*>(source); src != nullptr && src != this)
    Code = src->GetCode();
}

std::string TVELCodeObject::WriteXMLBody() const {
  return TVELDatabaseObject::WriteXMLBody() + ValueToXML("CODE", GetCode());
}

bool TVELCodeObject::ReadXMLBody(std::string_view text) {
  const bool result = TVELDatabaseObject::ReadXMLBody(text);
  Code = ToCRLF(ReadLeafFromXML("CODE", text));
  return result;
}

// ---------------------------------------------------------------- TVELDatabaseObjectsList

namespace {

const TVELDatabaseObject* AsDatabaseObject(const TVELNamedObject* object) {
  return dynamic_cast<const TVELDatabaseObject*>(object);
}

}  // namespace

bool TVELDatabaseObjectsList::IsNameUnique(std::string_view name, const TVELNamedObject* except) const {
  return TVELNamedObjectsList::IsNameUnique(name, except);
}

namespace {

// The names an object may have when its qualified name, without quotes, is
// the text: the whole text (no schema), and what follows each ".".
std::vector<std::string_view> QualifiedNameTails(std::string_view text) {
  std::vector<std::string_view> tails{text};
  for (std::size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', dot + 1))
    tails.push_back(text.substr(dot + 1));
  return tails;
}

}  // namespace

bool TVELDatabaseObjectsList::IsQualifiedNameUnique(std::string_view name, const TVELNamedObject* except) const {
  // A name with quotes equals no qualified name without them; the tails of
  // the stripped text find every object that one without quotes equals.
  const std::string stripped = StripNameQuotes(name);
  return FindFirstNamed(QualifiedNameTails(stripped), [name, except](const TVELNamedObject* object) {
           const TVELDatabaseObject* db = AsDatabaseObject(object);
           return db != nullptr && object != except && SameText(db->GetNonQuotedQualifiedName(), name);
         }) == nullptr;
}

TVELNamedObject* TVELDatabaseObjectsList::FindByQualifiedName(std::string_view name) const {
  const std::string wanted = StripNameQuotes(name);
  return FindFirstNamed(QualifiedNameTails(wanted), [&wanted](const TVELNamedObject* object) {
    const TVELDatabaseObject* db = AsDatabaseObject(object);
    return db != nullptr && SameText(db->GetNonQuotedQualifiedName(), wanted);
  });
}

TVELNamedObject* TVELDatabaseObjectsList::FindMatching(const TVELNamedObject* object) const {
  if (object == nullptr) return nullptr;
  return FindWithID(object->ID,
                    [object](const TVELNamedObject* candidate) { return typeid(*candidate) == typeid(*object); });
}

void TVELDatabaseObjectsList::GetObjectsOfType(TVELObjectType type, TVELObjectRefs& result) const {
  for (TVELNamedObject* object : *this)
    if (const TVELDatabaseObject* db = AsDatabaseObject(object); db && db->ObjectType == type) result.Add(object);
}

void TVELDatabaseObjectsList::GetNamesOfType(TVELObjectType type, TStringList& names) const {
  for (TVELNamedObject* object : *this)
    if (const TVELDatabaseObject* db = AsDatabaseObject(object); db && db->ObjectType == type)
      names.push_back(object->GetName());
}

TVELNamedObject* TVELDatabaseObjectsList::FindByTypeAndName(TVELObjectType type, std::string_view name) const {
  return FindFirstNamed(name, [type, name](const TVELNamedObject* object) {
    const TVELDatabaseObject* db = AsDatabaseObject(object);
    return db != nullptr && db->ObjectType == type && SameText(object->GetName(), name);
  });
}

void TVELDatabaseObjectsList::FindDuplicateNames(TVELObjectRefs& result) const {
  // Per folded name: the first holder, and whether a second was met.
  std::unordered_map<std::string, std::pair<TVELNamedObject*, bool>> holders;
  for (TVELNamedObject* object : Items()) {
    if (object == nullptr) continue;
    auto [it, first] = holders.try_emplace(FoldedText(object->GetName()), object, false);
    if (first) continue;
    // The first holder joins right after the second is met.
    if (!it->second.second) result.Add(it->second.first);
    it->second.second = true;
    result.Add(object);
  }
}

void TVELDatabaseObjectsList::GetNamesWithSchema(TStringList& names) const {
  TVELObjectRefs duplicates;
  FindDuplicateNames(duplicates);
  for (const TVELNamedObject* object : *this) {
    if (object == nullptr) continue;
    const TVELDatabaseObject* db = AsDatabaseObject(object);
    if (db != nullptr && duplicates.IndexOf(object) >= 0 && !db->Schema.empty())
      names.push_back(object->GetName() + " (" + db->Schema + ")");
    else
      names.push_back(object->GetName());
  }
}

void TVELDatabaseObjectsList::SortByQualifiedName() {
  auto key = [](const TVELNamedObject* object) {
    const TVELDatabaseObject* db = AsDatabaseObject(object);
    return db ? db->GetUpperQualifiedName() : UpperCase(object->GetName());
  };
  const int n = Count();
  for (int i = 0; i + 1 < n; ++i) {
    int chosen = i;
    std::string smallest = key(GetObject(i));
    for (int j = i + 1; j < n; ++j) {
      const std::string k = key(GetObject(j));
      if (CompareText(k, smallest) <= 0) {
        chosen = j;
        smallest = k;
      }
    }
    if (chosen != i) Exchange(i, chosen);
  }
}

void TVELDatabaseObjectsList::GetObjectsInSchema(std::string_view schema, TVELObjectRefs& result) const {
  for (TVELNamedObject* object : *this)
    if (const TVELDatabaseObject* db = AsDatabaseObject(object); db && db->Schema == schema) result.Add(object);
}

void TVELDatabaseObjectsList::CheckQualifiedNamesUnique(std::string_view caption,
                                                        const TVELMessageEvent& callback) const {
  ::CheckQualifiedNamesUnique(*this, caption, callback);
}

void CheckQualifiedNamesUnique(const TVELNamedObjectsBase& list, std::string_view caption,
                               const TVELMessageEvent& callback) {
  // The first holder of each name without regard to case, found by hash of
  // the folded form: an upper-cased key would make "ınteger" one with "INTEGER".
  std::unordered_map<std::string, TVELDatabaseObject*> firstHolder;
  std::unordered_set<const TVELNamedObject*> reported;
  for (TVELNamedObject* object : list) {
    auto* current = const_cast<TVELDatabaseObject*>(AsDatabaseObject(object));
    if (current == nullptr) continue;
    const std::string name = current->GetNonQuotedQualifiedName();
    if (IsBlankText(name)) continue;
    auto [it, isFirst] = firstHolder.try_emplace(FoldedText(name), current);
    if (isFirst) continue;
    TVELDatabaseObject* first = it->second;
    const std::string message = Fmt("%s \"%s\" is not unique.", std::string(caption), name);
    if (reported.insert(first).second) first->ReportMessage(TVELMessageKind::Error, message, callback);
    reported.insert(current);
    current->ReportMessage(TVELMessageKind::Error, message, callback);
  }
}

// ---------------------------------------------------------------- element helpers

std::string ToCRLF(std::string_view text) { return CodeLinesToCRLF(text, false); }
