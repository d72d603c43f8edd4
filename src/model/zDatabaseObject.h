#pragma once
// The named object that belongs to a database model: entities, attributes,
// indexes, constraints, relationships, domains, sequences, code objects, data
// types ... It adds the object's kind, schema, comment and note, the marks that
// one generation run or one comparison leaves on it, and the way to the target
// of the model that holds it: names are quoted and tested against that target.
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <initializer_list>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "elements/zObjectTypes.h"
#include "elements/zXMLUtils.h"
#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"

class TVELDatabaseSettings;
class TSLDatatypes;
class TVELDatabaseObjectsList;

class TVELDatabaseObject : public TVELNamedObject {
public:
  // Empty on most objects of a model (columns, keys, index columns), so kept
  // as rare strings.
  TRareString Schema;
  TRareString Comment;
  TRareString Note;
  // Read and written back as it stands; nothing here sets it.
  TRareString DateModified;
  // The small fields together, as in the named object.
  // Every model class's constructor sets its own kind.
  TVELObjectType ObjectType = TVELObjectType::None;
  // 0 untouched, 1 dropped, 2 emitted within the current generation run, so
  // that a comment is handled once; cleared before every run, never saved.
  uint8_t CommentState = 0;
  // 0 untouched, 1 dropped, 2 created within the current generation run, so
  // that nothing is written twice; cleared before every run, never saved.
  uint8_t GenerationState = 0;
  // Comparison marks, cleared before every comparison and never saved.
  bool Changed = false;
  bool Removed = false;
  bool Added = false;
  bool Moved = false;
  bool Shifted = false;

  explicit TVELDatabaseObject(TVELObject* owner);
  std::string ClassName() const override { return "TVELDatabaseObject"; }

  // Schema, ".", name (or the name alone) in the target's DDL delimiters.
  virtual std::string GetQuotedQualifiedName() const;
  // The target definition and data-type list of the model container at the end
  // of the owner chain; none for an object outside a model. Package items and
  // package data types answer their package's instead.
  virtual TVELDatabaseSettings* GetDatabaseSettings() const;
  virtual TSLDatatypes* GetDataTypes() const;
  // Every finding is an Error, so without a callback the first one raises.
  // A negative maxLength means no length test; the length is that of the part
  // after the last ".", counted in the unit of the object's target
  // (characters outside a model). The list, when given, tests uniqueness by
  // plain name.
  virtual void CheckName(std::string_view name, std::string_view caption, bool skipUnique, bool allowEmpty,
                         const TVELMessageEvent& callback, int maxLength, const TVELNamedObjectsBase* list);
  // As CheckName, uniqueness tested by non-quoted qualified names.
  void CheckQualifiedName(std::string_view name, std::string_view caption, bool skipUnique, bool allowEmpty,
                          const TVELMessageEvent& callback, int maxLength, const TVELDatabaseObjectsList* list);

  std::string GetQualifiedName() const;  // schema "." name, or the name alone
  std::string GetQuotedName() const;
  std::string GetNonQuotedName() const;
  // The identity of a database object in every comparison by name.
  std::string GetNonQuotedQualifiedName() const;
  std::string GetUpperQualifiedName() const;
  std::string GetDMLQuotedQualifiedName() const;
  std::string GetDMLNonQuotedQualifiedName() const;
  // Whether the target's reserved words hold the text; false without a target.
  bool IsReservedWord(std::string_view text) const;

  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  TVELPropertyState GetPropertyState(std::string_view name) const override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  bool Check(bool fix, const TVELMessageEvent& callback) override;
  // An empty tag writes the element tag of ObjectType.
  std::string ToXML(std::string_view tag) const override;
  std::string WriteXMLBody() const override;
  bool ReadXMLBody(std::string_view text) override;
  // WriteXMLBody's leaves appended to out.
  void AppendDatabaseBody(std::string& out) const;
  // ReadXMLBody's leaves of a text that is not empty, from a reader that
  // subclasses go on with.
  void ReadDatabaseLeaves(TVELLeafReader& leaves);

protected:
  // The list that holds this object, for "Pos": the owner when it is a list;
  // classes owned by another object answer their owner's list.
  virtual TVELNamedObjectsList* GetOwnerList() const;
  // AppendXML of class T, whose element body appendBody writes in place: an
  // object of a subclass goes through ToXML, which that subclass may write
  // otherwise.
  template <class T>
  void AppendElementOf(std::string& out, std::string_view tag, void (T::*appendBody)(std::string&) const) const {
    if (typeid(*this) != typeid(T)) {
      out += ToXML(tag);
      return;
    }
    const std::string_view name = tag.empty() ? std::string_view(ObjectTypeTag(ObjectType)) : tag;
    AppendXMLStartTag(out, name);
    (static_cast<const T&>(*this).*appendBody)(out);
    AppendXMLEndTag(out, name);
  }
};

// The base of the objects that relationships connect (the entity).
class TVELObjectWithConnections : public TVELDatabaseObject {
public:
  using TVELDatabaseObject::TVELDatabaseObject;
  std::string ClassName() const override { return "TVELObjectWithConnections"; }
};

// A database object whose substance is SQL text: view, procedure, rule, trigger.
class TVELCodeObject : public TVELDatabaseObject {
public:
  std::string Code;

  explicit TVELCodeObject(TVELObject* owner);
  std::string ClassName() const override { return "TVELCodeObject"; }

  virtual std::string GetCode() const { return Code; }

  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  // "Comment" is not applicable; the classes whose target can comment them say so.
  TVELPropertyState GetPropertyState(std::string_view name) const override;
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  std::string WriteXMLBody() const override;
  // The code comes back with CR LF line breaks whatever the file held.
  bool ReadXMLBody(std::string_view text) override;
};

// The list of database objects, with lookups and checks by qualified names.
class TVELDatabaseObjectsList : public TVELNamedObjectsList {
public:
  using TVELNamedObjectsList::TVELNamedObjectsList;
  std::string ClassName() const override { return "TVELDatabaseObjectsList"; }

  bool IsNameUnique(std::string_view name, const TVELNamedObject* except) const override;
  bool IsQualifiedNameUnique(std::string_view name, const TVELNamedObject* except) const;
  // The name may carry delimiters and any letter case.
  TVELNamedObject* FindByQualifiedName(std::string_view name) const;
  // The object of this list with the identifier and exactly the class of an
  // object of another model.
  virtual TVELNamedObject* FindMatching(const TVELNamedObject* object) const;
  void GetObjectsOfType(TVELObjectType type, TVELObjectRefs& result) const;
  void GetNamesOfType(TVELObjectType type, TStringList& names) const;
  TVELNamedObject* FindByTypeAndName(TVELObjectType type, std::string_view name) const;
  // Every holder of a plain name held more than once, each once.
  void FindDuplicateNames(TVELObjectRefs& result) const;
  // Duplicated names that have a schema are shown as "name (schema)".
  void GetNamesWithSchema(TStringList& names) const;
  // Selection sort taking the last of equal smallest names.
  void SortByQualifiedName();
  void GetObjectsInSchema(std::string_view schema, TVELObjectRefs& result) const;
  // Reports each holder of a qualified name held more than once.
  void CheckQualifiedNamesUnique(std::string_view caption, const TVELMessageEvent& callback) const;
};

// An owning list whose objects are all of one class: it hands them out as
// that class, and adds only objects of it (a wrong class does not compile).
template <class T>
class TVELTypedList : public TVELDatabaseObjectsList {
public:
  class const_iterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T*;

    const_iterator() = default;
    explicit const_iterator(std::vector<TVELNamedObject*>::const_iterator at) : at_(at) {}
    T* operator*() const { return Typed(*at_); }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() {
      --at_;
      return *this;
    }
    const_iterator operator+(difference_type n) const { return const_iterator(at_ + n); }
    difference_type operator-(const const_iterator& other) const { return at_ - other.at_; }
    bool operator==(const const_iterator& other) const = default;

  private:
    std::vector<TVELNamedObject*>::const_iterator at_;
  };

  using TVELDatabaseObjectsList::TVELDatabaseObjectsList;

  T* GetItem(int index) const { return Typed(GetObject(index)); }
  const_iterator begin() const { return const_iterator(Items().begin()); }
  const_iterator end() const { return const_iterator(Items().end()); }

  template <class U>
    requires std::derived_from<U, T>
  U* Add(std::unique_ptr<U> object) {
    return TVELDatabaseObjectsList::Add(std::move(object));
  }
  template <class U>
    requires std::derived_from<U, T>
  U* Insert(int index, std::unique_ptr<U> object) {
    return TVELDatabaseObjectsList::Insert(index, std::move(object));
  }

private:
  // Generic code (loading, pasting) adds through the base by the class of
  // the object; the sanitized build checks it chose this list rightly.
  static T* Typed(TVELNamedObject* object) {
    assert(object == nullptr || dynamic_cast<T*>(object) != nullptr);
    return static_cast<T*>(object);
  }
};

// The same check over any list of database objects (a list the model
// collected, such as the indexes of every entity).
void CheckQualifiedNamesUnique(const TVELNamedObjectsBase& list, std::string_view caption,
                               const TVELMessageEvent& callback);

// Every line break (CR LF, lone CR, lone LF) outside literals and bodies as CR LF.
std::string ToCRLF(std::string_view text);
