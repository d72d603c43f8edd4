#pragma once
// An index of an entity and its columns. A column refers to an attribute of
// the same entity by identifier, or holds an expression. The index is named
// through its name template and carries the target's option codes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/zDatabaseObject.h"

class TVELAttribute;
class TVELAttributeIDs;
class TVELEntity;

enum class TVELGeneratedIndexKind : uint8_t { User = 0, PrimaryKey = 1, ForeignKey = 2, AlternateKey = 3 };

class TVELIndexColumn : public TVELDatabaseObject {
public:
  int32_t AttributeID = -1;  // -1 for an expression column
  TRareString SortOption;
  TRareString Expression;
  bool IsExpression = false;

  explicit TVELIndexColumn(TVELObject* owner);
  std::string ClassName() const override { return "TVELIndexColumn"; }

  TVELAttribute* GetAttribute() const;
  // The expression, or the attribute's name (empty when it is missing).
  std::string GetName() const override;
  // The column's (or the expression's) name.
  bool NameIsOwn() const override { return false; }
  std::string GetQuotedQualifiedName() const override;
  // "indexcolumn" writes the expression of an expression column only.
  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  TVELPropertyState GetPropertyState(std::string_view name) const override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  // Always the "IDXCOL" element.
  std::string ToXML(std::string_view tag) const override;
  std::string WriteXMLBody() const override;
  bool ReadXMLBody(std::string_view text) override;
};

class TVELIndex : public TVELDatabaseObject {
public:
  TVELTypedList<TVELIndexColumn> Columns;
  TVELGeneratedIndexKind GeneratedKind = TVELGeneratedIndexKind::User;
  std::string IndexType;
  std::string IndexSortOption;
  std::string CaseOption;
  std::string Compression;
  std::string Clustering;
  std::string IndexOptions;
  int32_t RelationshipID = 0;
  // The AUTOIDXTYPE value as read; the element is written from GeneratedKind,
  // so generated key indexes stay recognised after a reload.
  uint8_t AutoIndexType = 0;

  explicit TVELIndex(TVELObject* owner);
  std::string ClassName() const override { return "TVELIndex"; }

  TVELEntity* GetEntity() const;
  TVELIndexColumn* GetColumn(int index) const { return Columns.GetItem(index); }
  // An attribute column, or an expression column without an attribute.
  TVELIndexColumn* AddColumn(const TVELAttribute* attribute, std::string_view expression);
  void DeleteColumn(TVELIndexColumn* column);
  // Deletes the last column that refers to the attribute.
  void RemoveAttribute(const TVELAttribute& attribute);
  int IndexOfAttribute(int32_t attributeID) const;
  // An empty entry for a column without an attribute.
  void GetAttributeIDs(TVELAttributeIDs& ids) const;
  bool HasExpressionColumn() const;
  // Appends the attributes of the columns that have one.
  void GetColumnAttributes(std::vector<TVELAttribute*>& result) const;
  // The entity's key is not empty and has exactly these columns, in order.
  bool IsPrimaryKeyIndex() const;
  // prefix name suffix [" " sort option], joined by ", ".
  std::string GetColumnsText(std::string_view prefix, std::string_view suffix) const;
  void ReadColumns(std::string_view text);
  std::string GetTemplatedName() const override;
  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  TVELPropertyState GetPropertyState(std::string_view name) const override;
  // Only "ObjectName" is validated; the first failing rule raises.
  void ValidatePropertyValue(std::string_view name, std::string_view value) override;
  std::string GetDisplayName() const override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  // Removes what the target cannot hold while reporting it.
  bool Check(bool fix, const TVELMessageEvent& callback) override;
  std::string WriteXMLBody() const override;
  bool ReadXMLBody(std::string_view text) override;
  // Values the target does not list take its first code, as reading does; an
  // index-wide order moves to the columns where the target orders columns.
  void FitToTarget();

protected:
  TVELNamedObjectsList* GetOwnerList() const override;
};
