/*
 * Finds attributes and domains by data type and gives them another type as one undoable action. A
 * search fills a list of hits; the replacement then goes through the selected ones, tests them
 * again, records their top-level objects for undo and changes the types. Search and replacement
 * share the same matching test, so they agree on what counts as a match. A type entry that starts
 * with "@" names a domain instead of a data type.
 */
#include "project/zReplaceDataTypes.h"

#include <set>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "project/zSearchReplace.h"
#include "project/zUndo.h"
#include "project/zUndoTransaction.h"
#include "targets/zSLDatatypes.h"
#include "utils/zAppContext.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// Yields null for objects that are neither attribute nor domain. The pointer is writable although
// the object is const, and ReplaceObjectDataType changes the type through it.
TVELDataType* DataTypeOfHit(const TVELNamedObject& object) {
  if (auto* attribute = dynamic_cast<const TVELAttribute*>(&object)) return attribute->GetDataType();
  if (auto* domain = dynamic_cast<const TVELDomain*>(&object)) return domain->DataType.get();
  return nullptr;
}

// Length is kept as text. "20" gives 20, while an empty text or one such as "MAX" gives 0, so a
// search for length 0 finds those as well.
int32_t LengthAsNumber(const TVELDataType& type) {
  return !type.Length.empty() && IsDigitsOnly(type.Length) ? StrToInt(type.Length) : 0;
}

bool IsDomainEntry(std::string_view entry) { return !entry.empty() && entry[0] == '@'; }

// The hit refers to the model object itself, not to a copy, and starts out selected, so it takes
// part in the replacement unless it is deselected first.
std::unique_ptr<TVELSearchReplaceObject> MakeDataTypeHit(TVELNamedObjectsList& hits, TVELNamedObject& object,
                                                         const char* kind, std::string location) {
  auto hit = std::make_unique<TVELSearchReplaceObject>(&hits);
  hit->FoundObject = &object;
  hit->Selected = true;
  hit->ExtraProps.SetValue("ep_objecttype", kind);
  hit->ExtraProps.SetValue("ep_objectname", location);
  return hit;
}

}  // namespace

bool DataTypeMatches(const TVELNamedObject& object, const TVELDataTypeCriteria& criteria) {
  const TVELDataType* type = DataTypeOfHit(object);
  if (type == nullptr) return false;
  if (auto* attribute = dynamic_cast<const TVELAttribute*>(&object)) {
    // A domain entry finds its attributes whatever their length.
    if (IsDomainEntry(criteria.SearchType) && attribute->GetDomain() != nullptr &&
        "@" + attribute->GetDomain()->GetName() == criteria.SearchType)
      return true;
  }
  // A "@" entry that did not match the attribute's domain above ends up here too and is compared
  // with the type name like any other text.
  if (type->DataType != criteria.SearchType) return false;
  // With a search length of 20, a type of length "20" passes and one of "50" fails; IgnoreLength
  // lets both pass.
  if (!criteria.IgnoreLength && LengthAsNumber(*type) != criteria.SearchLength) return false;
  if (!criteria.IgnorePrecision && type->Precision != criteria.SearchPrecision) return false;
  return true;
}

int FindDataTypeHits(const TVELDataDictionary& model, const TVELDataTypeCriteria& criteria,
                     TVELNamedObjectsList& hits) {
  // Counts what this call adds; hits already in the list stay and are not included.
  int count = 0;
  for (TVELNamedObject* object : model.Items()) {
    auto* entity = dynamic_cast<TVELEntity*>(object);
    if (entity == nullptr) continue;
    for (TVELNamedObject* attribute : entity->Attributes.Items()) {
      if (!DataTypeMatches(*attribute, criteria)) continue;
      hits.Add(MakeDataTypeHit(hits, *attribute, "Attribute",
                               entity->GetNonQuotedQualifiedName() + "." + attribute->GetName()));
      ++count;
    }
  }
  if (!criteria.InDomains) return count;
  // A second pass over the model places the domains behind all attribute hits, whatever their
  // order in the model.
  for (TVELNamedObject* object : model.Items()) {
    auto* domain = dynamic_cast<TVELDomain*>(object);
    if (domain == nullptr || !DataTypeMatches(*domain, criteria)) continue;
    hits.Add(MakeDataTypeHit(hits, *domain, "Domain", domain->GetNonQuotedQualifiedName()));
    ++count;
  }
  return count;
}

bool ReplaceObjectDataType(TVELNamedObject& object, const TVELDataTypeCriteria& criteria,
                           const TVELDataDictionary& model) {
  // Besides refusing objects that no longer fit, this guarantees that the type dereferenced next
  // is not null, since an object without one never matches.
  if (!DataTypeMatches(object, criteria)) return false;
  TVELDataType& type = *DataTypeOfHit(object);
  // The old properties are copied before anything changes, because ResetToDefaults wipes them in
  // both branches below.
  const int32_t length = LengthAsNumber(type);
  const int32_t precision = type.Precision, seed = type.Seed, increment = type.Increment;
  const bool zeroFill = type.ZeroFill, isUnsigned = type.Unsigned, autoNumber = type.AutoNumber;
  const bool allowZeroLength = type.AllowZeroLength;
  const std::string items = type.Items;

  auto* attribute = dynamic_cast<TVELAttribute*>(&object);
  if (attribute != nullptr && IsDomainEntry(criteria.ReplaceType)) {
    if (TVELDomain* domain = model.FindDomainByName(criteria.ReplaceType.substr(1))) {
      // Reset first, so the link leaves the attribute with its domain's type.
      type.ResetToDefaults();
      // With the attribute already linked to this domain, setting the ID changes nothing, so the
      // domain is applied explicitly to refill the type that was just reset.
      if (attribute->GetDomainID() == domain->ID) attribute->ApplyDomain();
      attribute->SetDomainID(domain->ID);
      return true;
    }
  }
  // A domain link would bring the old type back at the next re-application.
  if (attribute != nullptr && !IsDomainEntry(criteria.ReplaceType)) attribute->SetDomainID(-1);
  // A found domain is given no "@" entry as its own type.
  if (attribute == nullptr && IsDomainEntry(criteria.ReplaceType)) return false;

  type.SetDataType(criteria.ReplaceType);
  type.ResetToDefaults();
  // Looked up after SetDataType, so the capabilities are those of the new type. Without a list
  // they are 0 and all properties keep their defaults.
  const TSLDatatypes* list = type.GetDataTypes();
  const uint32_t caps = list ? list->GetCapabilities(type.DataType) : 0;
  // Old properties return only where the new type supports them. From length "50" to a type with
  // tcLength, PreserveLength gives "50" again and otherwise ReplaceLength is used; a type without
  // tcLength keeps the default.
  if (caps & tcLength) type.SetLength(IntToStr(criteria.PreserveLength ? length : criteria.ReplaceLength));
  if (caps & tcPrecision) type.SetPrecision(criteria.PreservePrecision ? precision : criteria.ReplacePrecision);
  if (caps & tcZeroFill) type.SetZeroFill(zeroFill);
  if (caps & tcUnsigned) type.SetUnsigned(isUnsigned);
  if (caps & tcSeed) type.SetSeed(seed);
  if (caps & tcIncrement) type.SetIncrement(increment);
  if (caps & tcItems) type.SetItems(items);
  if (caps & tcAllowZeroLength) type.SetAllowZeroLength(allowZeroLength);
  if (caps & tcAutoNumber) type.SetAutoNumber(autoNumber);
  // Comes last, when the type and its properties are complete.
  object.DoChange();
  return true;
}

int ReplaceDataTypesInHits(const TVELNamedObjectsList& hits, const TVELDataTypeCriteria& criteria,
                           const TVELDataDictionary& model, TVELUndoList* undo) {
  // Several hits can share a top-level object. Three attributes of one entity lead to one undo
  // record but count as three replacements.
  std::set<TVELNamedObject*> recorded;
  int replaced = 0;
  TVELUndoTransaction action(undo, "replace data types");
  for (TVELNamedObject* item : hits.Items()) {
    auto* hit = dynamic_cast<TVELSearchReplaceObject*>(item);
    if (hit == nullptr || !hit->Selected || hit->FoundObject == nullptr) continue;
    // The model may have changed since the search, so a hit is tested again before its object is
    // recorded for undo.
    if (!DataTypeMatches(*hit->FoundObject, criteria)) continue;
    TVELNamedObject* top = SearchTopLevelObject(hit->FoundObject);
    // Must precede the replacement, so that the object is recorded in its former state. Without an
    // undo list the replacement still takes place, unrecorded.
    if (undo != nullptr && recorded.insert(top).second) undo->RecordModified(top);
    if (ReplaceObjectDataType(*hit->FoundObject, criteria, model)) ++replaced;
  }
  // If nothing was replaced, the action is not kept, even when objects were already recorded for
  // it.
  action.KeepIf(replaced > 0);
  return replaced;
}

// Same replacement, recorded in the application's own undo list.
int ReplaceDataTypesInHits(const TVELNamedObjectsList& hits, const TVELDataTypeCriteria& criteria,
                           const TVELDataDictionary& model) {
  return ReplaceDataTypesInHits(hits, criteria, model, AppContext().UndoList);
}
