#include "model/zIndex.h"

#include <algorithm>

#include "elements/zXMLTagIndex.h"
#include "elements/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zLabels.h"
#include "model/zNameTemplates.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"

namespace {

bool InCodes(const TStringList& codes, std::string_view value) {
  return std::find(codes.begin(), codes.end(), value) != codes.end();
}

// A value that is not one of the target's codes takes the first code; lists
// keep their empty entries, so ";ASC;DESC" accepts an empty value.
void FitToCodes(std::string& value, const TStringList& codes) {
  if (codes.empty() || std::find(codes.begin(), codes.end(), value) != codes.end()) return;
  value = codes.front();
}

}  // namespace

// ---------------------------------------------------------------- TVELIndexColumn

TVELIndexColumn::TVELIndexColumn(TVELObject* owner) : TVELDatabaseObject(owner) {}

TVELAttribute* TVELIndexColumn::GetAttribute() const {
  if (IsExpression || AttributeID == -1) return nullptr;
  const auto* index = dynamic_cast<const TVELIndex*>(Owner);
  TVELEntity* entity = index ? index->GetEntity() : nullptr;
  return entity ? dynamic_cast<TVELAttribute*>(entity->Attributes.FindByID(AttributeID)) : nullptr;
}

std::string TVELIndexColumn::GetName() const {
  if (IsExpression) return Expression;
  const TVELAttribute* attribute = GetAttribute();
  return attribute ? attribute->GetName() : std::string();
}

std::string TVELIndexColumn::GetQuotedQualifiedName() const {
  return IsExpression ? Expression.Str() : TVELDatabaseObject::GetQuotedQualifiedName();
}

std::string TVELIndexColumn::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "indexcolumn")) return GetName();
  if (SameText(name, "indexcolumnsortoption")) return SortOption;
  return TVELDatabaseObject::GetPropertyValue(name);
}

void TVELIndexColumn::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "indexcolumn")) {
    if (AttributeID == -1) Expression = std::string(value);
    return;
  }
  if (SameText(name, "indexcolumnsortoption")) {
    SortOption = std::string(value);
    return;
  }
  TVELDatabaseObject::SetPropertyValue(name, value);
}

TVELPropertyState TVELIndexColumn::GetPropertyState(std::string_view name) const {
  if (SameText(name, "indexcolumn") && AttributeID != -1) return TVELPropertyState::ReadOnly;
  return TVELPropertyState::Editable;
}

void TVELIndexColumn::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELIndexColumn*>(source);
  if (src == nullptr || src == this) return;
  AttributeID = src->AttributeID;
  Expression = src->Expression;
  SortOption = src->SortOption;
  IsExpression = src->IsExpression;
}

std::string TVELIndexColumn::ToXML(std::string_view) const { return WrapInXMLTag("IDXCOL", WriteXMLBody()); }

std::string TVELIndexColumn::WriteXMLBody() const {
  std::string out = TVELDatabaseObject::WriteXMLBody();
  if (AttributeID != -1) AppendValueToXML(out, "IDXCOLATTRID", IntToStr(AttributeID));
  if (!SortOption.empty()) AppendValueToXML(out, "COLSORTOPT", SortOption);
  if (!Expression.empty()) AppendValueToXML(out, "IDXCOLEXP", Expression);
  return out;
}

bool TVELIndexColumn::ReadXMLBody(std::string_view text) {
  const bool result = TVELDatabaseObject::ReadXMLBody(text);
  AttributeID = StrToInt(ReadRawLeafFromXML("IDXCOLATTRID", text, "-1"));
  SortOption = ReadLeafFromXML("COLSORTOPT", text);
  Expression = ReadLeafFromXML("IDXCOLEXP", text);
  IsExpression = AttributeID == -1;
  return result;
}

// ---------------------------------------------------------------- TVELIndex

TVELIndex::TVELIndex(TVELObject* owner) : TVELDatabaseObject(owner) {
  UseNameTemplate = true;
  ObjectType = TVELObjectType::Index;
}

TVELEntity* TVELIndex::GetEntity() const { return dynamic_cast<TVELEntity*>(Owner); }

TVELNamedObjectsList* TVELIndex::GetOwnerList() const {
  TVELEntity* entity = GetEntity();
  return entity ? &entity->Indexes : TVELDatabaseObject::GetOwnerList();
}

TVELIndexColumn* TVELIndex::AddColumn(const TVELAttribute* attribute, std::string_view expression) {
  auto column = std::make_unique<TVELIndexColumn>(this);
  if (attribute != nullptr) {
    column->AttributeID = attribute->ID;
    column->IsExpression = false;
  } else {
    column->AttributeID = -1;
    column->IsExpression = true;
    column->Expression = std::string(expression);
  }
  return Columns.Add(std::move(column));
}

void TVELIndex::DeleteColumn(TVELIndexColumn* column) { Columns.Extract(column); }

void TVELIndex::RemoveAttribute(const TVELAttribute& attribute) {
  for (int i = Columns.Count() - 1; i >= 0; --i)
    if (GetColumn(i)->AttributeID == attribute.ID) {
      DeleteColumn(GetColumn(i));
      return;
    }
}

int TVELIndex::IndexOfAttribute(int32_t attributeID) const {
  for (int i = 0; i < Columns.Count(); ++i)
    if (GetColumn(i)->AttributeID == attributeID) return i;
  return -1;
}

void TVELIndex::GetAttributeIDs(TVELAttributeIDs& ids) const {
  ids.Clear();
  for (int i = 0; i < Columns.Count(); ++i) {
    const int32_t id = GetColumn(i)->AttributeID;
    ids.Add(id > 0 ? IntToStr(id) : std::string());
  }
}

bool TVELIndex::HasExpressionColumn() const {
  for (int i = 0; i < Columns.Count(); ++i)
    if (GetColumn(i)->IsExpression) return true;
  return false;
}

void TVELIndex::GetColumnAttributes(std::vector<TVELAttribute*>& result) const {
  for (int i = 0; i < Columns.Count(); ++i)
    if (TVELAttribute* attribute = GetColumn(i)->GetAttribute()) result.push_back(attribute);
}

bool TVELIndex::IsPrimaryKeyIndex() const {
  const TVELEntity* entity = GetEntity();
  if (entity == nullptr || entity->PKConstraint->AttributeIDs.Count() == 0) return false;
  TVELAttributeIDs ids;
  GetAttributeIDs(ids);
  if (ids.Items() == entity->PKConstraint->AttributeIDs.Items()) return true;
  // A key declared in another order than its columns is that index's order.
  std::vector<TVELAttribute*> key;
  entity->GetPKAttributesInKeyOrder(key);
  if (static_cast<int>(key.size()) != ids.Count()) return false;
  for (std::size_t i = 0; i < key.size(); ++i)
    if (ids.Items()[i] != IntToStr(key[i]->ID)) return false;
  return true;
}

std::string TVELIndex::GetColumnsText(std::string_view prefix, std::string_view suffix) const {
  std::string out;
  for (int i = 0; i < Columns.Count(); ++i) {
    const TVELIndexColumn* column = GetColumn(i);
    if (i > 0) out += ", ";
    out.append(prefix).append(column->GetName()).append(suffix);
    if (!column->SortOption.empty()) out += " " + column->SortOption;
  }
  return out;
}

std::string TVELIndex::GetTemplatedName() const { return ExpandNameTemplate(this, NameTemplate); }

std::string TVELIndex::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "IndexName")) return GetName();
  if (SameText(name, "NameTemplate")) return NameTemplate;
  if (SameText(name, "IndexType")) return IndexType;
  if (SameText(name, "IndexSortOption")) return IndexSortOption;
  if (SameText(name, "CaseProp")) return CaseOption;
  if (SameText(name, "Compression")) return Compression;
  if (SameText(name, "Clustering")) return Clustering;
  if (SameText(name, "IndexOptions")) return IndexOptions;
  if (SameText(name, "IndexColumns")) return GetColumnsText("", "");
  return TVELDatabaseObject::GetPropertyValue(name);
}

void TVELIndex::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "IndexName") || SameText(name, "IndexColumns")) return;
  if (SameText(name, "NameTemplate")) return SetNameTemplate(value);
  std::string* field = nullptr;
  if (SameText(name, "IndexType")) field = &IndexType;
  else if (SameText(name, "IndexSortOption")) field = &IndexSortOption;
  else if (SameText(name, "CaseProp")) field = &CaseOption;
  else if (SameText(name, "Compression")) field = &Compression;
  else if (SameText(name, "Clustering")) field = &Clustering;
  else if (SameText(name, "IndexOptions")) field = &IndexOptions;
  if (field == nullptr) return TVELDatabaseObject::SetPropertyValue(name, value);
  *field = std::string(value);
}

TVELPropertyState TVELIndex::GetPropertyState(std::string_view name) const {
  const TVELPropertyState inherited = TVELDatabaseObject::GetPropertyState(name);
  if (SameText(name, "IndexName")) return TVELPropertyState::ReadOnly;
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  if (s == nullptr) return inherited;
  if (SameText(name, "CaseProp") && s->IdxCaseCodes.empty()) return TVELPropertyState::NotApplicable;
  if (SameText(name, "Compression") && s->IdxCompressionCodes.empty()) return TVELPropertyState::NotApplicable;
  if (SameText(name, "Clustering") && s->IdxClusteringCodes.empty()) return TVELPropertyState::NotApplicable;
  return inherited;
}

void TVELIndex::ValidatePropertyValue(std::string_view name, std::string_view value) {
  if (!SameText(name, "ObjectName")) return;
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  const TVELEntity* entity = GetEntity();
  CheckName(value, "Index name", false, false, nullptr, s ? s->maxindexnamelength : -1,
            entity ? &entity->Indexes : nullptr);
}

bool TVELIndex::Check(bool, const TVELMessageEvent& callback) {
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  CheckName(GetName(), "Index name", true, false, callback, s ? s->maxindexnamelength : -1, nullptr);
  if (s != nullptr && !s->enableindexexpressions)
    for (int i = Columns.Count() - 1; i >= 0; --i) {
      TVELIndexColumn* column = GetColumn(i);
      if (column->Expression.empty()) continue;
      ReportMessage(TVELMessageKind::Error,
                    Fmt("Index expressions (\"%s\") not supported. Index expression column will be deleted.",
                        column->Expression),
                    callback);
      DeleteColumn(column);
    }
  if (Columns.Count() == 0) ReportMessage(TVELMessageKind::Error, "Index has no columns defined.", callback);
  const TVELEntity* entity = GetEntity();
  for (int i = Columns.Count() - 1; i >= 0; --i) {
    TVELIndexColumn* column = GetColumn(i);
    if (column->AttributeID == -1 || (entity && entity->Attributes.FindByID(column->AttributeID))) continue;
    ReportMessage(TVELMessageKind::Error,
                  Fmt("Unknown attribute with id \"%d\" used in index. Attribute removed from index.",
                      column->AttributeID),
                  callback);
    DeleteColumn(column);
  }
  if (s == nullptr) return true;
  const auto firstOf = [](const TStringList& codes) { return codes.empty() ? std::string() : codes.front(); };
  if (!IndexSortOption.empty() && !InCodes(s->IdxOrderCodes, IndexSortOption))
    IndexSortOption = firstOf(s->IdxOrderCodes);
  if (!IndexType.empty() && !InCodes(s->IdxTypeCodes, IndexType)) {
    ReportMessage(TVELMessageKind::Error, "Unknown index type in index.", callback);
    IndexType = firstOf(s->IdxTypeCodes);
  }
  return true;
}

std::string TVELIndex::GetDisplayName() const {
  const TVELEntity* entity = GetEntity();
  return entity ? entity->GetName() + "." + GetName() : GetName();
}

void TVELIndex::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELDatabaseObject::AssignFrom(source, copyShapes);
  const auto* src = dynamic_cast<const TVELIndex*>(source);
  if (src == nullptr || src == this) return;
  Columns.FreeAll();
  for (int i = 0; i < src->Columns.Count(); ++i) {
    auto column = std::make_unique<TVELIndexColumn>(this);
    column->AssignFrom(src->GetColumn(i), copyShapes);
    Columns.Add(std::move(column));
  }
  GeneratedKind = src->GeneratedKind;
  IndexType = src->IndexType;
  IndexSortOption = src->IndexSortOption;
  CaseOption = src->CaseOption;
  Compression = src->Compression;
  Clustering = src->Clustering;
  IndexOptions = src->IndexOptions;
  // A copied generated foreign-key index is matched by kind and relationship.
  RelationshipID = src->RelationshipID;
}

std::string TVELIndex::WriteXMLBody() const {
  std::string out = TVELDatabaseObject::WriteXMLBody();
  if (!IndexType.empty()) AppendValueToXML(out, "INDEXTYPE", IndexType);
  if (!IndexSortOption.empty()) AppendValueToXML(out, "INDEXSORTOPTION", IndexSortOption);
  if (!CaseOption.empty()) AppendValueToXML(out, "CASE", CaseOption);
  if (!Compression.empty()) AppendValueToXML(out, "COMPRESSION", Compression);
  if (!Clustering.empty()) AppendValueToXML(out, "CLUSTERING", Clustering);
  if (!IndexOptions.empty()) AppendValueToXML(out, "IDXOPT", IndexOptions);
  AppendValueToXML(out, "RELID", IntToStr(RelationshipID));
  AppendValueToXML(out, "AUTOIDXTYPE", IntToStr(static_cast<int>(GeneratedKind)));
  std::string columns;
  for (int i = 0; i < Columns.Count(); ++i) columns += GetColumn(i)->ToXML("IDXCOL");
  out += WrapInXMLTag("IDXCOLS", columns);
  return out;
}

bool TVELIndex::ReadXMLBody(std::string_view text) {
  // The columns' leaves (a column's TODO or labels) are not the index's own.
  const TVELOwnLevelXML own(text, {"IDXCOLS"});
  const bool result = TVELDatabaseObject::ReadXMLBody(own);
  IndexType = ReadLeafFromXML("INDEXTYPE", own);
  IndexSortOption = ReadLeafFromXML("INDEXSORTOPTION", own);
  CaseOption = ReadLeafFromXML("CASE", own);
  Compression = ReadLeafFromXML("COMPRESSION", own);
  Clustering = ReadLeafFromXML("CLUSTERING", own);
  IndexOptions = ReadLeafFromXML("IDXOPT", own);
  RelationshipID = StrToInt(ReadRawLeafFromXML("RELID", own, "0"));
  const int32_t autoType = StrToInt(ReadRawLeafFromXML("AUTOIDXTYPE", own, "0"));
  AutoIndexType = static_cast<uint8_t>(autoType);
  GeneratedKind = autoType >= 0 && autoType <= 3 ? static_cast<TVELGeneratedIndexKind>(autoType)
                                                 : TVELGeneratedIndexKind::User;
  if (NameTemplate.empty()) {
    NameTemplate = ReadLeafFromXML("NAME", own);
    NameMayHaveChanged();
  }

  Columns.FreeAll();
  const std::string oldIDs = ReadRawLeafFromXML("ATTRIBUTEIDS", own, "");
  if (!oldIDs.empty()) {
    TVELAttributeIDs ids;
    ids.LoadFromXML(oldIDs);
    for (const std::string& id : ids.Items()) {
      auto column = std::make_unique<TVELIndexColumn>(this);
      column->AttributeID = StrToInt(id);
      Columns.Add(std::move(column));
    }
  }
  ReadColumns(ReadRawLeafViewFromXML("IDXCOLS", text));
  FitToTarget();
  return result;
}

void TVELIndex::FitToTarget() {
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  if (s == nullptr) return;
  FitToCodes(IndexSortOption, s->IdxOrderCodes);
  FitToCodes(IndexType, s->IdxTypeCodes);
  FitToCodes(CaseOption, s->IdxCaseCodes);
  FitToCodes(Compression, s->IdxCompressionCodes);
  FitToCodes(Clustering, s->IdxClusteringCodes);
  if (!s->IdxColumnOrderCodes.empty() && !IndexSortOption.empty()) {
    for (int i = 0; i < Columns.Count(); ++i)
      if (GetColumn(i)->SortOption.empty()) GetColumn(i)->SortOption = IndexSortOption;
    IndexSortOption.clear();
  }
}

void TVELIndex::ReadColumns(std::string_view text) {
  long long position = 0;
  std::string_view element;
  while (GetNextElementFromXML("IDXCOL", position, text, element)) {
    auto column = std::make_unique<TVELIndexColumn>(this);
    try {
      column->ReadXMLBody(element);
    } catch (const std::exception&) {
      // A column that cannot be read is dropped; the rest of the index loads.
      continue;
    }
    Columns.Add(std::move(column));
  }
}
