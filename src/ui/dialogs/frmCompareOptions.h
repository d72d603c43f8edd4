#pragma once
// What a comparison compares the model with and how: a live database, an
// SQL script or two archived versions, the objects that take part, the
// comparison options, the generation directive and the schema mapping. The
// window edits the two option lists of its mode in the active project.
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <memory>
#include <string>

#include "ui/controls/frmSimple.h"

class TFrameCompareVersions;
class TFrameLoadDatabase;
class TFrameLoadSQLFile;
class TVELDatabaseSettings;
class TVELInfoLabel;
class TVELLabeledComboBox;
class TVELProject;
class TVELSettingsList;
class TVELSettingsListInspector;

class TFormCompareOptions : public TFormSimple {
public:
  // The mode (zComparisonDialogRules.h) and the source kind never change.
  TFormCompareOptions(QWidget* owner, int mode, bool sqlSource);
  ~TFormCompareOptions() override;

  int Mode() const { return mode_; }
  bool SqlSource() const { return sqlSource_; }
  // The rules text while the window is open.
  std::string RulesText;
  // With a live database as the source, Compare connects once first: a
  // connection that fails is reported and the window stays open with
  // everything typed, instead of failing the run after the window closed.
  bool ConnectOnOK = false;

  TVELInfoLabel* lInfo = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* tsDatabase = nullptr;
  QWidget* tsObjectFiltering = nullptr;
  QWidget* tsOptions = nullptr;
  QWidget* tsConditionalGeneration = nullptr;
  QWidget* tsSchemaMapping = nullptr;
  TFrameLoadDatabase* FrameDatabase = nullptr;
  TFrameLoadSQLFile* FrameSQLFile = nullptr;
  TFrameCompareVersions* FrameVersions = nullptr;
  QGroupBox* gbAll = nullptr;
  QGroupBox* gbSelect = nullptr;
  QGroupBox* gbSchemas = nullptr;
  QRadioButton* rbAll = nullptr;
  QRadioButton* rbSelect = nullptr;
  QRadioButton* rbSchemas = nullptr;
  QPushButton* bSelectObjects = nullptr;
  QListWidget* lbSchemas = nullptr;
  QCheckBox* chIncludeWithoutSchema = nullptr;
  TVELSettingsListInspector* Inspector = nullptr;
  QPushButton* bComparisonRules = nullptr;
  TVELLabeledComboBox* cbGenerationDirective = nullptr;
  QTableWidget* sgSchemaMapping = nullptr;
  QPushButton* bAddSchemaMapping = nullptr;
  QPushButton* bDeleteSchemaMapping = nullptr;

  // The target whose definition decides the options shown.
  std::string ChosenTargetId() const;
  // Validates and writes the mode's lists; raises a message for the user.
  void ApplyOptions();
  void done(int result) override;

  void SelectObjects();
  void EditRules();
  void AddSchemaMapping();
  void DeleteSchemaMapping();

protected:
  void InitControls() override;

private:
  TVELSettingsList& Options() const;
  TVELSettingsList& Parameters() const;
  const TVELDatabaseSettings& ChosenDefinition();
  bool ModelHasSchemas() const;
  void FillOptions();
  void FillSource();
  void FillSchemas();
  void UpdateFilteringControls();
  void PlaceControls();

  TVELProject& project_;
  int mode_;
  bool sqlSource_;
  std::unique_ptr<TVELDatabaseSettings> definition_;
  std::string loadedId_;
};

// true when the user closed the window with Compare. connectOnOK: see
// ConnectOnOK.
bool ShowCompareOptions(int mode, bool sqlSource, bool connectOnOK = false);
