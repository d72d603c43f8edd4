/*
 * Builds a small data model of customer, item and tag tables, applies one change to a second copy,
 * and has a target's engine write the alter script between the two. BuildSweepModel makes both
 * versions through the same Build, so they differ by the chosen entry of kChanges. RunSweepCell
 * hands the pair to the engine and gathers statements, warnings and errors in a cell, whose Text
 * gives them as one script. The changes find their tables, columns and constraints by the names
 * Build assigns, so the two have to be edited together.
 */
#include "zAlterSweep.h"

#include "dbaccess/zDBDrivers.h"
#include "generation/zDBRestructure.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zView.h"
#include "utils/zStringUtils.h"
#include "zModelTestSupport.h"
#include "zSampleModel.h"
#include "zSampleScripts.h"

namespace {

TVELAttribute* Column(TVELEntity* table, const std::string& name, const std::string& type,
                      const std::string& length = "") {
  // An empty length leaves the type's length untouched, as for INTEGER; a length is passed as
  // text, so "40" rather than 40.
  TVELAttribute* a = AddTypedAttribute(*table, name, type);
  if (!length.empty()) a->DataType->SetLength(length);
  return a;
}

TVELConstraint* TableConstraint(TVELEntity* table, TVELConstraintKind kind, const std::string& name) {
  // The name is set together with UseNameTemplate off; Key and the indexes below do the same for
  // their own fixed names.
  auto* c = table->AddConstraint(kind, TVELConstraintLevel::TableConstraint);
  c->Name = name;
  c->UseNameTemplate = false;
  return c;
}

TVELRelationship* Key(TVELDataDictionary& model, const std::string& name, TVELEntity* parent, TVELEntity* child,
                      const std::string& column) {
  auto* rel = AddTopObject<TVELRelationship>(model, name);
  rel->RelationshipType = TVELRelationshipType::NonIdentifying;
  rel->ParentObjectID = parent->ID;
  rel->ChildObjectID = child->ID;
  rel->FKConstraint->Name = name;
  rel->FKConstraint->UseNameTemplate = false;
  rel->UseNameTemplate = false;
  // The key always points at the parent's column called id. Both lookups are dereferenced at once,
  // so the parent needs that column and the child needs the given one before Key is called.
  rel->AddPair(parent->Attributes.FindByName("id")->ID, child->Attributes.FindByName(column)->ID);
  return rel;
}

TVELEntity* Table(TVELDataDictionary& m, const char* name) { return m.FindEntity(name); }
TVELAttribute* At(TVELDataDictionary& m, const char* table, const char* column) {
  return FindColumn(m, table, column);
}
// By the name the model holds: a target without names for the kind gives
// every constraint an empty one.
TVELConstraint* Named(TVELEntity* table, const char* name) {
  for (int i = 0; i < table->TableConstraints.Count(); ++i)
    if (table->TableConstraints.GetItem(i)->Name == name) return table->TableConstraints.GetItem(i);
  // The drop changes pass this result straight to DeleteObject, so a constraint renamed in Build
  // has to be renamed there as well.
  return nullptr;
}

std::string Q(const std::string& b, const std::string& e, const std::string& name) { return b + name + e; }

// Each piece is here for some change to work on. The quotes b and e go into the check texts,
// because those are raw SQL that has to suit the target.
void Build(TVELDataDictionary& model, const std::string& b, const std::string& e) {
  TVELEntity* customer = AddNamedEntity(model, "customer");
  Column(customer, "id", "INTEGER")->SetPrimaryKey(true);
  TVELAttribute* name = Column(customer, "name", "VARCHAR", "40");
  // Not null from the start, so that "drop not null" has something to remove; item.label starts
  // without it for the opposite change.
  name->SetNotNull(true);
  Column(customer, "note", "VARCHAR", "20")->Comment = "Free text";
  TableConstraint(customer, TVELConstraintKind::Unique, "UQ_customer_name")->AttributeIDs.AddAttribute(*name);

  TVELEntity* item = AddNamedEntity(model, "item");
  item->Comment = "Items on order";
  Column(item, "id", "INTEGER")->SetPrimaryKey(true);
  Column(item, "customer_id", "INTEGER");
  // A plain column in the base model; "add foreign key" later ties it to tag.id.
  Column(item, "tag_id", "INTEGER");
  Column(item, "qty", "INTEGER")->SetCheckConstraint(Q(b, e, "qty") + " >= 0");
  TVELAttribute* price = Column(item, "price", "NUMERIC", "10");
  price->DataType->SetPrecision(2);
  // The default starts as 0, so "change default" can make it 1 and "drop default" can empty it.
  price->SetDefaultValue("0");
  TVELAttribute* label = Column(item, "label", "VARCHAR", "20");
  TableConstraint(item, TVELConstraintKind::Check, "CK_item_price")->Value = Q(b, e, "price") + " >= 0";
  auto* index = item->AddChild<TVELIndex>(false);
  index->Name = "IX_item_label";
  index->UseNameTemplate = false;
  index->AddColumn(label, "");

  // No key of the base model refers to tag, so renaming or dropping the table involves no foreign
  // key.
  TVELEntity* tag = AddNamedEntity(model, "tag");
  Column(tag, "id", "INTEGER")->SetPrimaryKey(true);
  Column(tag, "name", "VARCHAR", "20");

  // The one relationship of the base model; "drop foreign key" relies on that.
  Key(model, "FK_item_customer", customer, item, "customer_id");
}

using S = const std::string&;

// Each entry is applied on its own to a freshly built model, never on top of another entry. Apply
// is a plain function pointer, so these lambdas cannot capture anything; whatever they need comes
// from the model and the two quote texts.
const std::vector<TSweepChange> kChanges = {
    {"add column", [](TVELDataDictionary& m, S, S) { Column(Table(m, "item"), "extra", "VARCHAR", "10"); }},
    {"drop column",
     [](TVELDataDictionary& m, S, S) { Table(m, "customer")->Attributes.DeleteObject(At(m, "customer", "note")); }},
    {"rename column", [](TVELDataDictionary& m, S, S) { At(m, "item", "label")->Name = "caption"; }},
    {"change type", [](TVELDataDictionary& m, S, S) { At(m, "item", "label")->DataType->SetLength("40"); }},
    {"set default", [](TVELDataDictionary& m, S, S) { At(m, "item", "label")->SetDefaultValue("'x'"); }},
    {"change default", [](TVELDataDictionary& m, S, S) { At(m, "item", "price")->SetDefaultValue("1"); }},
    {"drop default", [](TVELDataDictionary& m, S, S) { At(m, "item", "price")->SetDefaultValue(""); }},
    {"set not null", [](TVELDataDictionary& m, S, S) { At(m, "item", "label")->SetNotNull(true); }},
    {"drop not null", [](TVELDataDictionary& m, S, S) { At(m, "customer", "name")->SetNotNull(false); }},
    {"add index",
     [](TVELDataDictionary& m, S, S) {
       auto* index = Table(m, "tag")->AddChild<TVELIndex>(false);
       index->Name = "IX_tag_name";
       index->UseNameTemplate = false;
       index->AddColumn(At(m, "tag", "name"), "");
     }},
    {"drop index",
     [](TVELDataDictionary& m, S, S) {
       TVELEntity* item = Table(m, "item");
       item->Indexes.DeleteObject(item->Indexes.FindByName("IX_item_label"));
     }},
    {"add foreign key",
     [](TVELDataDictionary& m, S, S) { Key(m, "FK_item_tag", Table(m, "tag"), Table(m, "item"), "tag_id"); }},
    {"drop foreign key",
     [](TVELDataDictionary& m, S, S) {
       TVELObjectRefs keys;
       m.GetRelationships(keys);
       // Index 0 is FK_item_customer, as Build adds a single relationship. With a second one in
       // the base model, this would have to pick the key by name.
       m.DeleteObject(keys.GetObject(0));
     }},
    {"change primary key", [](TVELDataDictionary& m, S, S) { At(m, "tag", "name")->SetPrimaryKey(true); }},
    {"add named check",
     [](TVELDataDictionary& m, S b, S e) {
       TableConstraint(Table(m, "customer"), TVELConstraintKind::Check, "CK_customer_name")->Value =
           Q(b, e, "name") + " <> ''";
     }},
    {"drop named check",
     [](TVELDataDictionary& m, S, S) {
       TVELEntity* item = Table(m, "item");
       item->TableConstraints.DeleteObject(Named(item, "CK_item_price"));
     }},
    {"drop column check", [](TVELDataDictionary& m, S, S) { At(m, "item", "qty")->SetCheckConstraint(""); }},
    {"add unique",
     [](TVELDataDictionary& m, S, S) {
       TableConstraint(Table(m, "tag"), TVELConstraintKind::Unique, "UQ_tag_name")
           ->AttributeIDs.AddAttribute(*At(m, "tag", "name"));
     }},
    {"drop unique",
     [](TVELDataDictionary& m, S, S) {
       TVELEntity* customer = Table(m, "customer");
       customer->TableConstraints.DeleteObject(Named(customer, "UQ_customer_name"));
     }},
    {"rename table", [](TVELDataDictionary& m, S, S) { Table(m, "tag")->Name = "tag_list"; }},
    {"drop table", [](TVELDataDictionary& m, S, S) { m.DeleteObject(Table(m, "tag")); }},
};

}  // namespace

const std::vector<TSweepChange>& SweepChanges() { return kChanges; }

namespace {

std::pair<std::string, std::string> Quotes(const std::string& target) {
  const TSampleDialect* dialect = SampleDialectOf(target);
  // MySQL reads a double-quoted word as a string.
  const std::string plain = target.rfind("mysql", 0) == 0 ? "`" : "\"";
  // A dialect found for the target supplies both quotes. Without one, the same character opens and
  // closes: a back quote for targets whose name starts with mysql, a double quote for the rest.
  return {dialect ? dialect->NameBegin : plain, dialect ? dialect->NameEnd : plain};
}

}  // namespace

std::string SweepQuoted(const std::string& target, const std::string& name) {
  const auto [b, e] = Quotes(target);
  return b + name + e;
}

void AddSweepView(TVELDataDictionary& model, const std::string& target, const std::string& name,
                  const std::string& table, const std::vector<std::string>& columns) {
  std::string list;
  // The separator is written before each column but the first, so id and name come out as "id",
  // "name" with double quotes. An empty column list would leave nothing between SELECT and FROM.
  for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + SweepQuoted(target, column);
  auto* view = AddTopObject<TVELView>(model, name);
  view->Code = "CREATE VIEW " + SweepQuoted(target, name) + " AS SELECT " + list + " FROM " + SweepQuoted(target, table);
  view->PosNR = model.Count();
  // BuildSweepModel has already selected its objects by the time it returns a model, so a view
  // added afterwards has to be selected here.
  view->Selected = true;
}

std::unique_ptr<TVELDataDictionary> BuildSweepModel(const std::string& target, const TSweepChange* change) {
  TShippedTargetsScope scope;
  auto model = std::make_unique<TVELDataDictionary>();
  model->SetTargetDBMS(target);
  const auto [b, e] = Quotes(target);
  Build(*model, b, e);
  if (change != nullptr) change->Apply(*model, b, e);
  // Selecting comes after the change, so that objects the change added are selected too.
  model->SelectAllObjects();
  return model;
}

namespace {

std::string Lf(std::string text) {
  // The search resumes at the replaced position, so it ends once no CR LF pair is left; a lone
  // carriage return stays.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.replace(at, 2, "\n");
  return text;
}

}  // namespace

std::string TSweepCell::Text() const {
  std::string text;
  for (const std::string& statement : Statements) text += Lf(statement) + "\n";
  // A CR LF inside a message becomes a space, because a second line would fall outside the comment
  // that the two dashes open.
  for (const std::string& line : LogLines) text += "-- " + ReplaceAllIgnoringCase(line, "\r\n", " ") + "\n";
  return text;
}

TSweepCell RunSweepCell(const std::string& target, const TSweepChange& change) {
  TShippedTargetsScope scope;
  auto before = BuildSweepModel(target, nullptr);
  auto now = BuildSweepModel(target, &change);
  auto connection = TargetEngine(target);
  TDBRestructure& engine = *connection->Restructure;
  engine.IncludeHeader = false;
  engine.IncludeComments = false;
  TSweepCell cell;
  // The handler writes into the local cell by reference, so it has to be set before the script is
  // generated. Other message kinds are dropped, and Refusals therefore equals the number of log
  // lines.
  engine.OnLog = [&](TVELLogger*, TVELMessageKind kind, TVELLogSubject*, const std::string& text) {
    if (kind != TVELMessageKind::Warning && kind != TVELMessageKind::Error) return;
    cell.LogLines.push_back(MessageKindName(kind) + ": " + text);
    ++cell.Refusals;
  };
  // The changed model goes first and the base model second; swapped, the script would undo the
  // change instead of making it.
  cell.Succeeded = engine.GenerateAlterScript(now.get(), before.get(), nullptr, true);
  for (const std::string& entry : engine.Script)
    if (!IsBlankText(entry)) cell.Statements.push_back(entry);
  return cell;
}
