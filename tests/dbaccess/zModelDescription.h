#pragma once
// A model as short lines, one per object, for tests that compare what an
// import made: tables with their columns, keys, relationships, unique and
// check constraints, indexes, views, routines, triggers, sequences, domains.
#include <algorithm>
#include <string>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "utils/zCaseFold.h"

inline std::string QualifiedForTest(const TVELDatabaseObject& object) {
  return object.Schema.empty() ? object.GetName() : object.Schema + "." + object.GetName();
}

// Columns as name[=default][!check] (types differ by target); keys and constraints as name(cols).
inline TStringList DescribeModel(const TVELDataDictionary& model) {
  TStringList lines;
  auto names = [](const std::vector<TVELAttribute*>& columns) {
    std::string text;
    for (const TVELAttribute* column : columns) text += (text.empty() ? "" : ",") + column->GetName();
    return text;
  };
  for (TVELNamedObject* object : model) {
    if (auto* entity = dynamic_cast<TVELEntity*>(object)) {
      std::string line = "table " + QualifiedForTest(*entity) + "(";
      bool first = true;
      for (TVELAttribute* column : entity->Attributes) {
        line += (first ? "" : " ") + column->GetName();
        if (!column->GetDefaultValue().empty()) line += "=" + column->GetDefaultValue();
        if (!column->GetCheckConstraint().empty()) line += "!" + column->GetCheckConstraint();
        first = false;
      }
      lines.push_back(line + ")");
      for (int i = 0; i < entity->ExtraProps.Count(); ++i)
        lines.push_back("extra " + QualifiedForTest(*entity) + " " + LowerCase(entity->ExtraProps.GetName(i)) + "=" +
                        entity->ExtraProps.Values()[static_cast<std::size_t>(i)]);
      std::vector<TVELAttribute*> key;
      entity->GetPKAttributes(key);
      if (!key.empty())
        lines.push_back("pk " + entity->GetName() + " " + entity->PKConstraint->NameTemplate + "(" + names(key) + ")");
      for (TVELNamedObject* item : entity->TableConstraints) {
        auto* constraint = static_cast<TVELConstraint*>(item);
        if (constraint->Kind == TVELConstraintKind::Unique) {
          std::vector<TVELAttribute*> columns;
          constraint->GetAttributeIDs().GetAttributes(columns);
          lines.push_back("unique " + entity->GetName() + " " + constraint->NameTemplate + "(" + names(columns) + ")");
        } else if (constraint->Kind == TVELConstraintKind::Check) {
          lines.push_back("check " + entity->GetName() + " " + constraint->NameTemplate + "(" + constraint->Value + ")");
        }
      }
      for (TVELIndex* index : entity->Indexes)
        lines.push_back("index " + entity->GetName() + " " + index->GetName() + "(" +
                        index->GetColumnsText("", "") + ")" + (index->IndexType.empty() ? "" : " " + index->IndexType));
      for (TVELTrigger* trigger : entity->Triggers) lines.push_back("trigger " + entity->GetName() + " " + trigger->GetName());
    } else if (auto* relationship = dynamic_cast<TVELRelationship*>(object)) {
      std::vector<TVELAttribute*> columns;
      relationship->GetFKAttributes(columns);
      lines.push_back("fk " + relationship->FKConstraint->NameTemplate + " " +
                      relationship->GetChildEntity()->GetName() + "(" + names(columns) + ")->" +
                      relationship->GetParentEntity()->GetName());
    } else if (auto* view = dynamic_cast<TVELView*>(object)) {
      lines.push_back("view " + QualifiedForTest(*view));
    } else if (auto* routine = dynamic_cast<TVELProcedure*>(object)) {
      lines.push_back("routine " + QualifiedForTest(*routine));
    } else if (auto* sequence = dynamic_cast<TVELSequence*>(object)) {
      lines.push_back("sequence " + QualifiedForTest(*sequence));
    } else if (auto* domain = dynamic_cast<TVELDomain*>(object)) {
      lines.push_back("domain " + QualifiedForTest(*domain));
    }
  }
  return lines;
}
