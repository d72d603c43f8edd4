#pragma once
// The table of the model: a top-level object of the model container and the
// owner of its attributes, indexes, triggers and table constraints, and of its
// primary-key constraint. Each child list numbers its own children; the key
// keeps identifier 1 and lives in no list.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/zConstraint.h"
#include "model/zDatabaseObject.h"

class TVELAttribute;
class TVELIndex;
class TVELTrigger;
enum class TVELGeneratedIndexKind : uint8_t;

class TVELEntity : public TVELObjectWithConnections {
public:
  // Children text kept by SaveChildrenSnapshot; never saved.
  std::string SnapshotText;
  std::string Abbreviation;
  bool TrackKeyChanges = false;
  std::unique_ptr<TVELConstraint> PKConstraint;
  // Work lists refilled on every call of the routines that fill them.
  TVELObjectRefs AllConstraints;
  TVELObjectRefs FKConstraints;
  // LastID of table constraints, attributes, triggers and indexes at the snapshot.
  std::array<int32_t, 4> SnapshotLastIDs{0, 0, 0, 0};
  TVELTypedList<TVELAttribute> Attributes;
  TVELTypedList<TVELIndex> Indexes;
  TVELTypedList<TVELTrigger> Triggers;
  TVELConstraintsList TableConstraints;
  // Attributes whose membership of the key changed while tracking was on.
  std::vector<TVELAttribute*> KeyChanges;
  std::string BeginTableScript;
  std::string EndTableScript;
  std::string TableOptions;
  TVELNotifyEvent OnChildAdded;
  TVELNotifyEvent OnChildRemoved;
  // Set by the commands that just created the entity; never saved or copied.
  bool NewlyAdded = false;

  explicit TVELEntity(TVELObject* owner);
  ~TVELEntity() override;
  std::string ClassName() const override { return "TVELEntity"; }
  // A renamed table takes its triggers' ON clauses along, whichever road
  // renamed it.
  void SetName(std::string_view name) override;

  // Creates, numbers, (optionally) names and appends a child of one of the
  // four child classes, binds its events and announces it.
  template <class T>
  T* AddChild(bool withDefaultName) {
    return static_cast<T*>(RegisterChild(std::make_unique<T>(this), withDefaultName));
  }
  TVELConstraint* AddConstraint(TVELConstraintKind kind, TVELConstraintLevel level);
  // A copy appended at the end, outside the key, with a fresh identifier.
  TVELAttribute* DuplicateAttribute(const TVELAttribute& source);

  TVELAttribute* GetAttribute(int index) const;
  TVELIndex* GetIndex(int index) const;
  TVELTrigger* GetTrigger(int index) const;
  TVELConstraint* GetTableConstraint(int index) const;
  // The list that holds children of the child's class; none for other classes.
  TVELDatabaseObjectsList* GetChildList(const TVELNamedObject* child);
  // Children read from a text; renumber gives them fresh identifiers of this
  // entity instead of those of the text.
  void ReadChildObjects(std::string_view text, bool renumber);

  void SyncPKAttributeOrder();
  void GetPKAttributes(std::vector<TVELAttribute*>& result) const;
  // The key as a PRIMARY KEY clause lists it: the attribute list keeps the
  // key in column order, so an order declared otherwise lives in the key's
  // primary-key index; without one that covers exactly the key, column order.
  void GetPKAttributesInKeyOrder(std::vector<TVELAttribute*>& result) const;
  // The primary-key index that holds a key order other than column order;
  // none when the key is in column order. It stands for the index the key's
  // own constraint makes, so scripts that write the key do not write it twice.
  TVELIndex* GetPKOrderIndex() const;
  // Called while the key still holds the order its source declared (before
  // SyncPKAttributeOrder): a declared order other than column order is kept
  // in a primary-key index, made when none holds it yet.
  void KeepDeclaredPKOrder();
  // The same for a key whose attributes joined it one by one, each put into
  // column order as it came: declared is the order the source listed them.
  void KeepDeclaredPKOrder(const std::vector<TVELAttribute*>& declared);
  bool ArePKAttributesOnTop() const;
  void AddToPrimaryKey(TVELAttribute& attribute);
  void RemoveFromPrimaryKey(TVELAttribute& attribute);
  void SetTrackKeyChanges(bool on);
  // Children's expanded names may contain the abbreviation: a change is a
  // name change of the entity.
  void SetAbbreviation(std::string_view text);

  void SaveChildrenSnapshot();
  void RestoreChildrenSnapshot();

  void GetAttributesOfPackage(std::string_view packageName, std::vector<TVELAttribute*>& result) const;
  std::string GetAttributeNamesOfPackage(std::string_view packageName) const;
  // Indexes whose columns are exactly the attributes, in order.
  void FindIndexesWithColumns(const std::vector<const TVELAttribute*>& attributes,
                              std::vector<TVELIndex*>& result) const;
  bool HasIndexWithColumns(const std::vector<const TVELAttribute*>& attributes) const;
  void GetIndexesOfKind(TVELGeneratedIndexKind kind, std::vector<TVELIndex*>& result) const;
  void GetIndexesUsingAttribute(const TVELAttribute& attribute, std::vector<TVELIndex*>& result) const;
  // None when the key is empty; the caller gives it its name template.
  TVELIndex* CreatePKIndex();
  // On the key's attributes in the order given (they must be the key's).
  TVELIndex* CreatePKIndex(const std::vector<TVELAttribute*>& keyOrder);
  // None when the relationship of the constraint has no pair or its
  // foreign-key attributes are exactly this entity's key.
  TVELIndex* CreateFKIndex(const TVELConstraint& fkConstraint);
  bool HasAutoNumberAttribute() const;

  // --- constraint collections. Both work lists are refilled by every call and
  // the foreign-key constraints are rebound each time, so callers get a copy
  // they may keep while calling again.
  // Per attribute its not-null then default constraint, the key, then table
  // and column check constraints together by name, then the foreign keys.
  std::vector<TVELConstraint*> GetAllConstraints();
  // The foreign-key constraints of the relationships into this entity, their
  // attribute IDs rebound to its foreign-key attributes.
  std::vector<TVELConstraint*> GetFKConstraints();
  // Clears the list and fills it with the column, key and table
  // constraints, in the order of GetAllConstraints.
  void CollectConstraints(TVELObjectRefs& list);
  void RefreshCheckConstraintColumns();
  // Kind, then name (exact text order), then value.
  static void SortConstraintsForScript(std::vector<TVELConstraint*>& list);

  // --- texts for the clipboard: 0 select, 1 insert, 2 update; "" otherwise.
  std::string GetColumnListText(std::string_view prefix) const;
  std::string GetStatementText(int kind) const;
  // The code's letters "P" (key) and "R" (required) by priority; true when
  // the order changed.
  bool SortAttributes(std::string_view orderCode);

  virtual void ChildChanged(TVELNamedObject* child);
  virtual void ChildNameChanged(TVELNamedObject* child);
  // Runs while DeleteObject has taken the child out of its list, before it is freed.
  virtual void ChildRemoved(TVELNamedObject* child);
  virtual void ChildAdded(TVELNamedObject* child);

  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  void ValidatePropertyValue(std::string_view name, std::string_view value) override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  // Removes the table options, table scripts and triggers the target cannot
  // hold while reporting them.
  bool Check(bool fix, const TVELMessageEvent& callback) override;
  // Puts the entity back into a recorded state; nothing happens when the text
  // is the current body, so unchanged children stay the same objects.
  void LoadFromXML(std::string_view text) override;
  std::string WriteXMLBody() const override;
  void AppendXML(std::string& out, std::string_view tag) const override;
  bool ReadXMLBody(std::string_view text) override;

private:
  TVELDatabaseObject* RegisterChild(std::unique_ptr<TVELDatabaseObject> child, bool withDefaultName);
  std::string ChildrenText(bool containersAlways) const;
  void AppendChildrenText(std::string& out, bool containersAlways) const;
  void AppendEntityBody(std::string& out) const;
  void FreeChildrenWithoutEvents();
  void DeleteChildrenWithEvents();
  void ReadPKConstraint(std::string_view text);
  void BindChild(TVELNamedObject& child);
};
