/*
 * Holds the values of one data type, turns them into physical type text through the target's type
 * list, checks them against that list and stores them as a DT element. Setters compare, store and
 * call DoChange, which only marks the cached texts; RefreshTexts fills them again from the type's
 * templates when one is next asked for. The list and the settings are looked up at each use
 * through the owner chain, so a data type outside a model still holds values but has little to
 * judge them by. Code that writes the public fields directly, as reading and assigning do, must
 * itself see to the cached texts.
 */
#include "model/zDataType.h"

#include <cstdint>
#include <typeinfo>

#include "elements/zXMLTagIndex.h"
#include "elements/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zERDUtils.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// The comparison keeps an unchanged value from marking the texts stale. DoChange is virtual and
// comes after the assignment, so an override already sees the new value.
template <class T, class V>
void Store(TVELDataType& dataType, T& field, V&& value) {
  if (field == value) return;
  field = std::forward<V>(value);
  dataType.DoChange();
}

// Texts are compared before anything is copied: most calls store what is there.
template <class TText>
void StoreText(TVELDataType& dataType, TText& field, std::string_view value) {
  if (field == value) return;
  field.assign(value);
  dataType.DoChange();
}

// The properties an editor offers only where the target's templates print them.
struct TCapabilityProperty {
  const char* name;
  uint32_t bit;
};

// Ties a property name to the capability bit that GetPropertyState tests. The names have to match
// those GetPropertyValue and SetPropertyValue answer to; a property without a row here counts as
// editable whatever the type.
constexpr TCapabilityProperty kCapabilityProperties[] = {
    {"Length", tcLength},           {"Precision", tcPrecision},       {"ZeroFill", tcZeroFill},
    {"Unsigned", tcUnsigned},       {"Seed", tcSeed},                 {"Increment", tcIncrement},
    {"Items", tcItems},             {"AutoNumber", tcAutoNumber},     {"Expression", tcExpression},
    {"CharacterSet", tcCharacterSet}, {"SubType", tcSubType},         {"SegmentSize", tcSegmentSize},
    {"DTOptions", tcDTOptions},     {"ArrayOptions", tcArrayOptions}, {"Collation", tcCollation},
};

// The record holds its group as text, so the enum value serves as an index into kTypeGroupNames.
// That array must stay in the order of TTypeGroup, or another group's types would be asked for
// items.
bool IsSetGroup(const TDefRec& record) {
  return record.TypeGroup == kTypeGroupNames[static_cast<int>(TTypeGroup::Set)];
}

// Check throws this directly instead of reporting it, so it reaches the caller as an exception
// even when a callback was given.
constexpr const char* kNoDataTypes =
    "Cannot validate datatype(s). Please ensure that the database type file(*.typ) located in the "
    "definitions folder of your installation folder is valid.";

}  // namespace

TVELDataType::TVELDataType(TVELObject* owner) : Owner(owner) {}

// The settings belong to the model at the root of the owner chain and are only borrowed here. With
// any other root the answer is null, which callers have to test for.
TVELDatabaseSettings* TVELDataType::GetDatabaseSettings() const {
  auto* model = dynamic_cast<TVELDataDictionary*>(GetRootOwner(Owner));
  return model ? model->DatabaseSettings.get() : nullptr;
}

TSLDatatypes* TVELDataType::GetDataTypes() const {
  auto* model = dynamic_cast<TVELDataDictionary*>(GetRootOwner(Owner));
  return model ? model->DataTypes.get() : nullptr;
}

// Runs once the object is complete, because GetDataTypes is virtual and a subclass may answer with
// another list. The type name has to be set before ResetToDefaults, which looks up the default
// length and precision by it. Without a list or a default record the name stays empty.
void TVELDataType::AfterConstruction() {
  const TSLDatatypes* list = GetDataTypes();
  const TDefRec* fallback = list != nullptr ? list->DefaultRecord() : nullptr;
  DataType = fallback != nullptr ? fallback->ListName : std::string();
  ResetToDefaults();
  // ResetToDefaults refreshes only on a change; a default type whose defaults
  // are the initial values would otherwise show empty cached texts.
  DoChange();
}

// ---- Setters ---------------------------------------------------------------------

void TVELDataType::SetLength(std::string_view value) { StoreText(*this, Length, value); }
void TVELDataType::SetPrecision(int32_t value) { Store(*this, Precision, value); }
void TVELDataType::SetSeed(int32_t value) { Store(*this, Seed, value); }
void TVELDataType::SetIncrement(int32_t value) { Store(*this, Increment, value); }
void TVELDataType::SetUnsigned(bool value) { Store(*this, Unsigned, value); }
void TVELDataType::SetZeroFill(bool value) { Store(*this, ZeroFill, value); }
void TVELDataType::SetAllowZeroLength(bool value) { Store(*this, AllowZeroLength, value); }
void TVELDataType::SetAutoNumber(bool value) { Store(*this, AutoNumber, value); }
void TVELDataType::SetItems(std::string_view value) { StoreText(*this, Items, value); }
void TVELDataType::SetExpression(std::string_view value) { StoreText(*this, Expression, value); }
void TVELDataType::SetCharacterSet(std::string_view value) { StoreText(*this, CharacterSet, value); }
void TVELDataType::SetCollation(std::string_view value) { StoreText(*this, Collation, value); }
void TVELDataType::SetSubType(std::string_view value) { StoreText(*this, SubType, value); }
void TVELDataType::SetSegmentSize(std::string_view value) { StoreText(*this, SegmentSize, value); }
void TVELDataType::SetDTOptions(std::string_view value) { StoreText(*this, DTOptions, value); }
void TVELDataType::SetArrayOptions(std::string_view value) { StoreText(*this, ArrayOptions, value); }

// Stores a new type name but leaves length, precision and the other values alone; SetPropertyValue
// adds the reset an editor expects. Take a list with INTEGER and its synonym INT: setting INT
// stores INTEGER, unless the target keeps types as declared, in which case INT stays. A name that
// is neither a list name nor a synonym is stored as given.
void TVELDataType::SetDataType(std::string_view name) {
  if (name == DataType) return;
  const TSLDatatypes* list = GetDataTypes();
  // A target that keeps types as declared keeps a synonym as written.
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  // True only for a name that is not itself a list name. List names therefore still go through the
  // lookup below and take the spelling of the list, even on a target that keeps declared types.
  const bool declared = settings != nullptr && settings->keepdeclareddatatypes && list != nullptr &&
                        list->FindListName(name) == nullptr;
  if (list != nullptr && !declared && list->IndexOfNameOrSynonym(name) >= 0) {
    TDefRec record;
    list->GetDataTypeByNameOrSynonym(name, record);
    DataType = record.ListName;
  } else {
    DataType = std::string(name);
  }
  DoChange();
}

// Takes the type first and then fills in a length only if none was given. With a PhysName of
// VARCHAR(%L) and a DefLength of 50, a Length of "0" becomes "50", while "20" stays. With
// VARCHAR[(%L)] the bracketed part can be left out, so "0" stays as well.
void TVELDataType::SetMatchedType(const TDefRec& match) {
  SetDataType(match.ListName);
  const bool lengthOptional =
      match.PhysName.find("[(%L") != std::string::npos || match.PhysName.find("[%L") != std::string::npos;
  if ((Length == "0" || IsBlankText(Length)) && match.DefLength > 0 && !lengthOptional &&
      match.PhysName.find("%L") != std::string::npos)
    SetLength(IntToStr(match.DefLength));
}

// Goes through the setters, so the texts are marked stale only if some value really differs.
// Without a list it changes nothing at all. With a list that lacks the current name, length and
// precision keep their values while everything after them is still reset.
void TVELDataType::ResetToDefaults() {
  const TSLDatatypes* list = GetDataTypes();
  if (list == nullptr) return;
  if (const TDefRec* record = list->FindListName(DataType)) {
    // Both numbers are copied out of the record before the first setter runs, since each setter
    // may call the virtual DoChange and the record belongs to the list.
    const int32_t length = record->DefLength, precision = record->DefPrecision;
    SetLength(IntToStr(length));
    SetPrecision(precision);
  }
  SetSeed(1);
  SetIncrement(1);
  SetUnsigned(false);
  SetZeroFill(false);
  SetAllowZeroLength(false);
  SetAutoNumber(false);
  SetItems("");
  SetExpression("");
  SetCharacterSet("");
  SetCollation("");
  SetSubType("");
  SetSegmentSize("");
  SetDTOptions("");
  SetArrayOptions("");
}

// ---- Questions and texts -------------------------------------------------------------

TTypeValues TVELDataType::GetTypeValues() const {
  TTypeValues v;
  v.Length = Length;
  v.Precision = Precision;
  v.Seed = Seed;
  v.Increment = Increment;
  v.Unsigned = Unsigned;
  v.ZeroFill = ZeroFill;
  v.AllowZeroLength = AllowZeroLength;
  v.Items = Items;
  v.Expression = Expression;
  v.CharacterSet = CharacterSet;
  v.Collation = Collation;
  v.SubType = SubType;
  v.SegmentSize = SegmentSize;
  v.DTOptions = DTOptions;
  v.ArrayOptions = ArrayOptions;
  return v;
}

// Copies the list's record for the current name. When it answers false, the caller's record is
// left as it was, so a caller must test the result or supply a record of its own.
bool TVELDataType::GetTypeDefinition(TDefRec& record) const {
  const TSLDatatypes* list = GetDataTypes();
  const TDefRec* found = list != nullptr ? list->FindListName(DataType) : nullptr;
  if (found == nullptr) return false;
  record = *found;
  return true;
}

// Needs a reachable list, because a name can only be called unlisted against one. A blank name
// passes only if both settings are on: with keepunlisteddatatypes alone, MYTYPE is kept but "" is
// not. Check, the physical texts and IsUndeclared all rest on this answer.
bool TVELDataType::KeepsUnlistedName() const {
  const TVELDatabaseSettings* settings = GetDatabaseSettings();
  const TSLDatatypes* list = GetDataTypes();
  return settings != nullptr && settings->keepunlisteddatatypes && list != nullptr &&
         (!IsBlankText(DataType) || settings->keepdeclareddatatypes) && list->FindListName(DataType) == nullptr;
}

bool TVELDataType::IsUndeclared() const { return IsBlankText(DataType) && KeepsUnlistedName(); }

// Builds the text anew at each call and does not touch the cache. A kept name skips the templates
// and is followed directly by its array options: MYTYPE with the options [] gives MYTYPE[].
std::string TVELDataType::GetPhysicalText() const {
  if (KeepsUnlistedName()) return DataType + ArrayOptions;
  const TSLDatatypes* list = GetDataTypes();
  return list ? list->GetPhysicalDataType(AutoNumber, DataType, GetTypeValues()) : std::string();
}

std::string TVELDataType::GetAutoNumberText() const {
  const TSLDatatypes* list = GetDataTypes();
  return list ? list->GetPhysicalAutoNumber(AutoNumber, DataType, GetTypeValues()) : std::string();
}

std::string TVELDataType::GetPhysicalName() const {
  if (KeepsUnlistedName()) return DataType;
  const TSLDatatypes* list = GetDataTypes();
  return list ? list->GetPhysicalName(DataType, GetTypeValues()) : std::string();
}

bool TVELDataType::IsLengthRequired() const {
  const TSLDatatypes* list = GetDataTypes();
  return list && list->HasLength(DataType);
}

// The answer depends on the stored Length as well as on the type, so when both values are being
// set, the length has to be stored before the precision is judged.
bool TVELDataType::IsPrecisionRequired() const {
  const TSLDatatypes* list = GetDataTypes();
  return list && list->PrintsZeroPrecision(DataType, Length);
}

TTypeGroup TVELDataType::GetTypeGroup() const {
  const TSLDatatypes* list = GetDataTypes();
  const TDefRec* record = list != nullptr ? list->FindListName(DataType) : nullptr;
  return record != nullptr ? TypeGroupFromName(record->TypeGroup) : TTypeGroup::Unknown;
}

// ---- Messages and properties ------------------------------------------------------------

void TVELDataType::ReportMessage(TVELMessageKind kind, const std::string& text, const TVELMessageEvent& callback) {
  if (callback) {
    callback(Owner, kind, text, dynamic_cast<TVELNamedObject*>(Owner));
    return;
  }
  if (kind == TVELMessageKind::Error) throw EVELError(text);
}

// Numbers come back as decimal text and flags as the yes or no text that SetPropertyValue reads.
// An unknown name gives an empty string, which looks the same as a property that is empty.
// PhysName is the cached text and can be read but not set.
std::string TVELDataType::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "DataType")) return DataType;
  if (SameText(name, "Length")) return Length;
  if (SameText(name, "Precision")) return IntToStr(Precision);
  if (SameText(name, "Seed")) return IntToStr(Seed);
  if (SameText(name, "Increment")) return IntToStr(Increment);
  if (SameText(name, "AutoNumber")) return BoolToYesNo(AutoNumber);
  if (SameText(name, "Items")) return Items;
  if (SameText(name, "Unsigned")) return BoolToYesNo(Unsigned);
  if (SameText(name, "ZeroFill")) return BoolToYesNo(ZeroFill);
  if (SameText(name, "Expression")) return Expression;
  if (SameText(name, "CharacterSet")) return CharacterSet;
  if (SameText(name, "Collation")) return Collation;
  if (SameText(name, "SubType")) return SubType;
  if (SameText(name, "SegmentSize")) return SegmentSize;
  if (SameText(name, "DTOptions")) return DTOptions;
  if (SameText(name, "ArrayOptions")) return ArrayOptions;
  if (SameText(name, "PhysName")) return PhysNameText();
  return {};
}

// Stores without judging: ValidatePropertyValue is a separate call to make beforehand. Text that
// is no number is stored as 0, and a flag becomes true only for Yes. Names not handled here are
// ignored.
void TVELDataType::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "DataType")) {
    if (value != DataType) {
      SetDataType(value);
      // The old length, precision and options belonged to the previous type, so they give way to
      // the defaults of the new one. This has to follow SetDataType, since the defaults are looked
      // up by the stored name. A caller setting several properties must set DataType first, or the
      // others are lost.
      ResetToDefaults();
    }
  } else if (SameText(name, "Length")) {
    SetLength(value);
  } else if (SameText(name, "Precision")) {
    SetPrecision(StrToIntOrZero(value));
  } else if (SameText(name, "Seed")) {
    SetSeed(StrToIntOrZero(value));
  } else if (SameText(name, "Increment")) {
    SetIncrement(StrToIntOrZero(value));
  } else if (SameText(name, "AutoNumber")) {
    SetAutoNumber(SameText(value, "Yes"));
  } else if (SameText(name, "Items")) {
    SetItems(value);
  } else if (SameText(name, "Unsigned")) {
    SetUnsigned(SameText(value, "Yes"));
  } else if (SameText(name, "ZeroFill")) {
    SetZeroFill(SameText(value, "Yes"));
  } else if (SameText(name, "Expression")) {
    SetExpression(value);
  } else if (SameText(name, "CharacterSet")) {
    SetCharacterSet(value);
  } else if (SameText(name, "Collation")) {
    SetCollation(value);
  } else if (SameText(name, "SubType")) {
    SetSubType(value);
  } else if (SameText(name, "SegmentSize")) {
    SetSegmentSize(value);
  } else if (SameText(name, "DTOptions")) {
    SetDTOptions(value);
  } else if (SameText(name, "ArrayOptions")) {
    SetArrayOptions(value);
  }
}

// Weighs the type's own bits against those of the whole target. If no type has the feature, the
// property does not apply; if only other types have it, it is read-only; if this type has it, it
// can be edited. Without a list everything counts as editable.
TVELPropertyState TVELDataType::GetPropertyState(std::string_view name) const {
  const TSLDatatypes* list = GetDataTypes();
  if (list == nullptr) return TVELPropertyState::Editable;
  for (const TCapabilityProperty& p : kCapabilityProperties) {
    if (!SameText(name, p.name)) continue;
    const uint32_t typeBits = list->GetCapabilities(DataType);
    // The type's own bits are joined to the target's, so a feature this type has can never be
    // answered as not applicable.
    if (((list->Capabilities() | typeBits) & p.bit) == 0) return TVELPropertyState::NotApplicable;
    return (typeBits & p.bit) == 0 ? TVELPropertyState::ReadOnly : TVELPropertyState::Editable;
  }
  return TVELPropertyState::Editable;
}

// Judges a value before it is stored and changes nothing. The capability bits and limits are those
// of the type stored now, so a new type must be set before the values meant for it are judged.
// Features the type lacks raise no objection here; Check deals with those.
void TVELDataType::ValidatePropertyValue(std::string_view name, std::string_view value) {
  const TSLDatatypes* list = GetDataTypes();
  // Only data types of a model are validated: without a list nothing is known.
  if (list == nullptr) return;
  const uint32_t bits = list->GetCapabilities(DataType);
  const auto error = [this](const std::string& text) { ReportMessage(TVELMessageKind::Error, text, nullptr); };

  // Catches a minus sign followed by digits that are not all zero: -5 is refused, while -0 is not.
  // Text such as MAX matches neither length test and passes, because lengths may be words.
  if (SameText(name, "Length") && (bits & tcLength) && value.size() > 1 && value[0] == '-' &&
      IsDigitsOnly(value.substr(1)) && value.find_first_not_of('0', 1) != std::string_view::npos) {
    error("Length may not be less than zero.");
  } else if (SameText(name, "Length") && (bits & tcLength) && IsDigitsOnly(value)) {
    // Digits beyond 64 bits are still a length, and longer than any maximum.
    int64_t length = 0;
    if (!TryStrToInt64(value, length)) length = INT64_MAX;
    TDefRec record;
    GetTypeDefinition(record);
    // A MaxLength of 0 sets no limit. The comparison is strict, so with a maximum of 255 a length
    // of 255 passes and 256 is refused.
    if (record.MaxLength > 0 && record.MaxLength < length)
      error(Fmt("Length for data type \"%s\" exceeds max length.", DataType));
    if (length == 0 && IsLengthRequired()) error(Fmt("Length is required for data type \"%s\".", DataType));
  } else if (SameText(name, "Precision") && (bits & tcPrecision)) {
    const int32_t precision = StrToIntOrZero(value);
    if (precision < 0) error("Precision may not be less than zero.");
    if (precision == 0 && IsPrecisionRequired())
      error(Fmt("Precision is required for data type \"%s\".", DataType));
  } else if (SameText(name, "Items") && (bits & tcItems)) {
    TDefRec record;
    if (GetTypeDefinition(record) && IsSetGroup(record) && IsBlankText(value))
      error(Fmt("At least one item is required for data type \"%s\".", DataType));
  } else if (SameText(name, "Increment") && (bits & tcIncrement) && StrToIntOrZero(value) == 0) {
    // Text that is no number also reads as 0 and is refused. Unlike Check, this does not ask
    // whether AutoNumber is on.
    error(Fmt("Increment can not be zero for data type \"%s\".", DataType));
  } else if (SameText(name, "DataType") && list->IndexOfListName(value) < 0) {
    error(Fmt("Data type \"%s\" does not exist in list of data types.", value));
  }
}

// Copies every value except the owner, so the target stays where it is in the model. The type name
// is taken unchanged, without a lookup in this object's own list. A null source raises the
// assignment error, and assigning an object to itself does nothing.
void TVELDataType::AssignFrom(const TVELObject* source, bool copyShapes) {
  const auto* src = dynamic_cast<const TVELDataType*>(source);
  if (src == this) return;
  if (src == nullptr) {
    // Another model object holds no type to take: nothing changes.
    if (source != nullptr && source->AsNamedObject() != nullptr) return;
    throw EVELError(Fmt("Cannot assign a %s to a %s.", source ? source->ClassName() : std::string("nil"), ClassName()));
  }
  // The fields are written directly rather than through the setters, so DoChange is not called and
  // an override of it does not hear of the assignment.
  Precision = src->Precision;
  Seed = src->Seed;
  Increment = src->Increment;
  Unsigned = src->Unsigned;
  ZeroFill = src->ZeroFill;
  AllowZeroLength = src->AllowZeroLength;
  AutoNumber = src->AutoNumber;
  Length = src->Length;
  Items = src->Items;
  Expression = src->Expression;
  CharacterSet = src->CharacterSet;
  Collation = src->Collation;
  SubType = src->SubType;
  SegmentSize = src->SegmentSize;
  DTOptions = src->DTOptions;
  ArrayOptions = src->ArrayOptions;
  DataType = src->DataType;
  // The source's texts, made with its own type list, come along as they are.
  TTexts copied{src->AutoNumberText(), src->PhysNameText(), src->PhysExtraText()};
  // The copied texts arrive unmarked and replace whatever was cached here. They hold until the
  // next DoChange; after that they are made from this object's own list, if it has one.
  Texts() = std::move(copied);
}

// ---- Model check -----------------------------------------------------------------------------

bool TVELDataType::Check(bool, const TVELMessageEvent& callback) {
  const TSLDatatypes* list = GetDataTypes();
  if (list == nullptr || KeepsUnlistedName()) return true;
  // An empty list is a broken definition, not an unknown type.
  if (list->Count() == 0) throw EVELError(kNoDataTypes);

  if (list->IndexOfListName(DataType) < 0) {
    TDefRec match;
    std::string message;
    list->FindBestMatch(-1, DataType, match, message);
    // A type the list does not name (nor any of its synonyms) is the user's
    // to settle: replaced by the list's default or by a type of its family
    // (VARCHAR for TEXT) it would change the column, narrower as often as
    // not, without a step to undo.
    if (list->IndexOfNameOrSynonym(DataType) < 0) {
      const TVELDatabaseSettings* settings = GetDatabaseSettings();
      std::string text = Fmt("Data type \"%s\" is not known to %s; the type is kept as written.", DataType,
                             settings != nullptr ? settings->dbmsname : std::string("the target"));
      // The nearest type is named only when the search gave no message of its own. It is a hint in
      // the text and is not stored.
      if (message.empty() && !match.ListName.empty())
        text += Fmt(" The nearest type of its list is \"%s\".", match.ListName);
      ReportMessage(TVELMessageKind::Error, text, callback);
      return false;
    }
    // Reached only when the name is a synonym, so the replacement is the list's own name for the
    // same type. It also supplies a length where the template demands one and none was given.
    SetMatchedType(match);
  }

  TDefRec record;
  // Falls back to the first entry if the chosen name still has no record. The list was found to
  // hold at least one entry above, so index 0 exists.
  if (!GetTypeDefinition(record)) list->GetDataType(0, record);
  // Read after the name is settled: bits taken earlier would describe the name that was just
  // replaced.
  const uint32_t bits = list->GetCapabilities(DataType);
  const auto has = [bits](uint32_t bit) { return (bits & bit) != 0; };
  const auto error = [&](const std::string& text) { ReportMessage(TVELMessageKind::Error, text, callback); };
  // MAX and other lengths that are no number count as 0 here.
  const int32_t length = StrToIntOrZero(Length);

  // This and the following tests up to the increment only report, since no right value can be
  // known. The tests after them concern features the type lacks, where clearing the value is the
  // one possible correction. Each of those reports first, so that without a callback the exception
  // leaves the value as it was.
  if (has(tcItems) && IsSetGroup(record) && IsBlankText(Items))
    error(Fmt("At least one item is required for data type \"%s\".", DataType));
  if (has(tcLength) && length > 0 && record.MaxLength > 0 && length > record.MaxLength)
    error(Fmt("Length for data type \"%s\" exceeds max length.", DataType));
  if (has(tcLength) && length < 0) error("Length may not be less than zero.");
  if (has(tcPrecision) && Precision < 0) error("Precision may not be less than zero.");
  // An increment of 0 matters only if numbers are generated, so it passes while AutoNumber is off.
  if (has(tcIncrement) && AutoNumber && Increment == 0)
    error(Fmt("Increment can not be zero for data type \"%s\".", DataType));
  if (!has(tcUnsigned) && Unsigned) {
    error(Fmt("Unsigned not allowed for data type \"%s\". Unsigned set to false.", DataType));
    SetUnsigned(false);
  }
  if (!has(tcZeroFill) && ZeroFill) {
    error(Fmt("Zerofill not allowed for data type \"%s\". Zerofill set to false.", DataType));
    SetZeroFill(false);
  }
  if (!has(tcAutoNumber) && AutoNumber) {
    error(Fmt("Identity not allowed for data type \"%s\". Identity set to false.", DataType));
    SetAutoNumber(false);
  }
  // Compared as text, because the parsed length would hide words: MAX counts as 0 above but is
  // still a length that a type without one cannot hold.
  if (!has(tcLength) && Length != "0") {
    error(Fmt("No length allowed for data type \"%s\". Length set to zero.", DataType));
    SetLength("0");
  }
  if (!has(tcPrecision) && Precision != 0) {
    error(Fmt("No precision allowed for data type \"%s\". Precision set to zero.", DataType));
    SetPrecision(0);
  }
  if (!has(tcItems) && !Items.empty()) {
    error(Fmt("No items allowed for data type \"%s\". Items deleted.", DataType));
    SetItems("");
  }
  // A length inside an optional segment may be left out.
  if (has(tcLength) && Length == "0" && record.PhysName.find("[(%L") == std::string::npos &&
      record.PhysName.find("[%L") == std::string::npos)
    error(Fmt("Length is required for data type \"%s\".", DataType));
  return true;
}

// Only sets a mark, which keeps a run of setters cheap: sixteen changes followed by one question
// fill the templates once.
void TVELDataType::DoChange() {
  // Texts not made yet are made when asked for.
  if (texts_ != nullptr) texts_->Stale = true;
}

// Const because it changes only the mutable cache. If nothing was cached yet, Texts makes the
// holder here, so the first question always gets as far as the type list.
void TVELDataType::RefreshTexts() const {
  if (texts_ != nullptr && !texts_->Stale) return;
  TTexts& texts = Texts();
  // Cleared before the list is looked up, so an object without a list does not come back here at
  // each question.
  texts.Stale = false;
  // Without a type list the texts stay as they were (copied ones included).
  const TSLDatatypes* list = GetDataTypes();
  if (list == nullptr) return;
  const TDefRec* record = list->FindListName(DataType);
  if (record == nullptr) {
    // The texts of the previous type must not outlive its name. For a name that is not kept they
    // stay empty; a kept one gets the same two parts that GetPhysicalText joins.
    texts = TTexts();
    if (KeepsUnlistedName()) {
      texts.PhysName = DataType;
      texts.PhysExtra = ArrayOptions;
    }
    return;
  }
  const TTypeValues values = GetTypeValues();
  texts.PhysName = FillTypeTemplate(record->PhysName, values, false);
  texts.PhysExtra = FillTypeTemplate(record->PhysExtra, values, false);
  texts.AutoNumber = FillTypeTemplate(record->PhysAutoNumber, values, false);
}

// The holder is made on demand and then stays for the life of the object, so references handed out
// by the text getters remain valid. Their content changes when the texts are next refreshed.
TVELDataType::TTexts& TVELDataType::Texts() const {
  if (texts_ == nullptr) texts_ = std::make_unique<TTexts>();
  return *texts_;
}

const std::string& TVELDataType::AutoNumberText() const {
  RefreshTexts();
  return Texts().AutoNumber;
}

const std::string& TVELDataType::PhysNameText() const {
  RefreshTexts();
  return Texts().PhysName;
}

const std::string& TVELDataType::PhysExtraText() const {
  RefreshTexts();
  return Texts().PhysExtra;
}

// ---- Element form -------------------------------------------------------------------------------

std::string TVELDataType::ToXML(std::string_view) const {
  std::string out;
  AppendElement(out);
  return out;
}

void TVELDataType::AppendXML(std::string& out, std::string_view tag) const {
  // A subclass may write its element otherwise.
  if (typeid(*this) == typeid(TVELDataType))
    AppendElement(out);
  else
    out += ToXML(tag);
}

// Leaves out values equal to the defaults ReadXMLBody assumes: no LE reads as "0" and no PR as 0.
// Seed and increment are written even when they are 1. A new field needs its tag in both methods,
// and a default for which it is left out here must be the one used there.
void TVELDataType::AppendElement(std::string& body) const {
  AppendXMLStartTag(body, "DT");
  AppendValueToXML(body, "DTLISTNAME", DataType);
  if (Length != "0") AppendValueToXML(body, "LE", Length);
  if (Precision != 0) AppendValueToXML(body, "PR", IntToStr(Precision));
  AppendValueToXML(body, "SD", IntToStr(Seed));
  AppendValueToXML(body, "INC", IntToStr(Increment));
  if (Unsigned) AppendValueToXML(body, "UNS", "1");
  if (ZeroFill) AppendValueToXML(body, "ZF", "1");
  if (AllowZeroLength) AppendValueToXML(body, "AZL", "1");
  if (!Items.empty()) AppendValueToXML(body, "ITMS", Items);
  if (AutoNumber) AppendValueToXML(body, "AN", "1");
  if (!Expression.empty()) AppendValueToXML(body, "EXPR", Expression);
  if (!CharacterSet.empty()) AppendValueToXML(body, "CHARSET", CharacterSet);
  if (!Collation.empty()) AppendValueToXML(body, "COLLATION", Collation);
  if (!SubType.empty()) AppendValueToXML(body, "SUBTYPE", SubType);
  if (!SegmentSize.empty()) AppendValueToXML(body, "SGSIZE", SegmentSize);
  if (!DTOptions.empty()) AppendValueToXML(body, "DTOPT", DTOptions);
  if (!ArrayOptions.empty()) AppendValueToXML(body, "AROPT", ArrayOptions);
  AppendXMLEndTag(body, "DT");
}

void TVELDataType::LoadFromXML(std::string_view text) {
  // ReadXMLBody is virtual and an override may not mark the texts, so DoChange is called here as
  // well. Marking twice does no harm.
  ReadXMLBody(text);
  DoChange();
}

bool TVELDataType::ReadXMLBody(std::string_view text) {
  // The named-object leaves are never written for a data type, so none is read.
  const TVELXMLLeaves index(text);
  // Every field below is assigned, so a missing leaf resets it to its default instead of keeping
  // the earlier value. An element with only DTLISTNAME and LE gives that type and length,
  // precision 0, seed and increment 1, no flags and empty options.
  TVELLeafReader leaves(text);
  auto value = [&](auto& field, std::string_view tag, std::string_view def) { leaves.Into(field, tag, def); };
  // Numbers and flags hold no entity: they are judged as written.
  auto number = [&](std::string_view tag, std::string_view def) { return StrToIntOrZero(leaves.Raw(tag, def)); };
  auto flag = [&](std::string_view tag) { return TextToBool(leaves.Raw(tag)); };
  // The name is taken as stored, without a lookup in the list: a synonym or an unknown name stays
  // until Check or SetDataType settles it.
  value(DataType, "DTLISTNAME", "");
  value(Length, "LE", "0");
  Precision = number("PR", "0");
  Seed = number("SD", "1");
  Increment = number("INC", "1");
  Unsigned = flag("UNS");
  ZeroFill = flag("ZF");
  AllowZeroLength = flag("AZL");
  value(Items, "ITMS", "");
  AutoNumber = flag("AN");
  value(Expression, "EXPR", "");
  value(CharacterSet, "CHARSET", "");
  value(Collation, "COLLATION", "");
  value(SubType, "SUBTYPE", "");
  value(SegmentSize, "SGSIZE", "");
  value(DTOptions, "DTOPT", "");
  value(ArrayOptions, "AROPT", "");
  DoChange();
  return true;
}
