#include "model/zIndex.h"

#include <algorithm>

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zLabels.h"
#include "model/zXMLUtils.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zNumberText.h"

namespace {

std::string Leaf(std::string_view tag, std::string_view text, std::string_view def = "") {
  long long position = 0;
  return GetValueFromXML(tag, position, text, def);
}

std::string RawLeaf(std::string_view tag, std::string_view text, std::string_view def = "") {
  long long position = 0;
  return GetElementFromXML(tag, position, text, def);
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
  return IsExpression ? Expression : TVELDatabaseObject::GetQuotedQualifiedName();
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
  if (AttributeID != -1) out += ValueToXML("IDXCOLATTRID", IntToStr(AttributeID));
  if (!SortOption.empty()) out += ValueToXML("COLSORTOPT", SortOption);
  if (!Expression.empty()) out += ValueToXML("IDXCOLEXP", Expression);
  return out;
}

bool TVELIndexColumn::ReadXMLBody(std::string_view text) {
  const bool result = TVELDatabaseObject::ReadXMLBody(text);
  AttributeID = StrToInt(RawLeaf("IDXCOLATTRID", text, "-1"));
  SortOption = Leaf("COLSORTOPT", text);
  Expression = Leaf("IDXCOLEXP", text);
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
}

std::string TVELIndex::WriteXMLBody() const {
  std::string out = TVELDatabaseObject::WriteXMLBody();
  if (!IndexType.empty()) out += ValueToXML("INDEXTYPE", IndexType);
  if (!IndexSortOption.empty()) out += ValueToXML("INDEXSORTOPTION", IndexSortOption);
  if (!CaseOption.empty()) out += ValueToXML("CASE", CaseOption);
  if (!Compression.empty()) out += ValueToXML("COMPRESSION", Compression);
  if (!Clustering.empty()) out += ValueToXML("CLUSTERING", Clustering);
  if (!IndexOptions.empty()) out += ValueToXML("IDXOPT", IndexOptions);
  out += ValueToXML("RELID", IntToStr(RelationshipID));
  out += ValueToXML("AUTOIDXTYPE", IntToStr(AutoIndexType));
  std::string columns;
  for (int i = 0; i < Columns.Count(); ++i) columns += GetColumn(i)->ToXML("IDXCOL");
  out += WrapInXMLTag("IDXCOLS", columns);
  return out;
}

bool TVELIndex::ReadXMLBody(std::string_view text) {
  // The columns' leaves (a column's TODO or labels) are not the index's own.
  const std::string own = OwnLevelXML(text, {"IDXCOLS"});
  const bool result = TVELDatabaseObject::ReadXMLBody(own);
  IndexType = Leaf("INDEXTYPE", own);
  IndexSortOption = Leaf("INDEXSORTOPTION", own);
  CaseOption = Leaf("CASE", own);
  Compression = Leaf("COMPRESSION", own);
  Clustering = Leaf("CLUSTERING", own);
  IndexOptions = Leaf("IDXOPT", own);
  RelationshipID = StrToInt(RawLeaf("RELID", own, "0"));
  AutoIndexType = static_cast<uint8_t>(StrToInt(RawLeaf("AUTOIDXTYPE", own, "0")));
  if (NameTemplate.empty()) NameTemplate = Leaf("NAME", own);

  Columns.FreeAll();
  const std::string oldIDs = RawLeaf("ATTRIBUTEIDS", own, "");
  if (!oldIDs.empty()) {
    TVELAttributeIDs ids;
    ids.LoadFromXML(oldIDs);
    for (const std::string& id : ids.Items()) {
      auto column = std::make_unique<TVELIndexColumn>(this);
      column->AttributeID = StrToInt(id);
      Columns.Add(std::move(column));
    }
  }
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  if (s != nullptr) {
    FitToCodes(IndexSortOption, s->IdxOrderCodes);
    FitToCodes(IndexType, s->IdxTypeCodes);
    FitToCodes(CaseOption, s->IdxCaseCodes);
    FitToCodes(Compression, s->IdxCompressionCodes);
    FitToCodes(Clustering, s->IdxClusteringCodes);
  }
  ReadColumns(RawLeaf("IDXCOLS", text));
  if (s != nullptr && !s->IdxColumnOrderCodes.empty() && !IndexSortOption.empty()) {
    for (int i = 0; i < Columns.Count(); ++i)
      if (GetColumn(i)->SortOption.empty()) GetColumn(i)->SortOption = IndexSortOption;
    IndexSortOption.clear();
  }
  return result;
}

void TVELIndex::ReadColumns(std::string_view text) {
  long long position = 0;
  std::string element;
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
