// The catalogue statements of the SQL Server driver, one text per kind and
// version family, joined from fixed fragments. The texts go to the server as
// they stand; only the schema name is put in, as the content of a literal.
#include "drivers/mssqlserver/zSQLServerDriver.h"

#include "utils/zFormat.h"
#include "utils/zStringUtils.h"

namespace {

// A statement as fragments: the head, the condition appended when a schema
// name is given ("%schemaname" standing for it), the one appended otherwise,
// and the tail.
struct TSQLServerStatement {
  const char* Head;
  const char* WithSchema;
  const char* WithoutSchema;
  const char* Tail;
};

// "Sys" names a text that several families reading schema sys share; which
// family takes which text is said where the kinds are chosen below.
const TSQLServerStatement kTableNamesAzure{
    "SELECT o.name as re_tablename, u.name AS re_schemaname FROM sys.objects o  INNER JOIN sys.schemas u "
    "ON u.schema_id = o.schema_id  WHERE o.type in ('U')",
    " AND u.name='%schemaname'",
    "",
    " ORDER BY o.name, u.name"};

const TSQLServerStatement kTableNamesSys{
    "SELECT o.name as re_tablename, u.name AS re_schemaname FROM sys.objects o  INNER JOIN sys.schemas u "
    "ON u.schema_id = o.schema_id  LEFT OUTER JOIN sys.extended_properties ep ON ep.major_id = "
    "o.object_id AND ep.class_desc = 'OBJECT_OR_COLUMN' AND ep.name = 'microsoft_database_tools_support' "
    "WHERE o.type in ('U') AND ep.major_id IS NULL",
    " AND u.name='%schemaname'",
    "",
    " ORDER BY o.name, u.name"};

const TSQLServerStatement kTableNamesLegacy{
    "SELECT u.name AS re_schemaname, o.name as re_tablename FROM sysobjects o  INNER JOIN sysusers u ON "
    "u.uid = o.uid  WHERE o.type in ('U') ",
    "",
    "",
    ""};

const TSQLServerStatement kTablesAzure{
    "SELECT o.name as re_tablename, u.name AS re_schemaname FROM sys.objects o  INNER JOIN sys.schemas u "
    "ON u.schema_id = o.schema_id  WHERE o.type in ('U')",
    " AND u.name='%schemaname'",
    "",
    " ORDER BY o.name, u.name"};

const TSQLServerStatement kTablesSys{
    "SELECT o.name as re_tablename, u.name AS re_schemaname, CAST(p.[value] AS varchar(8000)) AS "
    "re_comment  FROM sys.objects o  INNER JOIN sys.schemas u ON u.schema_id = o.schema_id  LEFT OUTER "
    "JOIN sys.extended_properties p ON p.major_id = o.object_id AND p.minor_id = 0 AND p.name = "
    "'MS_Description'  LEFT OUTER JOIN sys.extended_properties ep ON ep.major_id = o.object_id AND "
    "ep.class_desc = 'OBJECT_OR_COLUMN' AND ep.name = 'microsoft_database_tools_support' WHERE o.type in "
    "('U') AND ep.major_id IS NULL",
    " AND u.name='%schemaname'",
    "",
    " ORDER BY o.name, u.name"};

const TSQLServerStatement kTablesLegacy{
    "SELECT u.name AS re_schemaname, o.name as re_tablename, CAST(p.[value] AS varchar(8000)) AS "
    "re_comment FROM sysobjects o  INNER JOIN sysusers u ON u.uid = o.uid  LEFT OUTER JOIN sysproperties "
    "p ON p.id = o.id AND p.smallid = 0 AND p.name = 'MS_Description'  WHERE o.type in ('U') ",
    "",
    "",
    ""};

const TSQLServerStatement kViewsAzure{
    "SELECT o.name as re_viewname, s.name as re_schemaname,  re_body = CAST(m.definition AS TEXT) FROM "
    "sysobjects o INNER JOIN       sys.all_sql_modules m ON o.id = m.object_id INNER JOIN       "
    "sys.objects so ON so.object_id = o.id INNER JOIN       sys.schemas s ON s.schema_id = so.schema_id  "
    "WHERE o.xtype = 'V' and (o.name <> 'syssegments') and (o.name <> 'sysconstraints')",
    " AND s.name = '%schemaname'",
    "",
    ""};

const TSQLServerStatement kViewsSys{
    "SELECT o.name as re_viewname, s.name as re_schemaname,  re_body = CAST(m.text AS TEXT) FROM "
    "sysobjects o INNER JOIN       syscomments m ON o.id = m.id INNER JOIN       sys.objects so ON "
    "so.object_id = o.id INNER JOIN       sys.schemas s ON s.schema_id = so.schema_id  WHERE o.xtype = "
    "'V' and (o.name <> 'syssegments') and (o.name <> 'sysconstraints')",
    " AND s.name = '%schemaname'",
    "",
    ""};

const TSQLServerStatement kViewsLegacy{
    "SELECT o.name as re_viewname,  re_body = CAST(m.text AS TEXT) FROM sysobjects o INNER JOIN       "
    "syscomments m ON o.id = m.id  WHERE o.xtype = 'V' and (o.name <> 'syssegments') and (o.name <> "
    "'sysconstraints')",
    "",
    "",
    ""};

const TSQLServerStatement kProceduresAzure{
    "select sch.name as re_schemaname, so.name as re_procname, sc.definition as re_body from sysobjects "
    "so   left join sys.all_sql_modules sc on sc.object_id = so.id   left join sys.schemas sch on "
    "sch.schema_id = so.uid where xtype in ('P', 'FN', 'TF')",
    " and sch.name = '%schemaname'",
    "",
    ""};

const TSQLServerStatement kProceduresSys{
    "select sch.name as re_schemaname, so.name as re_procname, sc.text as re_body from sysobjects so   "
    "left join syscomments sc on sc.id = so.id   left join sys.schemas sch on sch.schema_id = so.uid "
    "where xtype in ('P', 'FN', 'TF')",
    " and sch.name = '%schemaname'",
    "",
    ""};

const TSQLServerStatement kProceduresLegacy{
    "select su.name as re_schemaname, so.name as re_procname, sc.text as re_body  from sysobjects so   "
    "left join syscomments sc on sc.id = so.id   left join sysusers su on su.uid = so.uid where xtype in "
    "('P', 'FN', 'TF')",
    "",
    "",
    ""};

const TSQLServerStatement kDomainsAzure{
    "SELECT t.xusertype, t.name as re_domainname, bt.name as re_datatype, t.length as re_length, t.prec "
    "as re_precision, t.scale as re_scale, ss.name as re_schemaname, t.allownulls as re_notrequired, "
    "d.name as re_defaultconname, dcm.definition as re_defaultvalue, r.name as re_checkconname, "
    "rcm.definition as re_checkconstraint, t.collation as re_collation FROM              systypes t  "
    "LEFT OUTER JOIN  systypes bt         ON t.xtype = bt.xusertype LEFT OUTER JOIN  sysobjects d        "
    "ON d.id = t.tdefault  LEFT OUTER JOIN  sys.all_sql_modules dcm ON dcm.object_id = t.tdefault  LEFT "
    "OUTER JOIN  sysobjects r        ON r.id = t.domain  LEFT OUTER JOIN  sys.all_sql_modules rcm ON "
    "rcm.object_id = t.domain  LEFT OUTER JOIN  sys.schemas ss        ON ss.schema_id = t.uid WHERE "
    "t.xusertype>256",
    "",
    "",
    ""};

const TSQLServerStatement kDomainsSys{
    "SELECT t.xusertype, t.name as re_domainname, bt.name as re_datatype, t.length as re_length, t.prec "
    "as re_precision, t.scale as re_scale, ss.name as re_schemaname, t.allownulls as re_notrequired, "
    "d.name as re_defaultconname, dcm.text as re_defaultvalue, r.name as re_checkconname, rcm.text as "
    "re_checkconstraint, t.collation as re_collation FROM              systypes t  LEFT OUTER JOIN  "
    "systypes bt         ON t.xtype = bt.xusertype LEFT OUTER JOIN  sysobjects d        ON d.id = "
    "t.tdefault  LEFT OUTER JOIN  syscomments dcm ON dcm.id = t.tdefault  LEFT OUTER JOIN  sysobjects r  "
    "      ON r.id = t.domain  LEFT OUTER JOIN  syscomments rcm ON rcm.id = t.domain  LEFT OUTER JOIN  "
    "sys.schemas ss        ON ss.schema_id = t.uid WHERE t.xusertype>256",
    "",
    "",
    ""};

const TSQLServerStatement kDomainsLegacy{
    "SELECT t.xusertype, t.name as re_domainname, bt.name as re_datatype, t.length as re_length, t.prec "
    "as re_precision, t.scale as re_scale, u.name as re_schemaname, t.allownulls as re_notrequired, "
    "d.name as re_defaultconname, dcm.text as re_defaultvalue, r.name as re_checkconname, rcm.text as "
    "re_checkconstraint, t.collation as re_collation FROM              systypes t  LEFT OUTER JOIN  "
    "systypes bt         ON t.xtype = bt.xusertype LEFT OUTER JOIN  sysobjects d        ON d.id = "
    "t.tdefault  LEFT OUTER JOIN  syscomments dcm ON dcm.id = t.tdefault  LEFT OUTER JOIN  sysobjects r  "
    "      ON r.id = t.domain  LEFT OUTER JOIN  syscomments rcm ON rcm.id = t.domain  LEFT OUTER JOIN  "
    "sysusers u        ON u.uid = t.uid WHERE t.xusertype>256",
    "",
    "",
    ""};

const TSQLServerStatement kRelationshipsSys{
    " select  schc.name as [re_childschema],  tbl.name as [re_child] ,  cfk.name as [re_childcolumn] ,  "
    "schp.name as [re_parentschema],  tblp.name as [re_parent],  crk.name as [re_parentcolumn],  "
    "cstr.update_referential_action_desc as [re_updaterule],  cstr.delete_referential_action_desc as "
    "[re_deleterule],  cstr.name as [re_conname]  from sys.tables as tbl  inner join sys.foreign_keys as "
    "cstr  on cstr.parent_object_id=tbl.object_id inner join sys.foreign_key_columns as fk on "
    "fk.constraint_object_id=cstr.object_id inner join sys.columns as cfk on fk.parent_column_id = "
    "cfk.column_id and fk.parent_object_id = cfk.object_id inner join sys.columns as crk on "
    "fk.referenced_column_id = crk.column_id and fk.referenced_object_id = crk.object_id inner join "
    "sys.schemas as schc on tbl.schema_id = schc.schema_id inner join sys.tables tblp on "
    "fk.referenced_object_id = tblp.object_id inner join sys.schemas schp on tblp.schema_id = "
    "schp.schema_id",
    " WHERE schc.name='%schemaname'",
    "",
    " order by [re_child] asc , fk.constraint_column_id asc"};

const TSQLServerStatement kRelationshipsLegacy{
    "SELECT  C.TABLE_SCHEMA as re_childschema, C.TABLE_NAME re_child, KCU.COLUMN_NAME re_childcolumn, "
    "C2.TABLE_SCHEMA re_parentschema, C2.TABLE_NAME re_parent, KCU2.COLUMN_NAME re_parentcolumn, "
    "RC.UPDATE_RULE as re_updaterule, RC.DELETE_RULE as re_deleterule, C.CONSTRAINT_NAME as re_conname "
    "FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS C INNER JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE KCU ON "
    "C.CONSTRAINT_SCHEMA = KCU.CONSTRAINT_SCHEMA AND C.CONSTRAINT_NAME = KCU.CONSTRAINT_NAME INNER JOIN "
    "INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS RC ON C.CONSTRAINT_SCHEMA = RC.CONSTRAINT_SCHEMA AND "
    "C.CONSTRAINT_NAME = RC.CONSTRAINT_NAME INNER JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS C2 ON "
    "RC.UNIQUE_CONSTRAINT_SCHEMA = C2.CONSTRAINT_SCHEMA AND RC.UNIQUE_CONSTRAINT_NAME = "
    "C2.CONSTRAINT_NAME INNER JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE KCU2 ON C2.CONSTRAINT_SCHEMA = "
    "KCU2.CONSTRAINT_SCHEMA AND C2.CONSTRAINT_NAME = KCU2.CONSTRAINT_NAME AND KCU.ORDINAL_POSITION = "
    "KCU2.ORDINAL_POSITION WHERE  C.CONSTRAINT_TYPE = 'FOREIGN KEY'",
    " AND C.CONSTRAINT_SCHEMA='%schemaname'",
    "",
    " ORDER BY C.TABLE_NAME, KCU.ORDINAL_POSITION"};

const TSQLServerStatement kColumnsAzure{
    "SELECT c.name AS re_columnname, c.colid, c.id, t.name AS re_datatype, c.length AS re_length,   "
    "c.prec AS re_precision, c.scale AS re_scale, d.name AS re_defaultconname,   c.iscomputed AS "
    "re_iscomputed, cm.definition AS re_defaultvalue, c.isnullable AS re_notrequired,   "
    "IDENT_SEED(QUOTENAME(s.name) + '.' + QUOTENAME(tb.name)) AS re_seed,   IDENT_INCR(QUOTENAME(s.name) "
    "+ '.' + QUOTENAME(tb.name)) AS re_increment, cols.is_identity AS re_autonumber,   re_columnoptions "
    "= CASE WHEN cols.is_rowguidcol = 1 THEN 'ROWGUIDCOL' ELSE '' END +   CASE WHEN cols.is_sparse = 1 "
    "THEN 'SPARSE' ELSE '' END,  re_collation = CASE WHEN t.is_user_defined <> 1 THEN c.collation ELSE "
    "NULL END,   s.name AS re_SchemaName, tb.name as re_tablename FROM             sys.syscolumns   AS c "
    "  LEFT OUTER JOIN sys.columns      AS cols ON cols.object_id = c.id and cols.column_id = c.colid  "
    "LEFT OUTER JOIN sys.types        AS t    ON c.xusertype = t.user_type_id  LEFT OUTER JOIN "
    "sys.objects      AS d    ON d.object_id = c.cdefault  LEFT OUTER JOIN sys.all_sql_modules  AS cm   "
    "ON c.cdefault = cm.object_id  LEFT OUTER JOIN sys.objects      AS tb   ON tb.object_id = c.id  LEFT "
    "OUTER JOIN sys.schemas      AS s    ON tb.schema_id = s.schema_id  WHERE tb.type in ('U')",
    " AND (s.name = '%schemaname') ",
    "",
    "ORDER BY s.name, tb.name, c.colid "};

const TSQLServerStatement kColumns2008{
    "SELECT c.name AS re_columnname, c.colid, c.id, t.name AS re_datatype, c.length AS re_length,   "
    "c.prec AS re_precision, c.scale AS re_scale, d.name AS re_defaultconname,   c.iscomputed AS "
    "re_iscomputed, cm.text AS re_defaultvalue, c.isnullable AS re_notrequired,   CAST(p.value AS "
    "varchar(8000)) AS re_comment, IDENT_SEED(QUOTENAME(s.name) + '.' + QUOTENAME(tb.name)) AS re_seed,  "
    " IDENT_INCR(QUOTENAME(s.name) + '.' + QUOTENAME(tb.name)) AS re_increment, cols.is_identity AS "
    "re_autonumber,   re_columnoptions = CASE WHEN cols.is_rowguidcol = 1 THEN 'ROWGUIDCOL' ELSE '' END "
    "+   CASE WHEN cols.is_sparse = 1 THEN 'SPARSE' ELSE '' END,  re_collation = CASE WHEN "
    "t.is_user_defined <> 1 THEN c.collation ELSE NULL END,   s.name AS re_SchemaName, tb.name as "
    "re_tablename FROM             sys.syscolumns   AS c   LEFT OUTER JOIN sys.columns      AS cols ON "
    "cols.object_id = c.id and cols.column_id = c.colid  LEFT OUTER JOIN sys.types        AS t    ON "
    "c.xusertype = t.user_type_id  LEFT OUTER JOIN sys.objects      AS d    ON d.object_id = c.cdefault  "
    "LEFT OUTER JOIN sys.syscomments  AS cm   ON c.cdefault = cm.id  LEFT OUTER JOIN sys.objects      AS "
    "tb   ON tb.object_id = c.id  LEFT OUTER JOIN sys.schemas      AS s    ON tb.schema_id = s.schema_id "
    " LEFT OUTER JOIN sys.extended_properties AS p ON p.major_id = c.id AND p.minor_id =c.colid AND "
    "p.class = 1 AND p.name = 'MS_Description' WHERE tb.type in ('U')",
    " AND (s.name = '%schemaname') ",
    "",
    "ORDER BY s.name, tb.name, c.colid "};

const TSQLServerStatement kColumns2005{
    "SELECT c.name AS re_columnname, c.colid, c.id, t.name AS re_datatype, c.length AS re_length,   "
    "c.prec AS re_precision, c.scale AS re_scale, d.name AS re_defaultconname,   c.iscomputed AS "
    "re_iscomputed, cm.text AS re_defaultvalue, c.isnullable AS re_notrequired,   CAST(p.value AS "
    "varchar(8000)) AS re_comment, IDENT_SEED(QUOTENAME(s.name) + '.' + QUOTENAME(tb.name)) AS re_seed,  "
    " IDENT_INCR(QUOTENAME(s.name) + '.' + QUOTENAME(tb.name)) AS re_increment, cols.is_identity AS "
    "re_autonumber,   re_collation = CASE WHEN t.is_user_defined <> 1 THEN c.collation ELSE NULL END,   "
    "s.name AS re_SchemaName, tb.name as re_tablename FROM             sys.syscolumns   AS c   LEFT "
    "OUTER JOIN sys.columns      AS cols ON cols.object_id = c.id and cols.column_id = c.colid  LEFT "
    "OUTER JOIN sys.types        AS t    ON c.xusertype = t.user_type_id  LEFT OUTER JOIN sys.objects    "
    "  AS d    ON d.object_id = c.cdefault  LEFT OUTER JOIN sys.syscomments  AS cm   ON c.cdefault = "
    "cm.id  LEFT OUTER JOIN sys.objects      AS tb   ON tb.object_id = c.id  LEFT OUTER JOIN sys.schemas "
    "     AS s    ON tb.schema_id = s.schema_id  LEFT OUTER JOIN sys.extended_properties AS p ON "
    "p.major_id = c.id AND p.minor_id =c.colid AND p.class = 1 AND p.name = 'MS_Description' WHERE "
    "tb.type in ('U')",
    " AND (s.name = '%schemaname') ",
    "",
    "ORDER BY s.name, tb.name, c.colid "};

const TSQLServerStatement kColumnsLegacy{
    "SELECT c.name as re_columnname, t.name AS re_datatype, c.length as re_length, c.prec as "
    "re_precision, c.scale as re_scale, d.name AS re_defaultconname, cm.text AS re_defaultvalue, "
    "c.isnullable AS re_notrequired, c.iscomputed AS re_iscomputed, ident_seed(tb.name) AS re_seed, "
    "ident_incr(tb.name) AS re_increment, CAST(p.[value] AS varchar(8000)) AS re_comment, c.collation as "
    "re_collation, COLUMNPROPERTY(c.id, c.name, 'IsIdentity') AS re_autonumber, tb.name as re_tablename, "
    "('dbo') AS re_schemaname FROM syscolumns c INNER JOIN systypes t ON c.xusertype = t.xusertype LEFT "
    "OUTER JOIN sysobjects d ON d.id = c.cdefault LEFT OUTER JOIN syscomments cm ON c.cdefault = cm.id "
    "INNER JOIN sysobjects tb ON tb.id = c.id LEFT OUTER JOIN sysproperties p ON p.id = c.id AND "
    "p.smallid = c.colid AND p.type = 4 AND p.name = 'MS_Description' WHERE tb.type in ('U') ORDER BY "
    "tb.name, c.colid",
    "",
    "",
    ""};

const TSQLServerStatement kPrimaryKeysSys{
    " SELECT COLS.CONSTRAINT_NAME AS re_conname, COLS.COLUMN_NAME AS re_columnname, "
    "COLS.ORDINAL_POSITION AS re_pos,         COLS.TABLE_SCHEMA AS re_schemaname, COLS.TABLE_NAME AS "
    "re_tablename  FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE AS COLS INNER JOIN       "
    "INFORMATION_SCHEMA.TABLE_CONSTRAINTS AS CONS ON COLS.TABLE_SCHEMA = CONS.TABLE_SCHEMA AND "
    "COLS.CONSTRAINT_NAME = CONS.CONSTRAINT_NAME  WHERE (CONS.CONSTRAINT_TYPE = 'PRIMARY KEY') ",
    " AND (COLS.TABLE_SCHEMA = '%schemaname') ",
    "",
    " ORDER BY COLS.TABLE_SCHEMA, COLS.TABLE_NAME, re_conname, re_pos "};

const TSQLServerStatement kPrimaryKeysLegacy{
    "SELECT COLS.CONSTRAINT_NAME AS re_conname,COLS.COLUMN_NAME AS re_columnname ,COLS.TABLE_NAME AS "
    "re_tablename ,COLS.ORDINAL_POSITION AS re_pos FROM INFORMATION_SCHEMA.KEY_COLUMN_USAGE AS COLS "
    "INNER JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS CONS ON COLS.CONSTRAINT_NAME = CONS.CONSTRAINT_NAME "
    " WHERE CONS.CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY COLS.TABLE_NAME, COLS.CONSTRAINT_NAME, "
    "COLS.ORDINAL_POSITION",
    "",
    "",
    ""};

const TSQLServerStatement kUniqueSys{
    " SELECT   s.name AS re_schemaname,   tb.name AS re_tablename,   si.name AS re_indexname,   "
    "si.filter_definition AS re_indexoptions,   cols.name as re_columnname,   sk.is_included_column as "
    "re_included_columnname,   CASE WHEN (si.type_desc = 'CLUSTERED') THEN 'CLUSTERED' ELSE "
    "'NONCLUSTERED' END AS re_clustering,   CASE WHEN (si.is_unique = 1) THEN 'UNIQUE' ELSE '' END AS "
    "re_indextype,   CASE WHEN (sk.is_descending_key = 0) THEN 'ASC' ELSE 'DESC' END AS re_sortoption  "
    "FROM sys.index_columns AS sk   LEFT OUTER JOIN sys.indexes AS si   ON si.index_id = sk.index_id AND "
    "si.object_id = sk.object_id   LEFT OUTER JOIN sys.columns AS cols ON cols.column_id = sk.column_id "
    "AND cols.object_id = sk.object_id   LEFT OUTER JOIN sys.objects AS tb   ON tb.object_id = "
    "si.object_id   LEFT OUTER JOIN sys.schemas AS s    ON tb.schema_id = s.schema_id ",
    " WHERE (s.name = '%schemaname') ",
    " WHERE s.name <> 'sys' ",
    "        AND si.is_primary_key = 0         AND si.is_unique_constraint = 1  ORDER BY re_schemaname, "
    "re_tablename, re_indexname, sk.key_ordinal "};

const TSQLServerStatement kUnique2005{
    " SELECT   s.name AS re_schemaname,   tb.name AS re_tablename,   si.name AS re_indexname,   "
    "cols.name as re_columnname,   sk.is_included_column as re_included_columnname,   CASE WHEN "
    "(si.type_desc = 'CLUSTERED') THEN 'CLUSTERED' ELSE 'NONCLUSTERED' END AS re_clustering,   CASE WHEN "
    "(si.is_unique = 1) THEN 'UNIQUE' ELSE '' END AS re_indextype,   CASE WHEN (sk.is_descending_key = "
    "0) THEN 'ASC' ELSE 'DESC' END AS re_sortoption  FROM sys.index_columns AS sk   LEFT OUTER JOIN "
    "sys.indexes AS si   ON si.index_id = sk.index_id AND si.object_id = sk.object_id   LEFT OUTER JOIN "
    "sys.columns AS cols ON cols.column_id = sk.column_id AND cols.object_id = sk.object_id   LEFT OUTER "
    "JOIN sys.objects AS tb   ON tb.object_id = si.object_id   LEFT OUTER JOIN sys.schemas AS s    ON "
    "tb.schema_id = s.schema_id ",
    " WHERE (s.name = '%schemaname') ",
    " WHERE s.name <> 'sys' ",
    "        AND si.is_primary_key = 0         AND si.is_unique_constraint = 1  ORDER BY re_schemaname, "
    "re_tablename, re_indexname, sk.key_ordinal "};

const TSQLServerStatement kChecksSys{
    "SELECT CC.CONSTRAINT_NAME AS re_conname,CC.CHECK_CLAUSE AS re_constraint  , TC.CONSTRAINT_SCHEMA AS "
    "re_schemaname , TC.TABLE_NAME AS re_tablename FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS TC, "
    "INFORMATION_SCHEMA.CHECK_CONSTRAINTS CC WHERE CC.CONSTRAINT_NAME=TC.CONSTRAINT_NAME ",
    " AND (TC.CONSTRAINT_SCHEMA = '%schemaname') ",
    "",
    " ORDER BY TC.CONSTRAINT_SCHEMA, TC.TABLE_NAME"};

const TSQLServerStatement kChecksLegacy{
    "SELECT CC.CONSTRAINT_NAME AS re_conname,CC.CHECK_CLAUSE AS re_constraint  , TC.TABLE_NAME AS "
    "re_tablename FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS TC, INFORMATION_SCHEMA.CHECK_CONSTRAINTS CC "
    "WHERE CC.CONSTRAINT_NAME=TC.CONSTRAINT_NAME  ORDER BY TC.TABLE_NAME",
    "",
    "",
    ""};

const TSQLServerStatement kTriggersAzure{
    " SELECT o.name AS re_triggername, CAST(m.definition AS TEXT) AS re_body, sys.schemas.name AS "
    "re_schemaname  ,OBJECT_NAME(parent_obj) as re_tablename FROM sys.sysobjects AS o INNER JOIN       "
    "sys.all_sql_modules AS m ON o.id = m.object_id INNER JOIN       sys.objects ON o.id = "
    "sys.objects.object_id INNER JOIN       sys.schemas ON sys.objects.schema_id = sys.schemas.schema_id "
    " WHERE o.type = 'TR'",
    " AND (sys.schemas.name = '%schemaname') ",
    "",
    " ORDER BY sys.schemas.name, OBJECT_NAME(parent_obj)"};

const TSQLServerStatement kTriggersSys{
    " SELECT o.name AS re_triggername, CAST(m.text AS TEXT) AS re_body, sys.schemas.name AS "
    "re_schemaname  ,OBJECT_NAME(parent_obj) as re_tablename FROM sys.sysobjects AS o INNER JOIN       "
    "sys.syscomments AS m ON o.id = m.id INNER JOIN       sys.objects ON o.id = sys.objects.object_id "
    "INNER JOIN       sys.schemas ON sys.objects.schema_id = sys.schemas.schema_id  WHERE o.type = 'TR'",
    " AND (sys.schemas.name = '%schemaname') ",
    "",
    " ORDER BY sys.schemas.name, OBJECT_NAME(parent_obj)"};

const TSQLServerStatement kTriggersLegacy{
    "SELECT o.name as re_triggername, CAST(m.text AS TEXT) as re_body ,OBJECT_NAME(parent_obj) as "
    "re_tablename FROM sysobjects o INNER JOIN syscomments m ON o.id = m.id  WHERE o.type = 'TR' ORDER "
    "BY o.name, colid",
    "",
    "",
    ""};

const TSQLServerStatement kIndexesSys{
    " SELECT   s.name AS re_schemaname,   tb.name AS re_tablename,   si.name AS re_indexname,   "
    "si.filter_definition AS re_indexoptions,   cols.name as re_columnname,   sk.is_included_column as "
    "re_included_columnname,   CASE WHEN (si.type_desc = 'CLUSTERED') THEN 'CLUSTERED' ELSE "
    "'NONCLUSTERED' END AS re_clustering,   CASE WHEN (si.is_unique = 1) THEN 'UNIQUE' ELSE '' END AS "
    "re_indextype,   CASE WHEN (sk.is_descending_key = 0) THEN 'ASC' ELSE 'DESC' END AS re_sortoption  "
    "FROM sys.index_columns AS sk   LEFT OUTER JOIN sys.indexes AS si   ON si.index_id = sk.index_id AND "
    "si.object_id = sk.object_id   LEFT OUTER JOIN sys.columns AS cols ON cols.column_id = sk.column_id "
    "AND cols.object_id = sk.object_id   LEFT OUTER JOIN sys.objects AS tb   ON tb.object_id = "
    "si.object_id   LEFT OUTER JOIN sys.schemas AS s    ON tb.schema_id = s.schema_id ",
    " WHERE (s.name = '%schemaname') ",
    " WHERE s.name <> 'sys' ",
    "        AND si.is_primary_key = 0         AND si.is_unique_constraint = 0  ORDER BY re_schemaname, "
    "re_tablename, re_indexname, sk.key_ordinal "};

const TSQLServerStatement kIndexes2005{
    " SELECT   s.name AS re_schemaname,   tb.name AS re_tablename,   si.name AS re_indexname,   "
    "cols.name as re_columnname,   sk.is_included_column as re_included_columnname,   CASE WHEN "
    "(si.type_desc = 'CLUSTERED') THEN 'CLUSTERED' ELSE 'NONCLUSTERED' END AS re_clustering,   CASE WHEN "
    "(si.is_unique = 1) THEN 'UNIQUE' ELSE '' END AS re_indextype,   CASE WHEN (sk.is_descending_key = "
    "0) THEN 'ASC' ELSE 'DESC' END AS re_sortoption  FROM sys.index_columns AS sk   LEFT OUTER JOIN "
    "sys.indexes AS si   ON si.index_id = sk.index_id AND si.object_id = sk.object_id   LEFT OUTER JOIN "
    "sys.columns AS cols ON cols.column_id = sk.column_id AND cols.object_id = sk.object_id   LEFT OUTER "
    "JOIN sys.objects AS tb   ON tb.object_id = si.object_id   LEFT OUTER JOIN sys.schemas AS s    ON "
    "tb.schema_id = s.schema_id ",
    " WHERE (s.name = '%schemaname') ",
    " WHERE s.name <> 'sys' ",
    "        AND si.is_primary_key = 0         AND si.is_unique_constraint = 0  ORDER BY re_schemaname, "
    "re_tablename, re_indexname, sk.key_ordinal "};

const TSQLServerStatement kIndexesLegacy{
    " SELECT   tb.name AS re_tablename,   si.name AS re_indexname,   cols.name AS re_columnname,   CASE "
    "WHEN (si.status & 16) <> 0 THEN 'CLUSTERED' ELSE 'NONCLUSTERED' END AS re_clustering,   CASE WHEN "
    "(si.status & 2) <> 0 THEN 'UNIQUE' ELSE '' END AS re_indextype,   indexkey_property(sk.id, "
    "sk.indid, sk.keyno, 'DESC') AS re_sortoption  FROM sysindexes AS si   LEFT OUTER JOIN sysindexkeys "
    "AS sk   ON si.id = sk.id AND si.indid = sk.indid   LEFT OUTER JOIN syscolumns   AS cols ON sk.id = "
    "cols.id AND sk.colid = cols.colid   LEFT OUTER JOIN sysobjects   AS tb   ON tb.id = si.id  WHERE "
    "tb.type in ('U') AND (cols.name IS NOT NULL) AND (si.indid < 255) AND ((si.status & 64) = 0) AND "
    "((si.status & 2048) = 0)  ORDER BY re_tablename, re_indexname, sk.keyno ",
    "",
    "",
    ""};

// Sequences exist from SQL Server 2012 on.
const char* const kSequencesSQL =
    "select sch.name as SEQUENCE_SCHEMA, t.name AS SEQUENCE_INTEGERTYPE, s.* from sys.sequences s left OUTER join "
    "sys.types t on (s.system_type_id = t.system_type_id and t.user_type_id=t.system_type_id) left join sys.schemas "
    "sch on sch.schema_id = s.schema_id ";

const TSQLServerStatement* FamilyStatement(TSQLServerFamily family, const TSQLServerStatement* azure,
                                           const TSQLServerStatement* v2012, const TSQLServerStatement* v2008,
                                           const TSQLServerStatement* v2005, const TSQLServerStatement* legacy) {
  switch (family) {
    case TSQLServerFamily::Azure: return azure;
    case TSQLServerFamily::V2012: return v2012;
    case TSQLServerFamily::V2008: return v2008;
    case TSQLServerFamily::V2005: return v2005;
    case TSQLServerFamily::Legacy:
    default: return legacy;
  }
}

// The schema name goes in as literal content: quotes doubled, so it can end
// no literal. A statement the import engine formats also has its percent
// signs doubled, to come out as one each.
std::string JoinStatement(const TSQLServerStatement* statement, const std::string& schema, bool formatted) {
  if (statement == nullptr) return {};
  std::string text = statement->Head;
  text += schema.empty() ? statement->WithoutSchema : statement->WithSchema;
  text += statement->Tail;
  std::string content = ReplaceAllIgnoringCase(schema, "'", "''");
  if (formatted) content = ReplaceAllIgnoringCase(content, "%", "%%");
  return SearchReplaceText(text, "%schemaname", content, false, true, false, true).Text;
}

}  // namespace

std::string TSQLServerConnection::GetRevEngSQL(TRevEngQueryKind kind) {
  const TSQLServerFamily f = Family();
  const TSQLServerStatement* statement = nullptr;
  switch (kind) {
    case rqTableNames:
      statement = FamilyStatement(f, &kTableNamesAzure, &kTableNamesSys, &kTableNamesSys, &kTableNamesSys,
                                  &kTableNamesLegacy);
      break;
    case rqTables:
      statement = FamilyStatement(f, &kTablesAzure, &kTablesSys, &kTablesSys, &kTablesSys, &kTablesLegacy);
      break;
    case rqViews:
      statement = FamilyStatement(f, &kViewsAzure, &kViewsSys, &kViewsSys, &kViewsSys, &kViewsLegacy);
      break;
    case rqProcedures:
      statement = FamilyStatement(f, &kProceduresAzure, &kProceduresSys, &kProceduresSys, &kProceduresSys,
                                  &kProceduresLegacy);
      break;
    case rqDomains:
      statement = FamilyStatement(f, &kDomainsAzure, &kDomainsSys, &kDomainsSys, &kDomainsSys, &kDomainsLegacy);
      break;
    case rqRelationships:
      statement = FamilyStatement(f, &kRelationshipsSys, &kRelationshipsSys, &kRelationshipsSys, &kRelationshipsSys,
                                  &kRelationshipsLegacy);
      break;
    default:
      return {};  // the parts of tables come through GetBulkRevEngSQL
  }
  // The engine formats these statements before they run.
  const bool formatted = kind == rqRelationships || kind == rqDomains || kind == rqProcedures;
  return JoinStatement(statement, Parameters.GetValue("SCHEMANAME"), formatted);
}

std::string TSQLServerConnection::GetBulkRevEngSQL(TRevEngQueryKind kind) const {
  const TSQLServerFamily f = Family();
  const TSQLServerStatement* statement = nullptr;
  switch (kind) {
    case rqColumns:
      statement = FamilyStatement(f, &kColumnsAzure, &kColumns2008, &kColumns2008, &kColumns2005, &kColumnsLegacy);
      break;
    case rqPrimaryKey:
      statement = FamilyStatement(f, &kPrimaryKeysSys, &kPrimaryKeysSys, &kPrimaryKeysSys, &kPrimaryKeysSys,
                                  &kPrimaryKeysLegacy);
      break;
    case rqUniqueConstraints:
      statement = FamilyStatement(f, &kUniqueSys, &kUniqueSys, &kUniqueSys, &kUnique2005, nullptr);
      break;
    case rqCheckConstraints:
      statement = FamilyStatement(f, &kChecksSys, &kChecksSys, &kChecksSys, &kChecksSys, &kChecksLegacy);
      break;
    case rqTriggers:
      statement = FamilyStatement(f, &kTriggersAzure, &kTriggersSys, &kTriggersSys, &kTriggersSys, &kTriggersLegacy);
      break;
    case rqIndexes:
      statement = FamilyStatement(f, &kIndexesSys, &kIndexesSys, &kIndexesSys, &kIndexes2005, &kIndexesLegacy);
      break;
    default:
      return {};
  }
  return JoinStatement(statement, Parameters.GetValue("SCHEMANAME"), false);
}

std::string TSQLServerConnection::GetSequencesSQL() const {
  const std::string schema = Parameters.GetValue("SCHEMANAME");
  if (schema.empty()) return kSequencesSQL;
  return std::string(kSequencesSQL) + "WHERE sch.name = " + QuoteSQLString(schema) + " ";
}

std::string SQLServerComputedColumnSQL(std::string_view tableName, int position) {
  return "select text from syscomments sc, syscolumns scol where scol.id = sc.id and scol.id =(select o.id from "
         "sysobjects o where o.name=" +
         QuoteSQLString(tableName) + ") and sc.number = " + std::to_string(position);
}

std::string SQLServerComputedColumnSQL(int64_t tableId, int64_t columnId) {
  return "select text from syscomments sc, syscolumns scol where scol.id = sc.id and scol.id = " +
         std::to_string(tableId) + " and sc.number = " + std::to_string(columnId);
}

std::string SQLServerPersistedColumnSQL(std::string_view tableName, int position) {
  return "select is_persisted from sys.computed_columns where object_id = (select o.id from sysobjects o where "
         "o.name=" +
         QuoteSQLString(tableName) + ") and column_id = " + std::to_string(position);
}

std::string SQLServerPersistedColumnSQL(int64_t tableId, int64_t columnId) {
  return "select is_persisted from sys.computed_columns where object_id = " + std::to_string(tableId) +
         " and column_id = " + std::to_string(columnId);
}

const char* const kSQLServerClusteringSQL =
    "select T.name as tablename, I.name as constraintname, I.type_desc as clustering from sys.tables T join "
    "sys.indexes I on I.object_id = T.object_id where I.is_primary_key = 1";
