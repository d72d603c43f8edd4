#pragma once
// The logical data type of one attribute, domain or package item: a list name
// of the target's data-type list plus the values its templates print. It turns
// itself into the physical type text of scripts, checks itself against the
// list, validates what an editor is about to set, and is stored as the DT
// element inside its owner's element.
//
// The list is reached through GetDataTypes, which subclasses override (package
// data types take their package's list). Everything that needs the list answers
// false, 0 or "" when none is reachable.
//
// A data type is a value of its owner, never named, listed, shown on a
// diagram or compared by itself: it answers the object calls its owners and
// editors make of it, without the fields of a database object, which every
// column of a large model would otherwise carry twice.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "model/zDatabaseObject.h"
#include "targets/zSLDatatypes.h"

class TVELDataType : public TVELObject {
public:
  TVELObject* Owner = nullptr;  // the attribute, domain or package item; not owned
  int32_t Precision = 0;
  int32_t Seed = 1;
  int32_t Increment = 1;
  bool Unsigned = false;
  bool ZeroFill = false;
  bool AllowZeroLength = false;
  bool AutoNumber = false;
  std::string Length = "0";  // "0" is none; MAX and the like are kept as text
  // Texts only some types of some targets fill: rare strings.
  TRareString Items;
  TRareString Expression;
  TRareString CharacterSet;
  TRareString Collation;
  TRareString SubType;
  TRareString SegmentSize;
  TRareString DTOptions;
  TRareString ArrayOptions;
  std::string DataType;
  // The type's three templates filled with the values, as of the last
  // DoChange; filled when first asked for after it.
  const std::string& AutoNumberText() const;
  const std::string& PhysNameText() const;
  const std::string& PhysExtraText() const;

  // Takes no target defaults: the list is reached through a virtual call,
  // which a constructor cannot make. Create data types with NewDataType, or
  // call AfterConstruction once the object is complete.
  explicit TVELDataType(TVELObject* owner);
  std::string ClassName() const override { return "TVELDataType"; }

  // The owner's target definition and data-type list (those of the model
  // container at the end of the owner chain); none outside a model.
  virtual TVELDatabaseSettings* GetDatabaseSettings() const;
  virtual TSLDatatypes* GetDataTypes() const;

  // The target's default type with its default length and precision.
  void AfterConstruction();

  // Each stores the value and refreshes the cached texts when it differs.
  void SetLength(std::string_view value);
  void SetPrecision(int32_t value);
  void SetSeed(int32_t value);
  void SetIncrement(int32_t value);
  void SetUnsigned(bool value);
  void SetZeroFill(bool value);
  void SetAllowZeroLength(bool value);
  void SetAutoNumber(bool value);
  void SetItems(std::string_view value);
  void SetExpression(std::string_view value);
  void SetCharacterSet(std::string_view value);
  void SetCollation(std::string_view value);
  void SetSubType(std::string_view value);
  void SetSegmentSize(std::string_view value);
  void SetDTOptions(std::string_view value);
  void SetArrayOptions(std::string_view value);
  // A synonym stores the list name as the list spells it; an unknown name is
  // kept as given, for the model check to map.
  void SetDataType(std::string_view name);
  // The list's type chosen for a name the list lacks: a length the source
  // never wrote becomes the chosen type's default where its template cannot
  // leave the length out, never a written length of 0.
  void SetMatchedType(const TDefRec& match);
  // The type's default length and precision, seed and increment 1, no flags,
  // no option texts.
  void ResetToDefaults();

  // The values in the form the list's templates are filled with.
  TTypeValues GetTypeValues() const;
  bool GetTypeDefinition(TDefRec& record) const;
  std::string GetPhysicalText() const;
  std::string GetAutoNumberText() const;
  std::string GetPhysicalName() const;
  // A name the list lacks on a target that keeps such names as written
  // (keepunlisteddatatypes): its physical texts are the name itself, and
  // neither the import nor the model check maps it to another type. No name
  // at all is kept too where the target keeps each column's type as
  // declared (keepdeclareddatatypes): a column declared without a type.
  bool KeepsUnlistedName() const;
  // A column declared without a type, on a target that keeps it so: it is
  // written with no type at all.
  bool IsUndeclared() const;
  bool IsLengthRequired() const;
  bool IsPrecisionRequired() const;
  TTypeGroup GetTypeGroup() const;

  // Messages speak for the owner: it is the sender and the object.
  virtual void ReportMessage(TVELMessageKind kind, const std::string& text, const TVELMessageEvent& callback);
  // Only the data type's own names; the named-object names answer nothing.
  virtual std::string GetPropertyValue(std::string_view name) const;
  virtual void SetPropertyValue(std::string_view name, std::string_view value);
  // 2 when no type of the target has the feature, 1 when this type lacks it.
  virtual TVELPropertyState GetPropertyState(std::string_view name) const;
  // Raises the first objection.
  virtual void ValidatePropertyValue(std::string_view name, std::string_view value);
  // Raises the assignment error for a source that is no data type.
  virtual void AssignFrom(const TVELObject* source, bool copyShapes);
  // Maps an unknown type to the best match, then reports and corrects what the
  // type cannot hold; without a callback the first error raises before its
  // correction. The fix flag is not consulted.
  virtual bool Check(bool fix, const TVELMessageEvent& callback);
  // Marks the cached texts for refreshing; fires no event.
  virtual void DoChange();

  // Always the DT element, whatever tag is asked for.
  virtual std::string ToXML(std::string_view tag) const;
  virtual void AppendXML(std::string& out, std::string_view tag) const;
  virtual bool ReadXMLBody(std::string_view text);
  // ReadXMLBody, then DoChange.
  void LoadFromXML(std::string_view text);

 private:
  // Types are read and changed far more often than their texts are shown:
  // the texts are made when asked for.
  void RefreshTexts() const;
  void AppendElement(std::string& out) const;
  // Made when first asked for (a model's types are seldom all shown), and
  // marked for refreshing by DoChange; none yet reads as marked.
  struct TTexts {
    std::string AutoNumber, PhysName, PhysExtra;
    bool Stale = false;
  };
  TTexts& Texts() const;
  mutable std::unique_ptr<TTexts> texts_;
};

// A data type of class T (TVELDataType or a subclass), complete with the
// target's defaults.
template <class T = TVELDataType, class... Args>
std::unique_ptr<T> NewDataType(TVELObject* owner, Args&&... args) {
  auto dataType = std::make_unique<T>(owner, std::forward<Args>(args)...);
  dataType->AfterConstruction();
  return dataType;
}
