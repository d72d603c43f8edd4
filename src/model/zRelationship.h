#pragma once
// The relationship between two entities: its key pairs link each key
// attribute of the parent to a foreign-key attribute of the child, and its
// foreign-key constraint is what scripts emit for it. Entities and attributes
// are resolved by identifier at each use; nothing here points at them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/zConnection.h"
#include "model/zConstraint.h"
#include "model/zDatabaseObject.h"

class TVELAttribute;
class TVELEntity;

// One link of a key attribute of the parent to a foreign-key attribute of the
// child; owned by its relationship.
class TVELPair : public TVELDatabaseObject {
public:
  int32_t KeyID = 0;         // in the parent entity's attributes
  int32_t ForeignKeyID = 0;  // in the child entity's attributes

  using TVELDatabaseObject::TVELDatabaseObject;
  std::string ClassName() const override { return "TVELPair"; }

  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  // Always tagged "PAIR".
  std::string ToXML(std::string_view tag) const override;
  std::string WriteXMLBody() const override;
  void AppendXML(std::string& out, std::string_view tag) const override;
  // False when KEYID or FOREIGNKEYID is missing or not a whole number.
  bool ReadXMLBody(std::string_view text) override;
};

// Update-rule and delete-rule choices of the editor.
TVELReferentialAction ReferentialActionFromText(std::string_view text);
// The names of the actions in the set, appended in action order.
void AddReferentialActionNames(const TVELReferentialActions& actions, TStringList& names);

class TVELRelationship : public TVELConnection {
public:
  std::unique_ptr<TVELConstraint> FKConstraint;
  // Set when synchronisation dropped a pair whose foreign-key attribute had
  // gone; the container clears it at every repair; never saved.
  bool FKAttributeDeleted = false;
  TVELRelationshipType RelationshipType = TVELRelationshipType::Identifying;
  TVELTypedList<TVELPair> Pairs;
  TVELCardinality Cardinality = TVELCardinality::ZeroOrMore;
  std::string ParentPhrase;
  std::string ChildPhrase;
  bool MandatoryParent = false;
  TVELReferentialAction UpdateRule = TVELReferentialAction::None;
  TVELReferentialAction DeleteRule = TVELReferentialAction::None;
  // Fired with the object about to change before key synchronisation changes it.
  TVELNotifyEvent OnRelationshipChange;
  // Fired with the child before a pair's foreign-key attribute is deleted.
  TVELNotifyEvent OnPairChange;

  explicit TVELRelationship(TVELObject* owner);
  ~TVELRelationship() override;
  std::string ClassName() const override { return "TVELRelationship"; }

  // The end object when it is an entity; otherwise the entity its AOID names
  // in the list that holds the relationship (a sub-category stands for its
  // super-type); none when neither resolves.
  TVELEntity* GetParentEntity() const;
  TVELEntity* GetChildEntity() const;
  TVELAttribute* GetParentAttribute(int32_t id) const;
  TVELAttribute* GetChildAttribute(int32_t id) const;
  // Append the attributes that exist, in pair order.
  void GetKeyAttributes(std::vector<TVELAttribute*>& result) const;
  void GetFKAttributes(std::vector<TVELAttribute*>& result) const;
  // Names joined by "," without blank; quoted uses the quoted qualified names.
  std::string GetParentColumnsText(bool quoted) const;
  std::string GetChildColumnsText() const;
  // The source's reference named no parent columns (REFERENCES p, extra
  // property ep_parentcolumnsunnamed) and the key still pairs with the
  // parent's primary key in its order: SQLite keeps the reference as written,
  // so a target may write it so again.
  bool RefersToParentKeyUnnamed() const;

  int PairCount() const { return Pairs.Count(); }
  TVELPair* GetPair(int index) const { return Pairs.GetItem(index); }
  TVELPair* FindPairByKeyID(int32_t keyID) const;
  TVELPair* AddPair(int32_t keyID, int32_t foreignKeyID);
  // Frees every pair, then reads the PAIR elements up to the first empty or
  // missing one; a pair that does not read is left out.
  void ReadPairs(std::string_view text);

  // --- keeping the child's foreign-key attributes in step with the parent's key

  // Only when deletion propagates, the attribute is outside its entity's key
  // and references at most one parent attribute over all relationships into it.
  bool IsFKAttributeDeletable(const TVELAttribute* attribute) const;
  bool IsPairFKAttributeDeletable(const TVELPair* pair) const;
  // Frees the pair; true when its foreign-key attribute left the child too.
  bool DeletePair(TVELPair* pair);
  void DeleteAllPairs();
  std::string MakeFKAttributeName(const TVELAttribute* keyAttribute) const;
  // None when the settings say not to create foreign-key attributes.
  TVELAttribute* CreateFKAttribute(TVELAttribute* keyAttribute);
  // True when the foreign key's script data type changed.
  bool CopyKeyDataType(const TVELAttribute* keyAttribute, TVELAttribute* fkAttribute);
  void CreateMissingFKAttributes();
  // A relationship whose ends resolve to one entity is never identifying.
  bool IsIdentifying() const;
  void MakeIdentifying();
  void MakeNonIdentifying();
  void ApplyRelationshipType();
  void ApplyMandatoryParent();
  void DoRelationshipChange(TVELNamedObject* object);
  void NotifyPairChange(TVELPair* pair);
  // True when steps that change pairs or attributes did so; the changed
  // entities are appended once each. One call reaches only the direct child.
  // The type follows the keys (identifying when the child's key holds the
  // parent's whole key and the parent is mandatory); with keepStatedType a
  // relationship whose keys this call left alone keeps the type it has: a
  // project text's stated type is the truth.
  bool SynchronizeKeys(std::vector<TVELEntity*>& changed, bool keepStatedType = false);
  bool CreatesIdentifyingCycle() const;

  // The name template expanded; its own name placeholders give empty text.
  std::string GetTemplatedName() const override;
  bool NameFollowsItsEnds() const override;
  std::string GetPropertyValue(std::string_view name) const override;
  // The read-only names of the relationship are ignored.
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  // Pairs already present stay; the events are not copied.
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  // Always true; corrects the rules the target cannot hold while reporting it.
  bool Check(bool fix, const TVELMessageEvent& callback) override;
  std::string WriteXMLBody() const override;
  void AppendXML(std::string& out, std::string_view tag) const override;
  // The constraint comes back as a table-level foreign key whatever the file says.
  bool ReadXMLBody(std::string_view text) override;

private:
  void AppendRelationshipBody(std::string& out) const;
  bool IsSelfReference() const;
  void RemovePairsOutsideParentKey();
  TVELEntity* ResolveEntity(const TVELNamedObject* end) const;
};
