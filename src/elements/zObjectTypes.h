#pragma once
// The kinds of model object and the small enumerations that target definitions
// need as well. Holds no model class, so targets/ may include it.
#include <cstdint>
#include <string>

#include "utils/zMessageKind.h"

enum class TVELObjectType : uint8_t {
  None = 0,
  Entity = 1,
  TextArea = 2,
  SubCategory = 3,
  Relationship = 4,
  Domain = 5,
  Groupbox = 6,
  Trigger = 7,
  Sequence = 8,
  Index = 9,
  Attribute = 10,
  SubCategoryConnection = 11,
  Stamp = 12,
  Diagram = 13,
  Procedure = 14,
  View = 15,
  Constraint = 16,
  TableConstraint = 17,
  ColumnConstraint = 18,
  Rule = 19,
};

constexpr int kObjectTypeCount = 20;

// The parallel texts of each kind. Tags name the project-file elements and
// shapes; 16 and 17 share "CONSTRAINT"; 19's display name is the plural "Rules".
const std::string& ObjectTypeTag(TVELObjectType type);
const std::string& ObjectTypeDisplayName(TVELObjectType type);
const std::string& ObjectTypePhysicalDescription(TVELObjectType type);
const std::string& ObjectTypePlural(TVELObjectType type);
const std::string& ObjectTypeCollection(TVELObjectType type);
const std::string& ObjectTypeShapeTag(TVELObjectType type);
// The model class the container creates for an element of the kind's tag; 0 and
// 13 name the entity only as a placeholder and are never created.
const std::string& ObjectTypeClassName(TVELObjectType type);

// A set of values of a small enumeration (bit n stands for value n); values
// past the width are never members.
template <class TEnum>
class TVELEnumSet {
public:
  void Include(TEnum v) {
    if (Bit(v) < 32) bits_ |= 1u << Bit(v);
  }
  void Exclude(TEnum v) {
    if (Bit(v) < 32) bits_ &= ~(1u << Bit(v));
  }
  bool Contains(TEnum v) const { return Bit(v) < 32 && ((bits_ >> Bit(v)) & 1u); }
  bool Empty() const { return bits_ == 0; }
  void Clear() { bits_ = 0; }
  bool operator==(const TVELEnumSet&) const = default;

private:
  static unsigned Bit(TEnum v) { return static_cast<unsigned>(v); }
  uint32_t bits_ = 0;
};

using TVELObjectTypes = TVELEnumSet<TVELObjectType>;


// What an editor may do with a property the object answers by name.
enum class TVELPropertyState : uint8_t {
  Editable = 0,
  ReadOnly = 1,
  NotApplicable = 2,  // the target database system has no such thing
};

// Referential actions of a foreign key.
enum class TVELReferentialAction : uint8_t {
  None = 0,
  Restrict = 1,
  Cascade = 2,
  SetNull = 3,
  SetDefault = 4,
};

constexpr int kReferentialActionCount = 5;

// "None", "Restrict", "Cascade", "Set Null", "Set Default"; empty outside the range.
const std::string& ReferentialActionName(TVELReferentialAction action);

// How many child rows one parent row has.
enum class TVELCardinality : uint8_t {
  ZeroOrMore = 0,
  OneOrMore = 1,
  ZeroOrOne = 2,
  ExactlyOne = 3,
  ManyToMany = 4,
};

constexpr int kCardinalityCount = 5;

// "Zero Or More", "One Or More", "Zero Or One", "Exactly One", "Many To Many".
const std::string& CardinalityName(TVELCardinality cardinality);

enum class TVELRelationshipType : uint8_t {
  Identifying = 0,
  NonIdentifying = 1,
  SubCategory = 2,
  ViewConnection = 3,
};

constexpr int kRelationshipTypeCount = 4;

// "Identifying", "Non Identifying", "SubCategory", "ViewConnection".
const std::string& RelationshipTypeName(TVELRelationshipType type);

using TVELReferentialActions = TVELEnumSet<TVELReferentialAction>;
