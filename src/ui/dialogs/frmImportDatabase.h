#pragma once
// The options of an import into a new model: the SQL script file or the
// connection parameters of a live database on the "General" tab, and the
// import options on the "Options" tab, for the target the caller sets.
#include <QLabel>
#include <QTabWidget>
#include <memory>
#include <string>

#include "ui/controls/frmSimple.h"

class TFrameLoadDatabase;
class TFrameLoadSQLFile;
class TTargetDatabases;
class TVELDatabaseSettings;
class TVELSettingsList;
class TVELSettingsListInspector;

class TFormImportDatabase : public TFormSimple {
public:
  static constexpr const char* kHelpTopic = "importdatabase";

  // The mode is fixed here: an SQL script file or a live database.
  TFormImportDatabase(QWidget* owner, bool sqlFileMode);
  ~TFormImportDatabase() override;

  // Set by the caller before the window shows.
  std::string DBID;
  // The caller's lists, filled on OK: the connection parameters (database
  // mode) and the import options.
  TVELSettingsList* Parameters = nullptr;
  TVELSettingsList* Options = nullptr;
  // The chosen script file after OK in SQL file mode.
  std::string SQLFile;
  // In database mode OK connects once first: a connection that fails is
  // reported and the window stays open with everything typed, the password
  // included, instead of failing the import after the window closed.
  bool ConnectOnOK = false;

  bool SQLFileMode() const { return sqlFileMode_; }
  TVELDatabaseSettings& Definition() const { return *definition_; }

  QWidget* pInfo = nullptr;
  QLabel* lInfo = nullptr;
  QLabel* Image1 = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* tsGeneral = nullptr;
  QWidget* tsOptions = nullptr;
  TFrameLoadSQLFile* FrameSQLFile = nullptr;
  TFrameLoadDatabase* FrameDatabase = nullptr;
  TVELSettingsListInspector* Inspector = nullptr;

  // OK validates and fills the lists (an error keeps the window open); in
  // database mode every close stores the parameters but the password.
  void done(int result) override;

protected:
  void FormShow() override;

private:
  void ApplyOK();
  void StoreParameters();
  void PlaceInfo();
  bool sqlFileMode_;
  std::unique_ptr<TVELDatabaseSettings> definition_;
};

// The window for the target in the mode; true on OK, with the lists filled
// and, in SQL file mode, sqlFile set. connectOnOK: see ConnectOnOK.
bool ShowImportDatabase(const std::string& targetId, bool sqlFileMode, TVELSettingsList& parameters,
                        TVELSettingsList& options, std::string& sqlFile, bool connectOnOK = false);
