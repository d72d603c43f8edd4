#pragma once
// A column of an entity: its own logical data type, three column constraints
// (not null, default, check), optional links to a domain, to a sequence or
// trigger that numbers it on targets without identity columns, and to an
// attribute package item.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zDatabaseObject.h"

class TVELDomain;
class TVELEntity;
class TVELPackageItem;
class TVELTrigger;

class TVELAttribute;

// One column constraint of an attribute, made when first reached: most
// columns never have a check, a default or a not null of their own, and a
// constraint costs far more than the column's other fields. Until it is made
// it reads as a new attribute's constraint would (nothing defined), but that
// it keeps a value without being made: a column with a default, a check or a
// not null needs nothing else of its constraint until its name, options or
// other fields are asked for. Reached as the owning pointer it stands for;
// Made() looks without making a constraint that defines nothing.
class TVELColumnConstraint {
public:
  TVELColumnConstraint(TVELAttribute* attribute, TVELConstraintKind kind);
  TVELColumnConstraint(const TVELColumnConstraint&) = delete;
  TVELColumnConstraint& operator=(const TVELColumnConstraint&) = delete;
  ~TVELColumnConstraint() { Release(); }

  TVELConstraint* get() const { return HoldsText() || held_ == nullptr ? Make() : static_cast<TVELConstraint*>(held_); }
  TVELConstraint* operator->() const { return get(); }
  TVELConstraint& operator*() const { return *get(); }
  explicit operator bool() const { return true; }
  // The constraint when it is made or defines something (then it is made
  // now), else none.
  TVELConstraint* Made() const { return held_ != nullptr ? get() : nullptr; }
  // The constraint when it is made, none while unmade (a value alone is
  // kept without making it).
  TVELConstraint* Existing() const { return MadeOnly(); }
  // Back to an unmade constraint.
  void Drop() { Release(); }
  // An unmade constraint's template is empty already: setting it empty
  // leaves the constraint unmade, as an import does for every column.
  void SetNameTemplate(std::string_view nameTemplate) {
    if (!IsMade() && nameTemplate.empty()) return;
    get()->SetNameTemplate(nameTemplate);
  }
  // The value, without making the constraint.
  const std::string& Value() const;
  // Stores the value; an unmade constraint keeps it without being made.
  void SetValue(std::string_view value);
  // The constraint's element as the made constraint writes it.
  void AppendXML(std::string& out, std::string_view tag) const;
  // This constraint as the source's stands, made or not.
  void AssignFrom(const TVELColumnConstraint& source, bool copyShapes);

private:
  friend class TVELAttribute;
  std::unique_ptr<TVELConstraint> Build() const;
  TVELConstraint* Make() const;
  bool IsMade() const { return held_ != nullptr && !HoldsText(); }
  // The made constraint, none while unmade.
  TVELConstraint* MadeOnly() const { return IsMade() ? static_cast<TVELConstraint*>(held_) : nullptr; }
  // Frees what is held: the constraint, or the unmade value.
  void Release() const;
  // The attribute, with the kind in the two low bits (1 check, 2 not null,
  // 3 default) and in the third whether held_ is the value of an unmade
  // constraint rather than the made one: the three constraints of every
  // column keep all that in two words each.
  mutable std::uintptr_t bits_;
  // The made constraint (owned); or an unmade constraint's value, owned
  // unless it is the shared "1" of a not null; none for an unmade
  // constraint without a value.
  mutable void* held_ = nullptr;
  TVELAttribute* Attribute() const { return reinterpret_cast<TVELAttribute*>(bits_ & ~std::uintptr_t{7}); }
  TVELConstraintKind Kind() const;
  bool HoldsText() const { return (bits_ & 4) != 0; }
};

class TVELAttribute : public TVELDatabaseObject {
public:
  std::unique_ptr<TVELDataType> DataType;
  // Each refers to exactly this attribute; SetID keeps them in step.
  TVELColumnConstraint CheckConstraint{this, TVELConstraintKind::Check};
  TVELColumnConstraint NotNullConstraint{this, TVELConstraintKind::NotNull};  // required exactly when its value is "1"
  TVELColumnConstraint DefaultConstraint{this, TVELConstraintKind::Default};
  TRareString Collate;
  // The numbers and flags last, beside the private ones: every column of a
  // model is one of these.
  int32_t DomainID = -1;
  int32_t SequenceID = -1;
  int32_t TriggerID = -1;
  int32_t PackageItem = -1;
  bool AutoNumberTrigger = false;
  bool AutoNumberDefault = false;
  // Found numbered by a sequence by an import or conversion; kept, not interpreted.
  bool AutoNum = false;
  // A key column its source left nullable, on an engine that keeps a key
  // column nullable unless it is declared NOT NULL: set by the import, so
  // the target's rule that keys are required (which a drawn key follows)
  // does not add NOT NULL the source never had.
  bool NullableKey = false;

  explicit TVELAttribute(TVELObject* owner);
  std::string ClassName() const override { return "TVELAttribute"; }

  TVELEntity* GetEntity() const;
  void SetID(int32_t id) override;

  bool IsPrimaryKey() const;
  void SetPrimaryKey(bool on);
  bool IsNotNull() const;
  void SetNotNull(bool on);
  std::string GetDefaultValue() const;
  void SetDefaultValue(std::string_view value);
  std::string GetCheckConstraint() const;
  void SetCheckConstraint(std::string_view value);

  // Paired as the foreign key of a relationship into the entity.
  bool IsForeignKey() const;
  // The parent attributes of those pairs, relationship by relationship in
  // model order, pair by pair; missing parent attributes add nothing.
  void GetReferencedAttributes(std::vector<TVELAttribute*>& result) const;
  // In the primary key, a foreign key, or the key of a pair out of the entity.
  bool IsKeyAttribute() const;
  // The referenced attributes' display names joined by ",".
  std::string GetRefersToText() const;

  int32_t GetDomainID() const { return DomainID; }
  // The object of the root owner's list with DomainID when it is a domain.
  TVELDomain* GetDomain() const;
  // Stores the link and takes the domain's type, check and default over.
  void SetDomainID(int32_t id);
  void SetDomainByName(std::string_view name);
  std::string GetDomainName() const;
  std::string GetDomainQualifiedName() const;
  // Copies the domain's type, and its check and default where they are not
  // empty; an autonumber the attribute had survives when the new type allows it.
  void ApplyDomain();

  // The target's autonumber simulation mode: 0 none, 1 trigger, 2 sequence in
  // a trigger, 3 sequence as default; other values count as 0.
  int AutoNumberMode() const;
  // SequenceID when the target can use the link, else -1.
  int32_t GetSequenceID() const;
  TVELDatabaseObject* GetSequence() const;
  std::string GetSequenceName() const;
  std::string GetSequenceQuotedName() const;
  std::string GetSequenceNonQuotedName() const;
  std::string GetSequenceQuotedQualifiedName() const;
  std::string GetSequenceNonQuotedQualifiedName() const;
  void SetSequenceID(int32_t id);
  // Any model object of that name, compared without regard to case.
  void SetSequenceByName(std::string_view name);
  int32_t GetTriggerID() const;
  TVELTrigger* GetTrigger() const;
  bool HasAutoNumberTrigger() const { return AutoNumberTrigger && GetTriggerID() != -1; }
  // On adds a trigger to the entity, off deletes it.
  void SetAutoNumberTrigger(bool on);
  bool HasAutoNumberDefault() const { return AutoNumberDefault; }
  // On fills the default from the target's template with the sequence's names.
  void SetAutoNumberDefault(bool on);

  TVELDataType* GetDataType() const { return DataType.get(); }
  const std::string& GetAttributeOptions() const { return RareText(&TRareTexts::AttributeOptions); }
  void SetAttributeOptions(std::string_view value) { SetRareText(&TRareTexts::AttributeOptions, value); }
  // One more clause after those the options hold, a blank between.
  void AppendAttributeOption(std::string_view option) {
    const std::string& options = GetAttributeOptions();
    SetAttributeOptions(options.empty() ? std::string(option) : options + " " + std::string(option));
  }
  // Set by the generation preparation; copied, never saved.
  const std::string& GetNullability() const { return RareText(&TRareTexts::Nullability); }
  void SetNullability(std::string_view value) { SetRareText(&TRareTexts::Nullability, value); }
  // The package whose item the attribute is linked to (PackageItem).
  const std::string& GetPackageName() const { return RareText(&TRareTexts::PackageName); }
  void SetPackageName(std::string_view value) { SetRareText(&TRareTexts::PackageName, value); }
  // The sequence a script's NEXTVAL default names, linked once the whole
  // script is read; never saved or copied.
  const std::string& GetSequenceNameFromScript() const { return RareText(&TRareTexts::SequenceNameFromScript); }
  void SetSequenceNameFromScript(std::string_view value) { SetRareText(&TRareTexts::SequenceNameFromScript, value); }
  // The name of the item of the model's packages the attribute is linked to;
  // empty when the link does not resolve.
  std::string GetPackageItemName() const;
  std::string GetScriptDataType() const;
  // Declared without a type, and no domain: the script writes no type.
  bool HasUndeclaredType() const;
  std::string GetDisplayDataType() const;
  std::string GetPropertyValue(std::string_view name) const override;
  void SetPropertyValue(std::string_view name, std::string_view value) override;
  // "NotNull" of a key attribute on a target whose keys are always required
  // also makes the attribute required.
  TVELPropertyState GetPropertyState(std::string_view name) const override;
  void ValidatePropertyValue(std::string_view name, std::string_view value) override;
  std::string GetDisplayName() const override;
  // No setter runs: no trigger is created and no event fires.
  void AssignFrom(const TVELObject* source, bool copyShapes) override;
  bool Check(bool fix, const TVELMessageEvent& callback) override;
  std::string WriteXMLBody() const override;
  void AppendXML(std::string& out, std::string_view tag) const override;
  bool ReadXMLBody(std::string_view text) override;

protected:
  TVELNamedObjectsList* GetOwnerList() const override;

private:
  friend class TVELColumnConstraint;
  // What an unmade column constraint would hold had it been made with the
  // attribute: the identifier of the last SetID as its attribute, and the
  // original identifier 1 once the attribute was read (a read resets them).
  int32_t constraintAttributeID_ = 0;
  bool constraintsRead_ = false;
  // Texts few columns ever hold, kept apart so that every other column pays
  // one pointer for all of them: made by the first non-empty one, dropped
  // when all are empty again.
  struct TRareTexts {
    std::string AttributeOptions;
    std::string Nullability;
    std::string PackageName;
    std::string SequenceNameFromScript;
  };
  std::unique_ptr<TRareTexts> rareTexts_;
  const std::string& RareText(std::string TRareTexts::*field) const {
    return rareTexts_ != nullptr ? (*rareTexts_).*field : NoText();
  }
  static const std::string& NoText();
  void SetRareText(std::string TRareTexts::*field, std::string_view value);

  void AppendAttributeBody(std::string& out) const;
  // The sequence link as it is saved: on a model without a data-type list the
  // type cannot be judged numeric, and the link is kept rather than lost.
  int32_t GetSavedSequenceID() const;
  TVELDatabaseObject* FindInModel(int32_t id) const;
  // The linked item of the model's packages (name without regard to case),
  // none when any part of the link does not resolve.
  const TVELPackageItem* FindPackageItem() const;
};
