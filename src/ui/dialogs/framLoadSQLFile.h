#pragma once
// The panel through which a dialog asks for a target database system and an
// SQL script file: a "Database type:" list over a "SQL file:" picker.
#include <QWidget>
#include <string>

#include "utils/zStringUtils.h"

class QLabel;
class TTargetDatabases;
class TVELLabeledComboBox;
class TVELLabeledFilePicker;

class TFrameLoadSQLFile : public QWidget {
public:
  static constexpr const char* kFileFilter = "SQL file (*.sql)|*.sql|Text file (*.txt)|*.txt|All files (*.*)|*.*";

  explicit TFrameLoadSQLFile(QWidget* owner);

  // The catalogue the names are looked up in; the program's when none.
  TTargetDatabases* TargetDatabases = nullptr;

  QWidget* pnlDatabaseType = nullptr;
  TVELLabeledComboBox* cbDatabaseType = nullptr;
  QWidget* pnlSQLFile = nullptr;
  TVELLabeledFilePicker* eSQLFile = nullptr;

  void SetDatabaseTypeVisible(bool visible);
  bool IsDatabaseTypeVisible() const;
  void SetDatabaseTypes(const TStringList& names);
  void SetDatabaseTypeEnabled(bool enabled);
  // The id of the chosen target; empty when none is chosen. A chosen name
  // the catalogue lacks raises.
  std::string GetDbId() const;
  // Chooses the target's name; an empty id clears the choice, an id the
  // catalogue lacks raises.
  void SetDbId(const std::string& id);
  std::string GetSQLFile() const;
  void SetSQLFile(const std::string& fileName);
  // The height the visible rows take.
  int GetRequiredHeight() const;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  TTargetDatabases& Catalogue() const;
  void ArrangeRows();
};
