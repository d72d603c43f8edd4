#pragma once
// How SQL Server tables change: ALTER TABLE only appends columns and cannot
// add or drop an identity, so a table whose columns moved, whose schema
// changed or whose identity came or went is rebuilt. The rebuild copies the
// rows under IDENTITY_INSERT when a kept identity brings its values along,
// and never into a TIMESTAMP column, which the server fills itself.
#include "generation/zDBRestructure.h"

class TSQLServerRestructure : public TDBRestructure {
public:
  explicit TSQLServerRestructure(TDBConnection* connection) : TDBRestructure(connection) {}

  // The first of these that holds: the schema changed (when the target has
  // schemas); a column moved; an identity was dropped; an identity was
  // added; a new column stands before a kept one.
  bool MustRecreateTable(TVELEntity& newTable, TVELEntity& oldTable) override;
  // False when the identity column is new: the copy brings no values for it.
  bool UseInsertDataCommands(TVELEntity& newTable, TVELEntity& oldTable) override;
  // The target's statements only for a table with an identity; true otherwise.
  bool BeforeInsertData(TVELEntity& table) override;
  bool AfterInsertData(TVELEntity& table) override;
  // Every kept column but a TIMESTAMP one.
  bool CopiesColumn(const TVELAttribute& newColumn, const TVELAttribute& oldColumn) override;
  // The server numbers only whole numbers: an auto-numbered column with a
  // scale (DECIMAL(10,2)) is written without IDENTITY, and a Warning names it.
  bool CreateTable(TVELEntity& table) override;
  bool AddColumn(TVELAttribute& column) override;

private:
  void WarnUnnumbered(TVELAttribute& column);
};
