/*
 * Gives a sequence's settings text names for reading and writing, stores them as XML and trims
 * them to what the target database supports. Increment and Seed are whole numbers, while the
 * limits and the codes are kept as plain text. The target's settings may be absent: feature
 * properties then count as not applicable, and Check stops after the name. A new setting has to be
 * added to the getter, the setter, AssignFrom and both XML methods, or it is lost on one of those
 * paths.
 */
#include "model/zSequence.h"

#include "elements/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

// Null when the root owner is not a list of database objects; CanDelete then skips its search for
// users.
const TVELDatabaseObjectsList* SequenceModelOf(const TVELObject* object) {
  return dynamic_cast<const TVELDatabaseObjectsList*>(GetRootOwner(object));
}

}  // namespace

TVELSequence::TVELSequence(TVELObject* owner) : TVELDatabaseObject(owner) { ObjectType = TVELObjectType::Sequence; }

// Names match without regard to case, and those not handled here go to the base class.
std::string TVELSequence::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "Increment")) return IntToStr(Increment);
  if (SameText(name, "Seed")) return IntToStr(Seed);
  if (SameText(name, "Max")) return MaxValue;
  if (SameText(name, "Min")) return MinValue;
  if (SameText(name, "Cycle")) return Cycle;
  if (SameText(name, "Cache")) return Cache;
  if (SameText(name, "CacheCode")) return CacheCode;
  if (SameText(name, "Order")) return Order;
  if (SameText(name, "IntegerType")) return IntegerType;
  return TVELDatabaseObject::GetPropertyValue(name);
}

// Text that is not a number sets Seed to 0. Max and Min take the text as given, with no check that
// it is numeric.
void TVELSequence::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "Increment"))
    Increment = StrToInt(value);
  else if (SameText(name, "Seed"))
    Seed = StrToIntDef(value, 0);
  else if (SameText(name, "Max"))
    MaxValue = std::string(value);
  else if (SameText(name, "Min"))
    MinValue = std::string(value);
  else if (SameText(name, "Cycle"))
    Cycle = std::string(value);
  else if (SameText(name, "Cache"))
    Cache = std::string(value);
  else if (SameText(name, "CacheCode"))
    CacheCode = std::string(value);
  else if (SameText(name, "Order"))
    Order = std::string(value);
  else if (SameText(name, "IntegerType"))
    IntegerType = std::string(value);
  else
    TVELDatabaseObject::SetPropertyValue(name, value);
}

TVELPropertyState TVELSequence::GetPropertyState(std::string_view name) const {
  // The sequence editor always offers a comment, whatever the target says.
  if (SameText(name, "Comment")) return TVELPropertyState::Editable;
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  // Support by the target is necessary but not sufficient: the base class still decides the state
  // of a supported property. Missing settings count as no support.
  auto applicableIf = [&](bool supported) {
    return supported ? TVELDatabaseObject::GetPropertyState(name) : TVELPropertyState::NotApplicable;
  };
  if (SameText(name, "Increment")) return applicableIf(s && s->EnableSeqIncrement);
  if (SameText(name, "Max")) return applicableIf(s && s->EnableSeqMax);
  if (SameText(name, "Min")) return applicableIf(s && s->EnableSeqMin);
  // Cycle, Order and IntegerType have no switch of their own; an empty list of choices means that
  // the target lacks the feature.
  if (SameText(name, "Cycle")) return applicableIf(s && !s->SeqCycleCodes.empty());
  if (SameText(name, "Cache") || SameText(name, "CacheCode")) return applicableIf(s && s->EnableSeqCache);
  if (SameText(name, "Order")) return applicableIf(s && !s->SeqOrderCodes.empty());
  if (SameText(name, "IntegerType")) return applicableIf(s && !s->SeqIntegerTypes.empty());
  return TVELDatabaseObject::GetPropertyState(name);
}

// Just the object's name is checked; values for other properties pass. Without settings the length
// passed is -1 instead of the target's limit.
void TVELSequence::ValidatePropertyValue(std::string_view name, std::string_view value) {
  if (!SameText(name, "ObjectName")) return;
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  CheckName(value, "Sequence name", false, false, nullptr, s ? s->maxsequencenamelength : -1, SequenceModelOf(this));
}

void TVELSequence::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  // A source of another class hands over just its base part, and assigning a sequence to itself
  // ends here.
  const auto* src = dynamic_cast<const TVELSequence*>(source);
  if (src == nullptr || src == this) return;
  Increment = src->Increment;
  Seed = src->Seed;
  MaxValue = src->MaxValue;
  MinValue = src->MinValue;
  Cycle = src->Cycle;
  Cache = src->Cache;
  CacheCode = src->CacheCode;
  Order = src->Order;
  IntegerType = src->IntegerType;
}

// Unsupported codes are cleared whatever the first argument says, each after a warning, and the
// result is true in every case. If the target has no cycle codes and Cycle holds text, one warning
// appears and Cycle ends empty, so a second run is silent about it.
bool TVELSequence::Check(bool, const TVELMessageEvent& callback) {
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  const std::string label = s ? s->seqlabel : std::string("Sequence");
  CheckQualifiedName(GetNonQuotedQualifiedName(), label + " name", false, false, callback,
                     s ? s->maxsequencenamelength : -1, SequenceModelOf(this));
  if (s == nullptr) return true;
  if (s->SeqCycleCodes.empty() && !Cycle.empty()) {
    ReportMessage(TVELMessageKind::Warning, "Cycle code not supported by target DBMS. Cycle code deleted.", callback);
    Cycle.clear();
  }
  if (!s->EnableSeqCache && !Cache.empty()) {
    ReportMessage(TVELMessageKind::Warning, "Cache code not supported by target DBMS. Cache code deleted.", callback);
    Cache.clear();
    // CacheCode goes together with Cache, under the same warning.
    CacheCode.clear();
  }
  if (s->SeqOrderCodes.empty() && !Order.empty()) {
    ReportMessage(TVELMessageKind::Warning, "Order code not supported by target DBMS. Order code deleted.", callback);
    Order.clear();
  }
  if (s->SeqIntegerTypes.empty() && !IntegerType.empty()) {
    ReportMessage(TVELMessageKind::Warning, "Integer type not supported by target DBMS. integer type deleted.",
                  callback);
    IntegerType.clear();
  }
  return true;
}

// A sequence in use raises an error instead of returning false, so callers must expect an
// exception; with three attributes using it, the message gives the count 3. Users are found by
// identifier, so renaming the sequence does not hide them. The search is skipped when the target
// has sequences disabled.
bool TVELSequence::CanDelete() const {
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  const TVELDatabaseObjectsList* model = SequenceModelOf(this);
  if (s != nullptr && s->enablesequences && model != nullptr) {
    TVELObjectRefs users;
    CollectAttributesOfSequence(ID, *model, users);
    if (users.Count() > 0)
      throw EVELError(Fmt("Unable to delete sequence \"%s\" because %d attributes are associated with this sequence.",
                          GetName(), users.Count()));
  }
  return TVELDatabaseObject::CanDelete();
}

// The base part comes first. Tag names must match those in ReadXMLBody, or a value is lost between
// saving and loading.
std::string TVELSequence::WriteXMLBody() const {
  std::string out = TVELDatabaseObject::WriteXMLBody();
  AppendValueToXML(out, "INCREMENT", IntToStr(Increment));
  AppendValueToXML(out, "SEED", IntToStr(Seed));
  AppendValueToXML(out, "MAX", MaxValue);
  AppendValueToXML(out, "MIN", MinValue);
  AppendValueToXML(out, "CACHE", Cache);
  AppendValueToXML(out, "CACHECODE", CacheCode);
  AppendValueToXML(out, "CYCLE", Cycle);
  AppendValueToXML(out, "ORDER", Order);
  AppendValueToXML(out, "INTEGERTYPE", IntegerType);
  return out;
}

bool TVELSequence::ReadXMLBody(std::string_view text) {
  const bool result = TVELDatabaseObject::ReadXMLBody(text);
  // A missing INCREMENT or SEED element reads as 1.
  Increment = StrToInt(ReadLeafFromXML("INCREMENT", text, "1"));
  Seed = StrToInt(ReadLeafFromXML("SEED", text, "1"));
  MaxValue = ReadLeafFromXML("MAX", text);
  MinValue = ReadLeafFromXML("MIN", text);
  Cache = ReadLeafFromXML("CACHE", text);
  CacheCode = ReadLeafFromXML("CACHECODE", text);
  Cycle = ReadLeafFromXML("CYCLE", text);
  Order = ReadLeafFromXML("ORDER", text);
  IntegerType = ReadLeafFromXML("INTEGERTYPE", text);
  // The result is the base class's alone; the sequence's fields are filled in even when it is
  // false.
  return result;
}
