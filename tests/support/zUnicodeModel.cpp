/*
 * Builds one small model with names in several scripts, moves it to another target on request, and
 * turns a model into sorted text lines. Tests can describe a built model and a read-in one and
 * compare the two lists, since the lines hold no ids and do not follow the order of the objects.
 * UnicodeModelOn starts from a new UnicodeModel on each call, so callers share no model and may
 * change theirs.
 */
#include "zUnicodeModel.h"

#include <algorithm>

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "targets/zDatabaseSettings.h"
#include "utils/zCaseFold.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"

using namespace unicode_model;

std::unique_ptr<TVELDataDictionary> UnicodeModel() {
  // Set up before SetTargetDBMS names a target. The scope ends with this function, so
  // UnicodeModelOn opens its own before it changes the target.
  TShippedTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS("postgresql9");
  auto* domain = AddTopObject<TVELDomain>(*model, kDomain, kSchema);
  domain->DataType->SetPropertyValue("DataType", "INTEGER");
  auto* letters = AddTopObject<TVELDomain>(*model, kEnum, kSchema);
  letters->DataType->SetPropertyValue("DataType", "ENUM");
  letters->DataType->SetItems(kItems);

  TVELEntity* table = AddTopObject<TVELEntity>(*model, kTable, kSchema);
  table->Comment = kComment;
  TVELAttribute* number = AddTypedAttribute(*table, kNumber, "INTEGER");
  number->SetPrimaryKey(true);
  // The domain is given by name, so it has to stand in the model before a column refers to it.
  AddTypedAttribute(*table, unicode_model::kSize, "INTEGER")->SetDomainByName(kDomain);
  TVELAttribute* name = AddTypedAttribute(*table, kName, "VARCHAR");
  name->DataType->SetLength("20");
  name->SetNotNull(true);
  name->Comment = kComment;
  AddTypedAttribute(*table, kEuro, "ENUM")->SetDomainByName(kEnum);
  model->SelectAllObjects();
  return model;
}

std::unique_ptr<TVELDataDictionary> UnicodeModelOn(const std::string& target) {
  auto model = UnicodeModel();
  if (target == "postgresql9") return model;
  TShippedTargetsScope scope;
  // The new target is set first; ChangeTargetDBMS then gets the id of the one the model came from.
  model->SetTargetDBMS(target);
  model->ChangeTargetDBMS("postgresql9");
  if (target == "mysql8") {
    auto* euro = static_cast<TVELAttribute*>(model->FindEntity(kTable)->Attributes.FindByName(kEuro));
    euro->SetDomainID(-1);
    euro->DataType->SetDataType("ENUM");
    euro->DataType->SetItems(kItems);
    // The items are the type's again: the check the switch kept them in goes.
    euro->SetCheckConstraint("");
  }
  model->SelectAllObjects();
  return model;
}

namespace {

// The labels of an enum, one "|" between each: the catalogue import of
// PostgreSQL lists them bare, the script import as the literals they were
// written as.
std::string EnumLabels(const std::string& items) {
  // Splits at every comma, so a label must not hold one. Both 'α','β' and α,β come out as α|β; the
  // quotes are one byte each, so a UTF-8 label between them stays whole.
  TStringList labels;
  SplitString(items, labels, ",");
  std::string out;
  for (std::string label : labels) {
    if (label.size() >= 2 && label.front() == '\'' && label.back() == '\'') label = label.substr(1, label.size() - 2);
    out += (out.empty() ? "" : "|") + label;
  }
  return out;
}

}  // namespace

TStringList DescribeUnicodeModel(const TVELDataDictionary& model, bool withComments) {
  TStringList schemas, domains, tables;
  const bool withDomains = model.DatabaseSettings->enabledomains;
  // Asking for comments has no effect on a target without them.
  withComments = withComments && model.DatabaseSettings->SupportsComments();
  const auto typeOf = [](const TVELDataType& type) {
    return type.DataType + (SameText(type.DataType, "ENUM") ? "(" + EnumLabels(type.Items) + ")" : "");
  };
  const auto comment = [&](const TVELDatabaseObject& object) {
    return withComments ? " comment=" + object.Comment : std::string();
  };
  for (const TVELNamedObject* object : model) {
    if (const auto* domain = dynamic_cast<const TVELDomain*>(object)) {
      if (!domain->Schema.empty()) schemas.push_back("schema " + domain->Schema);
      const bool isEnum = SameText(domain->DataType->DataType, "ENUM");
      if (withDomains)
        domains.push_back("domain " + domain->GetQualifiedName() + (isEnum ? " " + typeOf(*domain->DataType) : ""));
    } else if (const auto* table = dynamic_cast<const TVELEntity*>(object)) {
      if (!table->Schema.empty()) schemas.push_back("schema " + table->Schema);
      std::string text = "table " + table->GetQualifiedName() + comment(*table);
      for (const TVELAttribute* column : table->Attributes) {
        // Columns go into the table's own string, so the sort below moves a table together with
        // its columns and leaves their order alone.
        text += "\n  column " + column->GetName() + " ";
        text += withDomains && column->GetDomain() != nullptr ? "domain=" + column->GetDomainQualifiedName()
                                                               : typeOf(*column->DataType);
        text += std::string(column->IsNotNull() ? " not null" : " null") + comment(*column);
      }
      tables.push_back(text);
    }
  }
  // std::unique drops only equal neighbours, so the sort must come first. A schema named by three
  // objects ends up as one line.
  for (TStringList* list : {&schemas, &domains, &tables}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  schemas.insert(schemas.end(), domains.begin(), domains.end());
  schemas.insert(schemas.end(), tables.begin(), tables.end());
  return schemas;
}
