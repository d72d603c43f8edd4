#include "zSampleModel.h"

#include <memory>

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "zModelTestSupport.h"

namespace {

// "Größe" in the engine's Windows-1252.
const char* const kSizeColumn = "Größ" "e";

TVELAttribute* AddColumn(TVELEntity* table, const std::string& name, const std::string& type,
                         const std::string& length = "") {
  TVELAttribute* a = table->AddChild<TVELAttribute>(false);
  a->Name = name;
  a->DataType->SetPropertyValue("DataType", type);
  if (!length.empty()) a->DataType->SetLength(length);
  return a;
}

TVELConstraint* AddTableConstraint(TVELEntity* table, TVELConstraintKind kind, const std::string& name) {
  auto* c = table->AddConstraint(kind, TVELConstraintLevel::TableConstraint);
  c->Name = name;
  c->UseNameTemplate = false;
  return c;
}

TVELIndex* AddIndex(TVELEntity* table, const std::string& name, const std::string& type) {
  auto* index = table->AddChild<TVELIndex>(false);
  index->Name = name;
  index->UseNameTemplate = false;
  index->IndexType = type;
  return index;
}

TVELRelationship* AddRelationship(TVELDataDictionary& model, const std::string& name, TVELEntity* parent,
                                  TVELEntity* child, TVELReferentialAction onDelete) {
  auto* rel = AddTopObject<TVELRelationship>(model, name);
  rel->RelationshipType = TVELRelationshipType::NonIdentifying;
  rel->ParentObjectID = parent->ID;
  rel->ChildObjectID = child->ID;
  rel->DeleteRule = onDelete;
  rel->FKConstraint->Name = name;
  rel->FKConstraint->UseNameTemplate = false;
  return rel;
}

const char* const kIsoViewCode =
    "CREATE VIEW \"order_lines\" AS SELECT o.\"order_no\", o.\"region\", COUNT(l.\"line_no\") AS \"lines\"\r\n"
    "FROM \"order\" o LEFT JOIN \"Line Item\" l ON l.\"order_no\" = o.\"order_no\" AND l.\"region\" = o.\"region\"\r\n"
    "GROUP BY o.\"order_no\", o.\"region\"";

const char* const kIsoTriggerCode =
    "CREATE TRIGGER \"MixedCase_touch\" AFTER UPDATE OF \"title\" ON \"MixedCase\" FOR EACH ROW\r\n"
    "BEGIN\r\n  UPDATE \"MixedCase\" SET \"changed_at\" = CURRENT_TIMESTAMP WHERE \"id\" = NEW.\"id\";\r\nEND";

const TSampleDialect kIsoDialect{"\"", "\"", "CURRENT_TIMESTAMP", kIsoViewCode, kIsoTriggerCode};

// Db2 sets the new row's value in a BEFORE trigger of one statement, which
// needs no other statement terminator in the command line processor.
const TSampleDialect kDb2Dialect{
    "\"", "\"", "CURRENT_TIMESTAMP", kIsoViewCode,
    "CREATE TRIGGER \"MixedCase_touch\" NO CASCADE BEFORE UPDATE OF \"title\" ON \"MixedCase\"\r\n"
    "REFERENCING NEW AS N FOR EACH ROW\r\n"
    "SET N.\"changed_at\" = CURRENT_TIMESTAMP"};

// InterBase names a view's computed columns in a list of its own, and its
// triggers fire on every update of the table: the body asks for the changed
// column itself.
const TSampleDialect kInterBaseDialect{
    "\"", "\"", "CURRENT_TIMESTAMP",
    "CREATE VIEW \"order_lines\" (\"order_no\", \"region\", \"lines\") AS\r\n"
    "SELECT o.\"order_no\", o.\"region\", COUNT(l.\"line_no\")\r\n"
    "FROM \"order\" o LEFT JOIN \"Line Item\" l ON l.\"order_no\" = o.\"order_no\" AND l.\"region\" = o.\"region\"\r\n"
    "GROUP BY o.\"order_no\", o.\"region\"",
    "CREATE TRIGGER \"MixedCase_touch\" FOR \"MixedCase\" ACTIVE BEFORE UPDATE POSITION 0 AS\r\n"
    "BEGIN\r\n  IF (NEW.\"title\" <> OLD.\"title\") THEN NEW.\"changed_at\" = CURRENT_TIMESTAMP;\r\nEND"};

// Jet SQL has neither views nor triggers.
const TSampleDialect kAccessDialect{"[", "]", "Now()", "", "", "COUNTER"};

const TSampleDialect kDBISAMDialect{"\"", "\"", "CURRENT_TIMESTAMP", "", "", "AUTOINC"};

// Oracle's trigger is PL/SQL: it sets the new row's value before the update
// (an UPDATE of its own table would meet the mutating table), and its code
// ends with "END;", after which the definition adds the "/" line.
const TSampleDialect kOracleDialect{
    "\"", "\"", "SYSDATE", kIsoViewCode,
    "CREATE OR REPLACE TRIGGER \"MixedCase_touch\"\r\n"
    "BEFORE UPDATE OF \"title\" ON \"MixedCase\" FOR EACH ROW\r\n"
    "BEGIN\r\n  :NEW.\"changed_at\" := SYSDATE;\r\nEND;"};
// Local SQL has neither views nor triggers; a Paradox key is numbered by an
// AUTOINC field.
const TSampleDialect kParadoxDialect{"\"", "\"", "CURRENT_TIMESTAMP", "", "", "AUTOINC"};
// xBase names have no delimiters and a table holds fields only; its index
// tags are descending as a whole.
const TSampleDialect kXBaseDialect{"", "", "DATE()", "", "", "INTEGER", "TIMESTAMP", true, true};

// T-SQL: a view names its computed columns by alias; a trigger fires once
// per statement and finds the changed rows in "inserted". TIMESTAMP is a row
// version there, and the server refuses a delete action on a key of a table
// that refers to itself.
const char* const kSqlServerViewCode =
    "CREATE VIEW [order_lines] AS SELECT o.[order_no], o.[region], COUNT(l.[line_no]) AS [lines]\r\n"
    "FROM [order] o LEFT JOIN [Line Item] l ON l.[order_no] = o.[order_no] AND l.[region] = o.[region]\r\n"
    "GROUP BY o.[order_no], o.[region]";

std::string SqlServerTriggerCode(const std::string& now) {
  return "CREATE TRIGGER [MixedCase_touch] ON [MixedCase] AFTER UPDATE AS\r\n"
         "BEGIN\r\n"
         "  SET NOCOUNT ON;\r\n"
         "  IF UPDATE([title])\r\n"
         "    UPDATE m SET [changed_at] = " + now + " FROM [MixedCase] m JOIN inserted i ON i.[id] = m.[id];\r\n"
         "END";
}

const TSampleDialect kSqlServerDialect{"[", "]", "GETDATE()", kSqlServerViewCode, SqlServerTriggerCode("GETDATE()"),
                                       "INT", "DATETIME", false};
// From 2008 on the precise date and time has types and a clock of its own.
const TSampleDialect kSqlServer2016Dialect{"[", "]", "SYSDATETIME()", kSqlServerViewCode,
                                           SqlServerTriggerCode("SYSDATETIME()"), "INT", "DATETIME2", false};

std::string Quoted(const TSampleDialect& dialect, const std::string& name) {
  return dialect.NameBegin + name + dialect.NameEnd;
}

}  // namespace

const TSampleDialect* SampleDialectOf(const std::string& target) {
  if (target == "db2luw11") return &kDb2Dialect;
  if (target == "interbase2020") return &kInterBaseDialect;
  if (target.rfind("msaccess", 0) == 0) return &kAccessDialect;
  if (target == "dbisam4") return &kDBISAMDialect;
  if (target.rfind("oracle", 0) == 0) return &kOracleDialect;
  if (target == "paradox7") return &kParadoxDialect;
  if (target == "dbase4" || target == "clipper5" || target == "foxpro2") return &kXBaseDialect;
  if (target == "mssqlserver2016") return &kSqlServer2016Dialect;
  if (target.rfind("mssqlserver", 0) == 0) return &kSqlServerDialect;
  return nullptr;
}

void BuildSampleModel(TVELDataDictionary& model, const TSampleModelOptions& options) {
  const TSampleDialect& dialect = options.Dialect != nullptr ? *options.Dialect : kIsoDialect;
  // ---- "MixedCase": auto-numbered key, self-reference, defaults, comments.
  TVELEntity* mixed = AddTopObject<TVELEntity>(model, "MixedCase");
  mixed->Comment = "People, each with an optional mentor";
  TVELAttribute* mixedId = AddColumn(mixed, "id", dialect.AutoNumberType);
  mixedId->SetPrimaryKey(true);
  mixedId->DataType->AutoNumber = true;
  TVELAttribute* title = AddColumn(mixed, "title", "VARCHAR", "40");
  title->SetNotNull(true);
  title->SetDefaultValue("'it''s'");
  title->Comment = "Shown as typed";
  AddColumn(mixed, "changed_at", dialect.DateTimeType)->SetDefaultValue(dialect.Now);
  TVELAttribute* mentor = AddColumn(mixed, "mentor_id", "INTEGER");
  AddTableConstraint(mixed, TVELConstraintKind::Unique, "UQ_MixedCase_title")->AttributeIDs.AddAttribute(*title);
  AddTableConstraint(mixed, TVELConstraintKind::Check, "CK_MixedCase_title")->Value = Quoted(dialect, "title") + " <> ''";

  // ---- "order": composite key, a reserved word, a non-ASCII column.
  TVELEntity* order = AddTopObject<TVELEntity>(model, "order");
  order->Comment = "Orders by region";
  TVELAttribute* orderNo = AddColumn(order, "order_no", "INTEGER");
  orderNo->SetPrimaryKey(true);
  TVELAttribute* region = AddColumn(order, "region", "VARCHAR", "10");
  region->SetPrimaryKey(true);
  TVELAttribute* customer = AddColumn(order, "customer", "VARCHAR", "60");
  customer->SetNotNull(true);
  TVELAttribute* size = AddColumn(order, kSizeColumn, "NUMERIC", "10");
  size->DataType->SetPrecision(2);
  size->SetCheckConstraint(Quoted(dialect, kSizeColumn) + " >= 0");
  TVELAttribute* owner = AddColumn(order, "owner_id", "INTEGER");
  TVELConstraint* customerRegion = AddTableConstraint(order, TVELConstraintKind::Unique, "UQ_order_customer");
  customerRegion->AttributeIDs.AddAttribute(*customer);
  customerRegion->AttributeIDs.AddAttribute(*region);

  // ---- "Line Item": a key over its parent's composite key.
  TVELEntity* line = AddTopObject<TVELEntity>(model, "Line Item");
  TVELAttribute* lineOrder = AddColumn(line, "order_no", "INTEGER");
  lineOrder->SetPrimaryKey(true);
  TVELAttribute* lineRegion = AddColumn(line, "region", "VARCHAR", "10");
  lineRegion->SetPrimaryKey(true);
  TVELAttribute* lineNo = AddColumn(line, "line_no", "INTEGER");
  lineNo->SetPrimaryKey(true);
  TVELAttribute* quantity = AddColumn(line, "quantity", "INTEGER");
  quantity->SetNotNull(true);
  TVELAttribute* sku = AddColumn(line, "sku", "VARCHAR", "20");
  AddTableConstraint(line, TVELConstraintKind::Check, "CK_Line_Item_quantity")->Value = Quoted(dialect, "quantity") + " > 0";

  AddIndex(line, "UX_Line_Item_sku", "UNIQUE")->AddColumn(sku, "");
  TVELIndex* multi = AddIndex(line, "IX_Line_Item_region_qty", "");
  multi->AddColumn(lineRegion, "");
  multi->AddColumn(quantity, "");
  TVELIndex* descending = AddIndex(line, "IX_Line_Item_qty_desc", "");
  if (dialect.IndexOrderedAsAWhole) {
    descending->AddColumn(quantity, "");
    descending->IndexSortOption = "DESC";
  } else {
    descending->AddColumn(quantity, "")->SortOption = "DESC";
  }

  TVELRelationship* self = AddRelationship(model, "FK_MixedCase_mentor", mixed, mixed,
                                           dialect.SelfReferenceActs ? TVELReferentialAction::SetNull
                                                                     : TVELReferentialAction::None);
  self->AddPair(mixedId->ID, mentor->ID);
  TVELRelationship* owns = AddRelationship(model, "FK_order_owner", mixed, order, TVELReferentialAction::SetNull);
  owns->AddPair(mixedId->ID, owner->ID);
  TVELRelationship* lines = AddRelationship(model, "FK_Line_Item_order", order, line, TVELReferentialAction::Cascade);
  lines->AddPair(orderNo->ID, lineOrder->ID);
  lines->AddPair(region->ID, lineRegion->ID);

  if (options.WithCode && !dialect.ViewCode.empty()) {
    auto* view = AddTopObject<TVELView>(model, "order_lines");
    view->Comment = "Lines per order";
    view->Code = dialect.ViewCode;
  }

  if (!options.PostgreSQL) {
    if (options.WithCode && !dialect.TriggerCode.empty()) {
      auto* trigger = mixed->AddChild<TVELTrigger>(false);
      trigger->Name = "MixedCase_touch";
      trigger->Code = dialect.TriggerCode;
    }
    return;
  }

  // Seed 0 without a minimum: made without START WITH, so the server's own
  // start applies (START WITH 0 under its default minimum of 1 is refused).
  auto* sequence = AddTopObject<TVELSequence>(model, "ticket_seq");
  sequence->Seed = 0;
  sequence->Comment = "Ticket numbers";
  auto* domain = AddTopObject<TVELDomain>(model, "positive_int");
  domain->DataType->SetPropertyValue("DataType", "INTEGER");
  domain->SetCheckConstraint("VALUE > 0");

  TVELEntity* ticket = AddTopObject<TVELEntity>(model, "ticket");
  ticket->Schema = "sales";
  ticket->Comment = "Support tickets";
  TVELAttribute* ticketNo = AddColumn(ticket, "ticket_no", "INTEGER");
  ticketNo->SetPrimaryKey(true);
  ticketNo->SetDefaultValue("nextval('\"ticket_seq\"')");
  TVELAttribute* priority = AddColumn(ticket, "priority", "INTEGER");
  priority->SetDomainByName("positive_int");

  if (options.WithCode) {
    auto* function = AddTopObject<TVELProcedure>(model, "touch_changed");
    function->Comment = "Stamps a changed row";
    function->Code =
        "CREATE FUNCTION \"touch_changed\"() RETURNS trigger LANGUAGE plpgsql AS $$\r\n"
        "BEGIN\r\n  NEW.\"changed_at\" := CURRENT_TIMESTAMP;\r\n  RETURN NEW;\r\nEND;\r\n$$";
    auto* trigger = mixed->AddChild<TVELTrigger>(false);
    trigger->Name = "MixedCase_touch";
    trigger->Code =
        "CREATE TRIGGER \"MixedCase_touch\" BEFORE UPDATE ON \"MixedCase\" FOR EACH ROW\r\n"
        "EXECUTE FUNCTION \"touch_changed\"()";
  }
}

void BuildTemplateLookalikeSample(TVELDataDictionary& model, bool withDomain) {
  if (withDomain) {
    auto* domain = AddTopObject<TVELDomain>(model, "Positive Int");
    domain->DataType->SetPropertyValue("DataType", "INTEGER");
    domain->SetCheckConstraint("VALUE > 0");
  }
  TVELEntity* stock = AddTopObject<TVELEntity>(model, "Stock Item");
  stock->Comment = "Copy of %tablename% rows";
  TVELAttribute* id = AddColumn(stock, "id", "INTEGER");
  id->SetPrimaryKey(true);
  AddColumn(stock, "Note", "VARCHAR", "20")->SetDefaultValue("'#13#10'");
  TVELAttribute* a = AddColumn(stock, "a", "VARCHAR", "40");
  a->SetCheckConstraint("\"a\" LIKE '100%notnull%'");
  AddTableConstraint(stock, TVELConstraintKind::Check, "CK_Stock_Item_a")->Value = "\"a\" LIKE '100%notnull%'";
  TVELAttribute* price = AddColumn(stock, "Unit price", "NUMERIC", "10");
  price->DataType->SetPrecision(2);
  price->SetCheckConstraint("VALUE >= 0");
  if (withDomain) AddColumn(stock, "Quantity", "INTEGER")->SetDomainByName("Positive Int");
}
