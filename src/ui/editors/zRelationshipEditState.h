#pragma once
// What the relationship editor does to the model, without widgets: the
// values its controls show, the shape the target and the relationship's type
// give the window, the expanded names beside the two name combos, and the
// apply that checks everything first and only then writes. A refused apply
// leaves the relationship exactly as it was, so Cancel after a refusal has
// nothing to put back.
#include <cstdint>
#include <string>
#include <string_view>

#include "utils/zStringUtils.h"

class TLinkedAttributePairs;
class TVELEntity;
class TVELRelationship;

// The controls' values as the window hands them over.
struct TRelationshipEditValues {
  std::string NameTemplate;    // the name combo's text
  std::string FKNameTemplate;  // the FK name combo's text
  std::string ParentPhrase;
  std::string ChildPhrase;
  int Cardinality = 0;  // the cardinality group's index
  // The type combo's index: 0 Identifying, 1 Non Identifying; a
  // sub-category relationship's single item is 0 and is not read.
  int TypeIndex = 0;
  bool MandatoryParent = false;
  // The chosen texts of the rule lists; empty when none is chosen.
  std::string DeleteRule;
  std::string UpdateRule;
  std::string Note;
  std::string ToDo;
  std::string ConstraintOptions;
};

// What the target and the relationship's kind show, fixed when the window opens.
struct TRelationshipEditShape {
  bool LinkedAttributesPage = true;
  bool ConstraintOptionsPage = true;
  bool Integrity = true;
  bool FKNames = true;
  bool Phrases = true;
  bool SubCategory = false;
  // How far the cardinality group, the type combo and the mandatory box
  // stand above their designed places (the phrase edits move by FKShift).
  int FKShift = 0;
  int TypeShift = 0;
  // The rules the target offers, in action order.
  TStringList DeleteRules;
  TStringList UpdateRules;
};

// Which check refused the last apply: a name refusal opens the General page.
enum class TRelationshipRefusal : uint8_t { None, Name, Other };

class TRelationshipEditState {
public:
  explicit TRelationshipEditState(TVELRelationship& relationship);

  TVELRelationship& Relationship() const { return relationship_; }
  TVELEntity* ParentEntity() const { return parent_; }
  TVELEntity* ChildEntity() const { return child_; }
  bool IsSubCategory() const;
  bool IsSelfReference() const;
  TRelationshipRefusal LastRefusal() const { return lastRefusal_; }

  TRelationshipEditShape Shape(bool hideLinkedAttributes) const;
  TRelationshipEditValues ReadValues() const;
  // The project's templates offered in the name combos.
  std::string RelationshipNameTemplate() const;
  std::string FKNameTemplate() const;

  // The names the read-only edits show for the combos' texts.
  std::string ExpandedName(std::string_view nameText) const;
  std::string ExpandedFKName(std::string_view fkText, std::string_view nameText) const;

  // Checks the values (EVELError with the user's message) and writes them
  // with the pairs; nothing is written when a check refuses.
  void Apply(const TRelationshipEditValues& values, const TLinkedAttributePairs* pairs);

private:
  void Check(const TRelationshipEditValues& values);
  void Write(const TRelationshipEditValues& values, const TLinkedAttributePairs* pairs);

  TVELRelationship& relationship_;
  TVELEntity* parent_;
  TVELEntity* child_;
  int32_t oldType_;
  bool oldMandatory_;
  TRelationshipRefusal lastRefusal_ = TRelationshipRefusal::None;
};

// Every "%relname%" of the FK template, without regard to case, replaced by
// the relationship's name template (not its expanded name).
std::string FKTemplateWithName(std::string_view fkText, std::string_view nameText);
// Whether the mandatory box can be changed: only for Non Identifying.
bool MandatoryParentEditable(int typeIndex, bool subCategory);
// The type the apply stores: a self relationship is never identifying and a
// sub-category relationship keeps its own.
int StoredRelationshipType(int typeIndex, bool subCategory, bool selfReference);
