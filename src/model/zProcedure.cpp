/*
 * Gives procedures and rules their own behaviour on top of the shared code object: whether the
 * comment can be edited, how names are checked and, for rules, how the rule type is kept, copied
 * and stored. Both take their name limit from the target's settings. A name goes through the same
 * limits twice, when a single value is validated and again when the whole object is checked.
 * RuleType starts from the target's list and is later replaced by edits, copying or reading.
 */
#include "model/zProcedure.h"

#include "elements/zXMLUtils.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"

namespace {

// Rules use this limit too. Without target settings the result is -1, so callers need no null test
// of their own.
int MaxProcedureNameLength(const TVELDatabaseSettings* s) { return s ? s->maxprocedurenamelength : -1; }

}  // namespace

// ---------------------------------------------------------------- TVELProcedure

TVELProcedure::TVELProcedure(TVELObject* owner) : TVELCodeObject(owner) { ObjectType = TVELObjectType::Procedure; }

TVELPropertyState TVELProcedure::GetPropertyState(std::string_view name) const {
  if (SameText(name, "Comment")) {
    // The comment is editable only when the target has procedure comments; with no settings at all
    // it counts as not applicable.
    const TVELDatabaseSettings* s = GetDatabaseSettings();
    return s && s->enableprocedurecomments ? TVELPropertyState::Editable : TVELPropertyState::NotApplicable;
  }
  return TVELCodeObject::GetPropertyState(name);
}

// Procedures may be overloaded, so their names need not be unique.
void TVELProcedure::ValidatePropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "ObjectName"))
    CheckName(value, "Procedure name", true, false, nullptr, MaxProcedureNameLength(GetDatabaseSettings()), nullptr);
}

bool TVELProcedure::Check(bool, const TVELMessageEvent& callback) {
  CheckQualifiedName(GetNonQuotedQualifiedName(), "Procedure name", true, false, callback,
                     MaxProcedureNameLength(GetDatabaseSettings()), nullptr);
  return true;
}

// ---------------------------------------------------------------- TVELRule

TVELRule::TVELRule(TVELObject* owner) : TVELCodeObject(owner) {
  ObjectType = TVELObjectType::Rule;
  const TVELDatabaseSettings* s = GetDatabaseSettings();
  if (s != nullptr && !s->RuleTypes.empty()) RuleType = s->RuleTypes.front();
}

std::string TVELRule::GetPropertyValue(std::string_view name) const {
  if (SameText(name, "RuleType")) return RuleType;
  return TVELCodeObject::GetPropertyValue(name);
}

void TVELRule::SetPropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "RuleType"))
    RuleType = std::string(value);
  else
    TVELCodeObject::SetPropertyValue(name, value);
}

TVELPropertyState TVELRule::GetPropertyState(std::string_view name) const {
  // Unlike a procedure's comment, a rule's is editable without asking the target's settings.
  if (SameText(name, "Comment")) return TVELPropertyState::Editable;
  return TVELCodeObject::GetPropertyState(name);
}

void TVELRule::ValidatePropertyValue(std::string_view name, std::string_view value) {
  if (SameText(name, "ObjectName"))
    CheckName(value, "Rule name", true, false, nullptr, MaxProcedureNameLength(GetDatabaseSettings()), nullptr);
}

void TVELRule::AssignFrom(const TVELObject* source, bool copyShapes) {
  TVELCodeObject::AssignFrom(source, copyShapes);
  // Assigning a rule to itself, or from a source that is no rule, leaves the rule type as it was.
  if (const auto* src = dynamic_cast<const TVELRule*>(source); src != nullptr && src != this) RuleType = src->RuleType;
}

bool TVELRule::Check(bool, const TVELMessageEvent& callback) {
  CheckQualifiedName(GetNonQuotedQualifiedName(), "Rule name", true, false, callback,
                     MaxProcedureNameLength(GetDatabaseSettings()), nullptr);
  return true;
}

std::string TVELRule::WriteXMLBody() const { return TVELCodeObject::WriteXMLBody() + ValueToXML("RULETYPE", RuleType); }

bool TVELRule::ReadXMLBody(std::string_view text) {
  // The result is the base class's alone: RuleType is replaced even when that read returns false.
  const bool result = TVELCodeObject::ReadXMLBody(text);
  long long position = 0;
  RuleType = GetValueFromXML("RULETYPE", position, text, "");
  return result;
}
