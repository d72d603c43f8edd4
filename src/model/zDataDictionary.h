#pragma once
// The model container of one project: a flat list of every top-level model
// object, with the target definition and data-type list of the model's target
// database system. Children of entities (attributes, indexes, triggers, table
// constraints) live in their entity, not here.
//
// The container creates the model's objects, numbers them from its one
// counter (LastID, shared by every kind), hooks its handlers to them and
// passes their changes on through its events. Every engine works on a
// container: the project's own, or a copy made with Assign.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/zDatabaseObject.h"
#include "utils/zAppContext.h"

class TVELDatabaseSettings;
class TSLDatatypes;
class TVELPackages;
class TVELEntity;
class TVELProcedure;
class TVELSequence;
class TVELDomain;
class TVELRelationship;
class TVELConstraintsList;
class TVELDataType;

// (Sender, object, element text): after the loader has read an object.
using TVELObjectLoadedEvent =
    std::function<void(TVELObject* sender, TVELNamedObject* object, std::string_view elementText)>;
// (Sender, length of the element text about to be read).
using TVELLoadProgressEvent = std::function<void(TVELObject* sender, int64_t length)>;

class TVELDataDictionary : public TVELDatabaseObjectsList {
public:
  bool Preparing = false;
  // The relationship settings this container's relationships follow; none:
  // the application's. A copy prepared for a run carries its own, so the run
  // neither reads nor writes what the open windows use.
  std::optional<TVELRelationshipSettings> RelationshipPolicy;
  std::unique_ptr<TVELDatabaseSettings> DatabaseSettings;
  std::unique_ptr<TSLDatatypes> DataTypes;
  // The attribute packages of the target; their owner is the container.
  std::unique_ptr<TVELPackages> Packages;
  bool Loading = false;
  TVELObjectLoadedEvent OnObjectLoaded;
  // After AddObject, and when an entity adds a child.
  TVELNotifyEvent OnObjectAdded;
  // After each object a paste gave a new name and identifier.
  TVELNotifyEvent OnObjectPasted;
  TVELNotifyEvent OnObjectNameChange;
  TVELNotifyEvent OnObjectChange;
  // Told of each object a relationship announces before key synchronisation
  // or the deletion of a relationship changes it.
  TVELNotifyEvent OnRelationshipChange;
  TVELLoadProgressEvent OnLoadProgress;
  // Messages of the target conversion and the model check.
  TVELMessageEvent OnMessage;
  // Once per object the model check visits, and once with none at the end.
  TVELNotifyEvent OnProgress;
  // The inherited OnListChange fires when an object leaves the container, and
  // when a child leaves one of an entity's lists.

  // Starts without a target.
  TVELDataDictionary();
  ~TVELDataDictionary() override;
  std::string ClassName() const override { return "TVELDataDictionary"; }

  // --- target

  // Loads the definition of the id (raises the not-found message when its file
  // is missing or the id is not a bare name), its data-type list when the
  // target has one, and its packages. An empty id empties the id and frees
  // the packages; definition and data types keep what they held.
  void SetTargetDBMS(std::string_view id);
  std::string GetTargetDBMSId() const;

  // --- content

  // Creates an object of the class owned by the container, appends it, hooks
  // the container's handlers to it and announces it. nameIt gives it the
  // first free "<display name><n>" and a new identifier; without it the name
  // stays empty and the identifier 0 until the caller sets them.
  template <class T>
  T* AddObject(bool nameIt) {
    return static_cast<T*>(AddCreated(std::make_unique<T>(this), nameIt));
  }
  TVELNamedObject* AddObject(TVELObjectType type, bool nameIt);
  // The same for an object made elsewhere with this container as owner.
  TVELNamedObject* AddCreated(std::unique_ptr<TVELNamedObject> object, bool nameIt);
  // A copy (without shapes) appended as it is: no handlers, no event.
  TVELNamedObject* AddCopy(const TVELNamedObject& source);
  // Clear, then the other's target, copies of its objects and its LastID.
  void Assign(const TVELDataDictionary& other);
  // Copies the other model's objects in with new identifiers; the other model
  // is renumbered on the way (see the .cpp). Returns the last copy made.
  TVELNamedObject* AppendModel(TVELDataDictionary& other);
  // DeleteObject (with its cascade) of the last object until none is left;
  // without a listener to tell, the objects are simply freed.
  void DeleteAllObjects();
  // DeleteAllObjects, then an empty target. Hides the list's Clear, which
  // would drop the objects without freeing them.
  void Clear();

  // --- persistence

  // The "DATADICT" element.
  std::string SaveToXML() const;
  // The DATADICT element appended to out.
  void AppendXML(std::string& out) const;
  // The body of a "DATADICT" element; the container should be empty.
  void LoadFromXML(std::string_view text);
  // The object elements of a text wherever they stand. A paste gives every
  // object a free name and a new identifier; rebind reads connections too and
  // joins them to the pasted ends.
  void LoadObjectsFromXML(std::string_view text, bool paste, bool rebind);
  // From this many entities (or relationships) on, a load reads them on
  // several threads.
  static std::size_t ParallelReadMinimum;

  // --- lookups among the top-level objects

  TVELEntity* FindEntity(std::string_view name) const;
  TVELProcedure* FindProcedure(std::string_view name) const;
  TVELSequence* FindSequence(std::string_view name) const;
  TVELDomain* FindDomain(std::string_view name) const;
  TVELRelationship* FindRelationship(std::string_view name) const;
  // By plain name, without regard to case.
  TVELDomain* FindDomainByName(std::string_view name) const;
  // Any object of the identifier.
  TVELNamedObject* FindDomainByID(int32_t id) const;
  // The object of this model that stands for an object of another model;
  // children are matched through their matched owner.
  TVELNamedObject* FindMatching(const TVELNamedObject* object) const override;

  // --- collections: each appends to the caller's list

  // Of one class each, sorted by ascending identifier (the whole given list).
  void GetEntities(TVELObjectRefs& result) const;
  void GetRelationships(TVELObjectRefs& result) const;
  void GetDomains(TVELObjectRefs& result) const;
  void GetSubCategories(TVELObjectRefs& result) const;
  void GetTextAreas(TVELObjectRefs& result) const;
  void GetViews(TVELObjectRefs& result) const;
  void GetProcedures(TVELObjectRefs& result) const;
  void GetRules(TVELObjectRefs& result) const;
  void GetSequences(TVELObjectRefs& result) const;
  // Parents before children.
  void GetEntitiesInDependencyOrder(TVELObjectRefs& result) const;
  // Entities in list order, attributes in entity order.
  void GetAllAttributes(TVELObjectRefs& result) const;
  // Entities by identifier.
  void GetAllTriggers(TVELObjectRefs& result) const;
  void GetAllIndexes(TVELObjectRefs& result) const;
  // Every constraint of every entity (entities by identifier) as the entity
  // lists them for scripts, foreign keys included.
  void GetAllTableConstraints(TVELObjectRefs& result) const;
  // Empties the list, then the foreign-key constraints; true when there is any.
  bool GetFKTableConstraints(TVELObjectRefs& result) const;
  // Every top-level object in list order, each entity followed by its
  // attributes, triggers, constraints and indexes.
  void GetAllObjects(TVELObjectRefs& result) const;
  // Views, procedures and rules in list order, each entity's triggers in
  // place of the entity.
  void GetCodeObjects(TVELObjectRefs& result) const;
  // Each distinct non-empty schema of the database objects (diagram-only
  // objects, sub-categories and connections left out), in list order;
  // caseSensitive decides what counts as distinct.
  void GetSchemaNames(TStringList& names, bool caseSensitive = false) const;

  // --- schemas and flags

  void ClearSchemaNames();
  // Exact comparison: a schema written in another case stays.
  void RenameSchema(std::string_view oldName, std::string_view newName);
  // Rewrites the qualified references to the schema in the code of every
  // code object (see the .cpp for the patterns).
  void RenameSchemaInCode(std::string_view oldName, std::string_view newName);
  void SelectAllObjects();
  void UnselectAllObjects();

  // --- repairs, run after loading and callable after edits

  // The first holder of an attribute identifier keeps it; later holders in
  // the same entity are renumbered.
  void FixDuplicateAttributeIDs();
  // A group box without caption takes its name as caption and a fresh name.
  void UpgradeGroupboxNames();
  // Deletes relationships whose ends do not resolve to entities, then runs
  // key synchronisation in passes until a pass changes nothing; with
  // keepStatedTypes each relationship whose keys stay as they were keeps
  // its type.
  void RepairRelationships(bool keepStatedTypes = false);
  // ApplyMandatoryParent on every relationship, then RepairRelationships.
  void RefreshRelationships();
  // What reading the model from its own text would make of it, done in
  // place: objects in identifier order, indexes fitted to the target, and
  // the repairs above. For a model built by an import.
  void SettleAsRead();
  // The repairs every reading ends with; a project text's relationships keep
  // the types it states (keepStatedTypes).
  void RepairAsRead(bool keepStatedTypes = false);

  // --- overridden list operations

  // A deleted relationship takes along the foreign-key attributes that only
  // it used (when the settings allow), except while preparing a generation.
  void DoListChange(TVELNamedObject* object) override;
  // Besides the top-level names, for formats other than 0: every child's name
  // and the name templates of column, key and foreign-key constraints.
  void ApplyTextFormat(TVELTextFormat format) override;

  // Target change, model check and generation preparation
  // (zDataDictionaryTarget.cpp; option keys in zPrepareOptions.h)

  // After SetTargetDBMS with the new id: converts the data types from the
  // previous target and drops the previous vendor's settings when the two
  // targets have different drivers.
  void ChangeTargetDBMS(std::string_view previousId);
  // Brings every domain and attribute to the current target's types: the
  // previous target's rules where the current target's folder has them, else
  // the best match with a Warning. Never changes the target id.
  void ConvertDataTypes(std::string_view previousId);
  // The model check: messages go to OnMessage, progress to OnProgress; kinds
  // the target does not support are deleted with an Error each.
  void ValidateForTarget();
  // Fires OnMessage; the callback the container hands to its objects' checks.
  void DoMessage(TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object);
  // Transforms a copy of the model for a generation run; none raises.
  // Meant for a copy: the result is no longer an editable model. The copy
  // follows the given relationship settings from here on, except that while
  // it is prepared no deletion takes foreign-key attributes along.
  void PrepareForGeneration(const TVELSettingsList* options, const TVELRelationshipSettings& policy);
  // RelationshipPolicy when set, else the application's.
  const TVELRelationshipSettings& RelationshipSettings() const;
  void AdjustDataTypeForTarget(TVELDataType& dataType) const;
  // Top-level objects, attributes, triggers and indexes.
  void ClearComments();
  // GenerationState and CommentState of every object of GetAllObjects.
  void ResetGenerationFlags();
  // The five comparison marks of every object of GetAllObjects.
  void ResetChangeFlags();

private:
  // The length of the last AppendXML, the room the next one makes first.
  mutable std::size_t lastXMLSize_ = 0;
  void HookObject(TVELNamedObject& object);
  void ObjectNameChanged(TVELNamedObject* object);
  // Whether a delete would tell anybody: an event a delete's cascade can fire is set.
  bool HasDeleteListeners() const;
  // Whether nobody listens to what reading an entity or a relationship can
  // announce, so that it may be read before it joins the container.
  bool ReadsUnobserved() const;
  // Reads the elements, each into an object of the type made for this
  // container but outside it, and adds them in their order, calling finish
  // after each.
  void ReadDetached(TVELObjectType type, const std::vector<std::string_view>& elements,
                    const std::function<void(TVELNamedObject*, std::string_view)>& finish);
};
