#pragma once
// The kinds of model object and the small enumerations that target definitions
// need as well. Holds no model class, so targets/ may include it.
#include <cstdint>
#include <string>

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

// A set of object types (bit n stands for value n).
class TVELObjectTypes {
public:
  void Include(TVELObjectType t) { bits_ |= 1u << static_cast<unsigned>(t); }
  void Exclude(TVELObjectType t) { bits_ &= ~(1u << static_cast<unsigned>(t)); }
  bool Contains(TVELObjectType t) const { return (bits_ >> static_cast<unsigned>(t)) & 1u; }
  bool Empty() const { return bits_ == 0; }
  void Clear() { bits_ = 0; }
  bool operator==(const TVELObjectTypes&) const = default;

private:
  uint32_t bits_ = 0;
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

class TVELReferentialActions {
public:
  void Include(TVELReferentialAction a) { bits_ |= static_cast<uint8_t>(1u << static_cast<unsigned>(a)); }
  bool Contains(TVELReferentialAction a) const { return (bits_ >> static_cast<unsigned>(a)) & 1u; }
  bool Empty() const { return bits_ == 0; }
  void Clear() { bits_ = 0; }
  bool operator==(const TVELReferentialActions&) const = default;

private:
  uint8_t bits_ = 0;
};
