#pragma once
// One constraint of the model: check, unique, primary key, foreign key, not
// null or default, at column or table level. The same class serves every
// owner: an entity (its primary key and table constraints), an attribute (its
// not-null, default and check constraints), a relationship (its foreign key)
// and a domain (check and default).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "model/zDatabaseObject.h"
#include "model/zLabels.h"

class TVELDataDictionary;
class TVELEntity;

enum class TVELConstraintLevel : uint8_t { Unknown = 0, ColumnConstraint = 1, TableConstraint = 2 };

enum class TVELConstraintKind : uint8_t {
  Unknown = 0,
  Check = 1,
  Unique = 2,
  PrimaryKey = 3,
  ForeignKey = 4,
  NotNull = 5,
  Default = 6,
};

// "Unknown", "Check", "Unique", "Primary Key", "Foreign Key", "Not Null", "Default".
const std::string& ConstraintKindName(TVELConstraintKind kind);
// "Unknown", "Column Constraint", "Table Constraint".
const std::string& ConstraintLevelName(TVELConstraintLevel level);

class TVELConstraint : public TVELDatabaseObject {
public:
  TVELAttributeIDs AttributeIDs;
  // The check expression, the default value, or "1" for an active not null.
  std::string Value;
  TVELConstraintLevel Level = TVELConstraintLevel::Unknown;
  TVELConstraintKind Kind = TVELConstraintKind::Unknown;
  TRareString Options;
  TRareString PKClustering;

  explicit TVELConstraint(TVELObject* owner);
  std::string ClassName() const override { return "TVELConstraint"; }

  // The owner when it is an entity, the attribute's entity for a column
  // constraint, the child entity for a relationship's foreign key; none for
  // a domain's constraints.
  TVELEntity* GetEntity() const;
  // AttributeIDs, bound to the constraint's entity.
  TVELAttributeIDs& GetAttributeIDs();
  // The target's capability of naming constraints of this kind and level.
  bool IsNameSupported() const;
  // Empty when the target cannot name the constraint.
  std::string GetName() const override;
  // The target decides whether the name shows at all.
  bool NameIsOwn() const override { return false; }
  bool IsDefined() const;
  // Table checks only: the attributes whose names the expression uses as
  // whole words outside quoted literals, in attribute order.
  bool GetAttributesInExpression(std::string_view text, TVELAttributeIDs& ids) const;
  // A foreign key's texts name its relationship's parent and columns.
  std::string GetDefinitionSQL() const;
  std::string GetDescription() const;
  // The attribute names in the target's DDL delimiters, joined by ", ".
  std::string GetQuotedColumnList() const;
  // The value as a script writes it.
  std::string GetValueSQL() const;
  // The add template of the constraint's kind: of the given target, or of
  // the model's own.
  std::string GetAddConstraintTemplate(const TVELDatabaseSettings* settings) const;
  std::string GetAddConstraintTemplate() const { return GetAddConstraintTemplate(GetDatabaseSettings()); }

  std::string GetTemplatedName() const override;
  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  TVELPropertyState GetPropertyState(std::string_view name) const override;
  void ValidatePropertyValue(std::string_view name, std::string_view value) override;
  std::string GetDisplayName() const override;
  // ID, kind, name, definition.
  void GetListColumns(TStringList& columns) const override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  // Also corrects clustering and options the target cannot hold.
  bool Check(bool fix, const TVELMessageEvent& callback) override;
  std::string WriteXMLBody() const override;
  void AppendXML(std::string& out, std::string_view tag) const override;
  // Owners force the level and kind they require afterwards.
  bool ReadXMLBody(std::string_view text) override;

private:
  void AppendConstraintBody(std::string& out) const;
  // AttributeIDs resolved against the entity; an entity's primary key in
  // its key order, which may differ from the column order AttributeIDs keeps.
  TVELAttributeIDs ColumnIDsInOrder() const;
  // Those attributes' names joined by ", ".
  std::string NamesText() const;
};

// The entity's table constraints and its work lists.
class TVELConstraintsList : public TVELTypedList<TVELConstraint> {
public:
  using TVELTypedList<TVELConstraint>::TVELTypedList;
  std::string ClassName() const override { return "TVELConstraintsList"; }

  // Constraints are often unnamed: an empty name is always unique.
  bool IsNameUnique(std::string_view name, const TVELNamedObject* except) const override;
  // Same owner identifier, kind and level, then the same first attribute
  // (column level) or the same identifier (other levels).
  TVELNamedObject* FindMatching(const TVELNamedObject* object) const override;
};

// FindMatching over any list of constraints, such as collected foreign keys.
TVELNamedObject* FindMatchingConstraint(const TVELNamedObjectsBase& list, const TVELNamedObject* object);

// Whether a script writes a table's or column's name without delimiters. On
// a target that folds bare names to upper case, a plain lower-case name the
// model's texts write bare goes bare everywhere, so the server folds the name
// and "CHECK (lo < hi)" or "SELECT ... FROM film" alike and reading the script
// back gives the same name. A column is reached from its table's checks,
// defaults and index expressions, a table from any table's checks, and both
// from every view, routine, rule and trigger; a routine or sequence from
// those code texts alone (a routine's own among them). A name any of those texts also
// writes in delimiters, or one that needs them, keeps them.
bool WritesNameBare(const TVELDatabaseObject& object);

// While one lives, WritesNameBare reads the model's view, routine, rule,
// trigger and check texts once rather than for each name it is asked about:
// a script's run, which leaves those texts as they are, holds one.
class TNameUseScope {
public:
  explicit TNameUseScope(const TVELDataDictionary* model);
  ~TNameUseScope();
  TNameUseScope(const TNameUseScope&) = delete;
  TNameUseScope& operator=(const TNameUseScope&) = delete;
  struct TIndex;

private:
  std::unique_ptr<TIndex> index_;
};
