#pragma once
// The root of every model object and of the records that borrow its name,
// identifier and by-name property machinery (labels, version descriptions,
// differences, filters ...). The windows reach every property of every class
// through GetPropertyValue / SetPropertyValue, so a subclass answers its own
// names after the inherited ones.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/zObjectTypes.h"
#include "elements/zSettingsList.h"
#include "utils/zCompactEvent.h"
#include "utils/zLogger.h"
#include "utils/zRareString.h"
#include "utils/zStringUtils.h"

class TDGObject;  // a shape on a diagram; the diagram engine owns it

// The leaves of one object's element text, each read from the start of the
// text as ReadLeafFromXML reads it. The reader counts the text's start tags
// once; when as many different leaves were found as there are start tags, no
// other leaf can be in the text and the rest answer their defaults without a
// search. So each tag may be asked for only once (in any letter case).
class TVELLeafReader {
public:
  explicit TVELLeafReader(std::string_view text);
  std::string_view Text() const { return text_; }
  // As written (a view into the text), or def.
  std::string_view Raw(std::string_view tag, std::string_view def = "");
  // Unescaped.
  std::string Value(std::string_view tag, std::string_view def = "");
  void Into(std::string& field, std::string_view tag, std::string_view def = "");
  void Into(TRareString& field, std::string_view tag, std::string_view def = "");
  // StrToInt of the unescaped value, with its error.
  int32_t Int(std::string_view tag, std::string_view def);

private:
  std::string_view text_;
  std::size_t unfound_ = 0;  // start tags not yet accounted for by a found leaf
};
class TVELNamedObject;
class TVELNamedObjectsList;
class TVELConnectionLink;

// Which indexed identifier of an object changed.
enum class TVELIndexedField : uint8_t { ID, AOID, ParentEnd, ChildEnd };

// An identifier the list holding the object keeps an index of (its own
// identifier, its associated object, a connection's ends). It reads as an
// int32_t; every write tells the holding list, so its lookups stay current
// however the value is set.
class TVELIndexedID {
public:
  TVELIndexedID(TVELNamedObject* object, TVELIndexedField field, int32_t value)
      : object_(object), value_(value), field_(field) {}
  TVELIndexedID(const TVELIndexedID&) = delete;
  TVELIndexedID& operator=(const TVELIndexedID& other) { return *this = other.value_; }
  TVELIndexedID& operator=(int32_t value);
  operator int32_t() const { return value_; }

private:
  TVELNamedObject* object_;
  int32_t value_;
  TVELIndexedField field_;
};

// The common root of named objects, object lists and the model container, so
// that an object's Owner is one pointer type whatever holds it. ClassName() is
// the name the windows match grid rows and filter buttons by.
class TVELObject {
public:
  TVELObject() = default;
  virtual ~TVELObject() = default;
  TVELObject(const TVELObject&) = delete;
  TVELObject& operator=(const TVELObject&) = delete;

  virtual std::string ClassName() const { return "TVELObject"; }
  // The object as a named object, none for lists and other plain objects:
  // owner chains are walked per column in every check and generation, where
  // a dynamic_cast at each step was measurable.
  virtual const TVELNamedObject* AsNamedObject() const { return nullptr; }
};

using TVELNotifyEvent = std::function<void(TVELNamedObject* sender)>;
// (Sender, kind, text, object): how a check hands on what it found.
using TVELMessageEvent =
    std::function<void(TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object)>;

class TVELNamedObject : public TVELObject, public TVELLogSubject {
public:
  // The numbers and flags are kept together after the larger fields, with
  // the private ones below: a model holds every column as one of these, and
  // scattered they padded each object by a tenth of its fields. Texts that
  // most objects leave empty are rare strings.
  TVELObject* Owner = nullptr;  // not owned
  std::string Name;
  TRareString NameTemplate;
  TVELIndexedID ID{this, TVELIndexedField::ID, 0};
  TVELSettingsList ExtraProps;  // keys begin with "ep_"
  TStringList Labels;
  TRareString ToDo;
  // The diagram engine keeps the main diagram's shape first.
  std::vector<TDGObject*> DiagramShapes;
  TVELIndexedID AOID{this, TVELIndexedField::AOID, -1};  // associated object, -1 for none
  // Set on every object of a model by what holds it, so kept compact.
  TCompactEvent<void(TVELNamedObject* sender)> OnNameChange;
  TCompactEvent<void(TVELNamedObject* sender)> OnChange;
  int32_t PosNR = 0;
  // The identifier read from a file; survives renumbering by a paste or append.
  int32_t OriginalID = 0;
  bool UseNameTemplate = false;
  // Set while a cascade delete removes the object; searches for dependants skip it.
  bool Deleting = false;
  bool MultiDiagram = true;
  bool Marked = false;
  bool Selected = false;
  bool DeleteWithoutChildConnection = false;
  bool DeleteWithoutParentConnection = false;

  // Constructors do not dispatch virtually: a subclass whose SetID does more
  // than store the value must do that in its own constructor.
  explicit TVELNamedObject(TVELObject* owner);
  ~TVELNamedObject() override;

  std::string ClassName() const override { return "TVELNamedObject"; }
  const TVELNamedObject* AsNamedObject() const override { return this; }
  // The object as a connection between two top-level objects, none for any
  // other: asked of every object a cascade delete or a collector walks.
  virtual const TVELConnectionLink* AsConnectionLink() const { return nullptr; }

  virtual std::string GetTemplatedName() const;
  // Whether GetName answers from the object's own name fields alone, so that
  // the holding list may file it under that name until SetName or
  // SetNameTemplate tells it otherwise. A template with placeholders reads
  // other objects' names, which change without telling this one's list.
  virtual bool NameIsOwn() const;
  // Whether a name that is not the object's own is made from the names of
  // the two objects it connects alone (and its place among the connections
  // of its child end): the holding list then files it under that name and
  // files it again whenever one of those names, ends or places changes.
  virtual bool NameFollowsItsEnds() const { return false; }
  // Stores the trimmed text when the untrimmed text differs from the stored
  // name, then fires the name-change and change events.
  virtual void SetName(std::string_view name);
  // The only way other code reads a name.
  virtual std::string GetName() const;
  virtual void SetID(int32_t id);
  // With a callback every message is delivered; without one an Error raises
  // EVELError with the text and the other kinds are dropped.
  virtual void ReportMessage(TVELMessageKind kind, const std::string& text, const TVELMessageEvent& callback);
  // Names compare without regard to case; unknown names read "" and are ignored.
  virtual std::string GetPropertyValue(std::string_view name) const;
  virtual void SetPropertyValue(std::string_view name, std::string_view value);
  virtual TVELPropertyState GetPropertyState(std::string_view name) const;
  virtual void ValidatePropertyValue(std::string_view name, std::string_view value);
  virtual std::string GetDisplayName() const;
  virtual void GetListColumns(TStringList& columns) const;
  // Refuses a source that is not a named object with the assignment error.
  virtual void AssignFrom(const TVELObject* source, bool copyShapes);
  virtual bool Check(bool fix, const TVELMessageEvent& callback);
  virtual void DoChange();
  virtual void DoNameChange();
  // ReadXMLBody, then DoChange.
  virtual void LoadFromXML(std::string_view text);

  virtual bool CanDelete() const;
  virtual std::string ToXML(std::string_view tag) const;
  // The object's leaf elements without the enclosing element; subclasses
  // append theirs after the inherited ones, and read after them too.
  virtual std::string WriteXMLBody() const;
  // out += ToXML(tag): classes that can write their element in place
  // override it, and whole models are written through it.
  virtual void AppendXML(std::string& out, std::string_view tag) const;
  virtual bool ReadXMLBody(std::string_view text);
  // The named-object leaves of a text that is not empty: the part of
  // ReadXMLBody subclasses share their reader with.
  void ReadNamedLeaves(TVELLeafReader& leaves);

  void SetNameTemplate(std::string_view nameTemplate);
  void AddLabel(std::string_view name);
  void RemoveLabel(std::string_view name);

  // Tells the holding list that the name GetName answers may have changed:
  // the setters do; code that writes Name, NameTemplate or UseNameTemplate
  // of an object in a list directly calls it after.
  void NameMayHaveChanged();

  // The owning list that holds the object now; none outside a list. Only
  // that list sets it.
  TVELNamedObjectsList* HoldingList() const { return holdingList_; }

protected:
  // WriteXMLBody's leaves appended to out.
  void AppendNamedBody(std::string& out) const;

private:
  friend class TVELNamedObjectsList;
  TVELNamedObjectsList* holdingList_ = nullptr;
  // Where the holding list's index placed the object: its buckets keep list order by it.
  mutable int64_t listPosition_ = 0;
  // The key the holding list's name index filed the object under, and how
  // it keeps the object: 0 searched always (its name is not its own), 1 filed
  // under the key, 2 waiting to be filed at the next search, 3 filed under
  // the key of the name its ends give it (see NameFollowsItsEnds).
  mutable uint32_t nameKey_ = 0;
  mutable uint8_t nameFiling_ = 0;
};

// Builds an object of a model class through its constructor (the class
// reference form); creation by object type goes through zModelFactory.
template <class T>
std::unique_ptr<T> CreateModelObject(TVELObject* owner) {
  return std::make_unique<T>(owner);
}

// Sort comparison of two named objects by GetName without regard to case
// (the case fold's byte order, "_" after the letters): <0, 0, >0.
int CompareNamedObjectNames(const TVELNamedObject* a, const TVELNamedObject* b);
bool ContainsAnyOf(std::string_view text, std::string_view characters);
// StrToInt of the leaf as ReadLeafFromXML reads it (raising the same error),
// without building the text when it is a number.
int32_t ReadIntLeafFromXML(std::string_view tag, std::string_view text, std::string_view def);
// field = ReadLeafFromXML(tag, text, def), reusing the field's storage.
void ReadLeafInto(std::string& field, std::string_view tag, std::string_view text, std::string_view def = "");
void ReadLeafInto(TRareString& field, std::string_view tag, std::string_view text, std::string_view def = "");
