// The MS Access catalogue import: the provider's schema rowsets, walked as
// the Windows providers hand them out.
#include <algorithm>
#include <unordered_set>

#include "drivers/msaccess/zMSAccessDriver.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zView.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zFormat.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

// Turns a provider's column type code into a script type name. Several codes share a name (12,
// 130, 200 and 202 all give TEXT), so the code cannot be recovered from the result; ReadColumns
// keeps the code for its own COUNTER and DECIMAL decisions. The column flags play no part in the
// choice.
std::string AccessTypeName(int typeCode, int /*columnFlags*/, int maxLength) {
  std::string name;
  switch (typeCode) {
    case 2: name = "SMALLINT"; break;
    case 3: name = "INTEGER"; break;
    case 4: name = "REAL"; break;
    case 5: name = "FLOAT"; break;
    case 6: name = "MONEY"; break;
    case 7: name = "DATETIME"; break;
    case 11: name = "BOOLEAN"; break;
    case 12: name = "TEXT"; break;
    case 14: name = "DECIMAL"; break;
    case 17: name = "TINYINT"; break;
    case 20: name = "INTEGER"; break;
    case 72: name = "UNIQUEIDENTIFIER"; break;
    case 128: name = "BINARY"; break;
    case 129: name = "VARCHAR"; break;
    case 130: name = "TEXT"; break;
    case 131: name = "DECIMAL"; break;
    case 135: name = "DATETIME"; break;
    case 200: name = "TEXT"; break;
    case 201: name = "MEMO"; break;
    case 202: name = "TEXT"; break;
    case 203: name = "MEMO"; break;
    case 204: name = "BINARY"; break;
    case 205: name = "BINARY"; break;
    default: return "UNKNOWN [" + IntToStr(typeCode) + "]";
  }
  // A text type without a length stands for long text: code 202 with maxLength 50 stays TEXT, with
  // maxLength 0 it becomes MEMO. The test is on the name, so code 129 (VARCHAR) keeps its name
  // even at length 0.
  if (name == "TEXT" && maxLength == 0) name = "MEMO";
  return name;
}

TVELReferentialAction AccessReferentialAction(std::string_view ruleText) {
  return SameText(ruleText, "CASCADE") ? TVELReferentialAction::Cascade : TVELReferentialAction::None;
}

namespace {

// Looks a column up by name without regard to case and gives null when there is none. Callers have
// to test for null, because ReadColumns leaves some columns of the file out of the model.
TVELAttribute* AccessColumn(TVELEntity* entity, std::string_view name) {
  for (int i = 0; i < entity->Attributes.Count(); ++i)
    if (SameText(entity->GetAttribute(i)->GetName(), name)) return entity->GetAttribute(i);
  return nullptr;
}

// An entity of the model named exactly as the rowset names its table.
TVELEntity* ExactEntity(TVELDataDictionary* model, const std::string& name) {
  TVELEntity* entity = model->FindEntity(name);
  // The name is compared a second time, byte for byte, so an entity that FindEntity accepts under
  // a different spelling is not given the indexes or keys of this row's table.
  return entity != nullptr && entity->GetName() == name ? entity : nullptr;
}

int AsInt(const TAccessRow& row, std::string_view column) { return static_cast<int>(row.Integer(column)); }

}  // namespace

// Tables and columns are read first, because ReadIndexes and ReadPrimaryKeys only attach to
// entities and attributes that are already in the model. Each table has its own try, so a failing
// one is logged and the next is still read. A failure to open the Tables rowset itself goes up to
// the caller.
void TMSAccessConnection::RevEngTables(TVELDataDictionary* model) {
  std::unordered_set<std::string> selected;
  // Both sides of the selection test are folded, so a selected name matches its table whatever its
  // case. An empty selection imports no table.
  for (const std::string& name : SelectedObjects) selected.insert(FoldedText(name));
  {
    const TAccessRowset tables = Schema().OpenSchema(TAccessSchema::Tables, {});
    for (std::size_t i = 0; i < tables.Rows.size(); ++i) {
      const TAccessRow row(tables, i);
      const std::string name = row.Text("TABLE_NAME");
      if (row.Text("TABLE_TYPE") != "TABLE" || !selected.contains(FoldedText(name))) continue;
      // The entity is created before the try so that the handler can name it. When ReadColumns
      // fails part way, the entity stays in the model with the columns read so far.
      auto* entity = model->AddObject<TVELEntity>(true);
      try {
        entity->SetName(name);
        entity->Comment = row.Text("DESCRIPTION");
        Log(TVELMessageKind::Info, entity, Fmt("Adding table \"%s\".", entity->GetName()));
        DoObjectAdded(entity);
        ReadColumns(entity);
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving table \"%s\".", entity->GetName()), e);
      }
    }
  }
  ReadIndexes(model);
  ReadPrimaryKeys(model);
}

// Fills one entity in a fixed order: columns from the rowset, then sorting by position, then
// validation rules, which are matched to the finished columns by name. A bad column or rule is
// logged and skipped; a failure to open the table or its Columns rowset leaves the method and is
// logged by RevEngTables as a table error.
void TMSAccessConnection::ReadColumns(TVELEntity* entity) {
  const std::string table = entity->GetName();
  // Opening the table tells its auto-increment fields; a table that cannot
  // be opened ends as a table error.
  const std::vector<std::string> autoIncrement = Schema().AutoIncrementFields(table);
  {
    const TAccessRowset columns = Schema().OpenSchema(TAccessSchema::Columns, table);
    for (std::size_t i = 0; i < columns.Rows.size(); ++i) {
      const TAccessRow row(columns, i);
      // The table name already went into OpenSchema, but it is compared again, exactly, so a row
      // of another table cannot add a column here.
      if (row.Text("TABLE_NAME") != table) continue;
      // Attachment, multi-value and version-history fields are complex
      // columns: their values live in a hidden table of the file, and no
      // column type of a script makes them.
      if (int32_t code = 0; TryStrToInt(row.Text("DATA_TYPE"), code) && code == kAccessComplexTypeCode) {
        Log(TVELMessageKind::Warning, entity,
            Fmt("Column \"%s.%s\" is an attachment, multi-value or version-history field, which a script cannot "
                "make; it is not imported.",
                table, row.Text("COLUMN_NAME")));
        // The row is skipped before an attribute is created. ReadIndexes later finds no column of
        // this name and leaves out the index built on it.
        continue;
      }
      auto* attribute = entity->AddChild<TVELAttribute>(true);
      try {
        attribute->SetName(row.Text("COLUMN_NAME"));
        const int code = AsInt(row, "DATA_TYPE");
        std::string typeName =
            AccessTypeName(code, AsInt(row, "COLUMN_FLAGS"), AsInt(row, "CHARACTER_MAXIMUM_LENGTH"));
        // A null length is written as "0", so columns without a character length still get a
        // number in Length.
        const std::string length = row.IsNull("CHARACTER_MAXIMUM_LENGTH") ? "0" : row.Text("CHARACTER_MAXIMUM_LENGTH");
        const bool isAuto = std::any_of(autoIncrement.begin(), autoIncrement.end(),
                                        [&](const std::string& f) { return f == attribute->GetName(); });
        // Only code 3 can become COUNTER, and only when the field is among the table's
        // auto-increment fields; an auto-increment field of another type keeps its mapped name.
        // This has to happen before SetDataType takes the name.
        if (code == 3 && isAuto) typeName = "COUNTER";
        attribute->DataType->SetDataType(typeName);
        // DECIMAL(p, s): the precision is the type's length, the scale its
        // precision.
        const bool exact = code == 14 || code == 131;
        // A DECIMAL(10, 2) column gets Length "10" here and precision 2 on the next line. A
        // 50-character text column gets Length "50", and an exact type whose NUMERIC_PRECISION is
        // null falls back to the character length.
        attribute->DataType->Length = exact && !row.IsNull("NUMERIC_PRECISION") ? row.Text("NUMERIC_PRECISION") : length;
        attribute->DataType->SetPrecision(AsInt(row, "NUMERIC_SCALE"));
        Log(TVELMessageKind::Info, attribute, Fmt("Adding column \"%s.%s\".", table, attribute->GetName()));
        attribute->SetNotNull(!row.Boolean("IS_NULLABLE"));
        // The default is stored only when the row says there is one, so a column without a default
        // is not given whatever COLUMN_DEFAULT holds.
        if (row.Boolean("COLUMN_HASDEFAULT")) attribute->SetDefaultValue(row.Text("COLUMN_DEFAULT"));
        attribute->Comment = row.Text("DESCRIPTION");
        attribute->PosNR = AsInt(row, "ORDINAL_POSITION");
        // A calculated field works its values out of the row's other fields;
        // no statement of a script makes one, so the column comes in as the
        // type of its results and the line keeps its expression.
        if (row.Has("COLUMN_EXPRESSION") && !row.IsNull("COLUMN_EXPRESSION"))
          Log(TVELMessageKind::Warning, attribute,
              Fmt("Column \"%s.%s\" is a calculated field (%s), which a script cannot make; it comes in as a "
                  "plain %s column without its expression.",
                  table, attribute->GetName(), row.Text("COLUMN_EXPRESSION"), attribute->DataType->DataType));
      } catch (const std::exception& e) {
        LogImportError(Fmt("Error while retrieving column \"%s.%s\".", table, attribute->GetName()), e);
      }
    }
  }
  // The order of the rowset's rows is not relied on; ORDINAL_POSITION, stored in PosNR above,
  // decides the order of the columns.
  entity->Attributes.SortByPosNR();

  TAccessRowset checks;
  try {
    checks = Schema().OpenSchema(TAccessSchema::CheckConstraints, {});
  } catch (const std::exception&) {
    // The columns are complete and sorted by now, so returning here gives up the validation rules
    // and nothing else.
    return;  // a provider without the rowset has no rules to give
  }
  // The rowset covers the whole file, and a column rule is recognised by its name alone: the rule
  // of column Qty in table Orders is called "[Orders].[Qty].ValidationRule". The prefix
  // "[Orders]." drops other tables' rules before the loop over the columns starts.
  const std::string prefix = "[" + table + "].";
  for (std::size_t i = 0; i < checks.Rows.size(); ++i) {
    const TAccessRow row(checks, i);
    // Declared outside the try so that the handler can still name the rule that failed.
    std::string constraintName;
    try {
      constraintName = row.Text("CONSTRAINT_NAME");
      if (!StartsWithText(constraintName, prefix)) continue;
      for (int a = 0; a < entity->Attributes.Count(); ++a) {
        TVELAttribute* attribute = entity->GetAttribute(a);
        if (!SameText(constraintName, Fmt("[%s].[%s].ValidationRule", table, attribute->GetName()))) continue;
        attribute->CheckConstraint->Value = row.Text("CHECK_CLAUSE");
        attribute->CheckConstraint->SetNameTemplate(row.Text("CONSTRAINT_NAME"));
        // A rule name spells out one column, so the search ends at the first match. A rule that
        // matches no column passes without a message.
        break;
      }
    } catch (const std::exception& e) {
      LogImportError(Fmt("Error while retrieving check constraint \"%s\".", constraintName), e);
    }
  }
}

// The rowset has one row per index column, so a two-column index arrives as two rows with the same
// INDEX_NAME: the first creates the index, the second finds it again and adds its column. Columns
// therefore keep the order of the rows. Both rowsets are opened before any index is made, so if
// either fails no index is added.
void TMSAccessConnection::ReadIndexes(TVELDataDictionary* model) {
  try {
    const TAccessRowset indexes = Schema().OpenSchema(TAccessSchema::Indexes, {});
    const TAccessRowset keys = Schema().OpenSchema(TAccessSchema::ForeignKeys, {});
    std::unordered_set<std::string> foreignKeyNames;
    for (std::size_t i = 0; i < keys.Rows.size(); ++i) foreignKeyNames.insert(FoldedText(TAccessRow(keys, i).Text("FK_NAME")));
    for (std::size_t i = 0; i < indexes.Rows.size(); ++i) {
      const TAccessRow row(indexes, i);
      TVELEntity* entity = ExactEntity(model, row.Text("TABLE_NAME"));
      if (entity == nullptr) continue;
      // Stays null until the index has been found or fully set up; the handler uses this to choose
      // between a message with the index name and a general one.
      TVELIndex* index = nullptr;
      const std::string indexName = row.Text("INDEX_NAME");
      try {
        if (row.Boolean("PRIMARY_KEY")) continue;
        // Primary key rows are left to ReadPrimaryKeys, and an index named like a foreign key
        // belongs to a relationship, which RevEngRelationships imports. Adding either here would
        // put the same structure into the model twice.
        if (foreignKeyNames.contains(FoldedText(indexName))) continue;
        // The file's own index of a complex column (left out above) would be
        // an index of no column.
        TVELAttribute* column = AccessColumn(entity, row.Text("COLUMN_NAME"));
        if (column == nullptr) {
          Log(TVELMessageKind::Info, entity,
              Fmt("Index \"%s.%s\" is left out: its column \"%s\" is not imported.", entity->GetName(), indexName,
                  row.Text("COLUMN_NAME")));
          continue;
        }
        for (int k = 0; k < entity->Indexes.Count() && index == nullptr; ++k)
          if (SameText(entity->GetIndex(k)->GetName(), indexName)) index = entity->GetIndex(k);
        if (index == nullptr) {
          TVELIndex* created = entity->AddChild<TVELIndex>(true);
          created->SetNameTemplate(indexName);
          Log(TVELMessageKind::Info, created, Fmt("Adding index \"%s.%s\".", entity->GetName(), indexName));
          if (row.Has("UNIQUE")) {
            if (row.IsBoolean("UNIQUE")) {
              if (row.Boolean("UNIQUE")) created->IndexType = "UNIQUE";
            } else {
              int32_t value = 0;
              if (TryStrToInt(row.Text("UNIQUE"), value) && value >= 0) created->IndexType = "UNIQUE";
            }
          }
          index = created;
        }
        index->AddColumn(column, {});
      } catch (const std::exception& e) {
        if (index != nullptr)
          LogImportError(Fmt("Error while retrieving index \"%s.%s\".", entity->GetName(), indexName), e);
        else
          LogImportError("Error while retrieving index.", e);
      }
    }
  } catch (const std::exception&) {
    // The provider's index rowset as a whole is optional.
  }
}

// Works row by row like ReadIndexes, but takes just the primary key rows: a key of two columns
// arrives as two rows, each setting the same name again and adding its own column in row order.
// One try surrounds the whole loop, so a failing row ends the reading of keys for the remaining
// tables too.
void TMSAccessConnection::ReadPrimaryKeys(TVELDataDictionary* model) {
  TAccessRowset indexes;
  try {
    indexes = Schema().OpenSchema(TAccessSchema::Indexes, {});
  } catch (const std::exception&) {
    return;
  }
  try {
    for (std::size_t i = 0; i < indexes.Rows.size(); ++i) {
      const TAccessRow row(indexes, i);
      TVELEntity* entity = ExactEntity(model, row.Text("TABLE_NAME"));
      if (entity == nullptr || !row.Boolean("PRIMARY_KEY")) continue;
      const std::string keyName = row.Text("INDEX_NAME");
      entity->PKConstraint->SetNameTemplate(keyName);
      Log(TVELMessageKind::Info, entity->PKConstraint.get(),
          Fmt("Adding primary key constraint \"%s.%s\".", entity->GetName(), keyName));
      // Jet refuses Null in a key's columns whatever their Required
      // property says, and the rowset reports them nullable.
      if (TVELAttribute* column = AccessColumn(entity, row.Text("COLUMN_NAME"))) {
        entity->PKConstraint->GetAttributeIDs().AddAttribute(*column);
        column->SetNotNull(true);
      }
    }
  } catch (const std::exception&) {
    Log(TVELMessageKind::Error, nullptr, "Error while retrieving primary key constraints.");
  }
}

// Needs RevEngTables to have run, since both tables and both columns are looked up in the model; a
// row with any of the four missing is skipped, for example when only one of the tables was
// selected. There is no try here, so a failure goes up to the caller.
void TMSAccessConnection::RevEngRelationships(TVELDataDictionary* model) {
  const TAccessRowset keys = Schema().OpenSchema(TAccessSchema::ForeignKeys, {});
  for (std::size_t i = 0; i < keys.Rows.size(); ++i) {
    const TAccessRow row(keys, i);
    TVELEntity* child = model->FindEntity(row.Text("FK_TABLE_NAME"));
    TVELEntity* parent = model->FindEntity(row.Text("PK_TABLE_NAME"));
    if (child == nullptr || parent == nullptr) continue;
    TVELAttribute* childColumn = AccessColumn(child, row.Text("FK_COLUMN_NAME"));
    TVELAttribute* parentColumn = AccessColumn(parent, row.Text("PK_COLUMN_NAME"));
    if (childColumn == nullptr || parentColumn == nullptr) continue;
    const std::string name = row.Text("FK_NAME");
    // One row describes one column pair. For a two-column foreign key the first row creates the
    // relationship and takes its rules, and the second finds it by FK_NAME and only adds a pair.
    TVELRelationship* relationship = model->FindRelationship(name);
    if (relationship == nullptr) {
      relationship = AddImportedRelationship(model, *parent, *child, name);
      relationship->DeleteRule = AccessReferentialAction(row.Text("DELETE_RULE"));
      relationship->UpdateRule = AccessReferentialAction(row.Text("UPDATE_RULE"));
      DoObjectAdded(relationship);
    }
    relationship->AddPair(parentColumn->ID, childColumn->ID);
  }
}

void TMSAccessConnection::RevEngViews(TVELDataDictionary* model) {
  if (!ImportOptionOn("RevEngViews")) return;
  TAccessRowset views;
  try {
    views = Schema().OpenSchema(TAccessSchema::Views, {});
  } catch (const std::exception& e) {
    LogImportError("Error while retrieving views.", e);
    return;
  }
  for (std::size_t i = 0; i < views.Rows.size(); ++i) {
    const TAccessRow row(views, i);
    const std::string name = row.Text("TABLE_NAME");
    // Access keeps the record sources of forms and reports as hidden
    // queries named "~sq_..."; they are no part of the database's design.
    if (StartsWithText(name, "~")) {
      Log(TVELMessageKind::Info, nullptr,
          Fmt("Query \"%s\" is the record source of a form or report and is not imported.", name));
      continue;
    }
    // A rowset without a QUERY_TYPE column cannot tell the kinds apart, so its queries are all
    // taken as select queries.
    const std::string kind = row.Has("QUERY_TYPE") ? row.Text("QUERY_TYPE") : "SELECT";
    if (kind != "SELECT") {
      Log(TVELMessageKind::Warning, nullptr,
          Fmt("Query \"%s\" is a %s query and is not imported: only select queries become views.", name,
              LowerCase(kind)));
      continue;
    }
    try {
      // A query without a definition is turned into a logged error carrying the row's FAULT text.
      // The throw comes before AddObject, so no empty view is left in the model.
      if (row.IsNull("VIEW_DEFINITION")) throw EVELError(row.Text("FAULT"));
      auto* view = model->AddObject<TVELView>(true);
      view->SetName(name);
      // %viewname% stays in the stored code as a placeholder, so the code does not repeat the name
      // set above.
      view->Code = "CREATE VIEW %viewname% AS\r\n" + row.Text("VIEW_DEFINITION");
      Log(TVELMessageKind::Info, view, Fmt("Adding view \"%s\".", view->GetName()));
      DoObjectAdded(view);
    } catch (const std::exception& e) {
      LogImportError(Fmt("Error while retrieving view \"%s\".", name), e);
    }
  }
}
