#pragma once
// The panel through which a dialog asks for a target database system and the
// connection parameters of one operation. Its parameter controls come from
// the chosen target's definition for the frame's purpose; the values live in
// settings lists that the owner passes in and keeps.
#include <QGroupBox>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/dialogs/zLoadDatabaseParameters.h"

class TTargetDatabases;
class TVELInfoLabel;
class TVELLabeledComboBox;

class TFrameLoadDatabase : public QWidget {
public:
  explicit TFrameLoadDatabase(QWidget* owner);
  ~TFrameLoadDatabase() override;

  TVELDatabaseSettings& Settings() const { return model_.Settings(); }
  const std::string& DbId() const { return model_.DbId(); }
  uint8_t Purpose() const { return model_.Purpose; }
  const TVELSettingsList& Groups() const { return model_.Groups(); }
  int CaptionWidth = 130;
  TTargetDatabases* TargetDatabases = nullptr;
  // The list about to be loaded; the owner may add or change its values.
  std::function<void(TVELSettingsList& list)> OnBeforeLoadParameters;
  // Called with the parameters (DBID among them) before a test connects; it
  // may raise to refuse the test with a message of its own.
  std::function<void(const TVELSettingsList& list)> OnBeforeTestConnection;

  void SetPurpose(uint8_t purpose);
  void SetInfoVisible(bool visible);
  void SetStoredConnectionVisible(bool visible);
  void SetDatabaseTypeVisible(bool visible);
  void SetTestConnectionVisible(bool visible);
  bool IsInfoVisible() const;
  bool IsStoredConnectionVisible() const;
  void SetDatabaseTypes(const TStringList& names);
  void SetDatabaseTypeEnabled(bool enabled);
  void SetDbId(const std::string& id);
  void LoadParameters(TVELSettingsList& list);
  void SaveParameters(TVELSettingsList& list, bool onlyVisible);
  void ValidateParameters();
  int GetRequiredHeight() const;
  // Connects with the parameters shown and says so; a failure raises.
  void TestConnection();
  // Connects and disconnects without a word on success; a failure raises
  // with the driver's message.
  void CheckConnection();
  void PickDatabaseName(QWidget* button);

  // The control of a key; none when the target has none. Valid until the
  // next change of target.
  QWidget* FindParameterControl(const std::string& key) const;

  TVELInfoLabel* lblInfo = nullptr;
  QWidget* pnlInfo = nullptr;
  QWidget* pnlStoredConnection = nullptr;
  TVELLabeledComboBox* cbStoredConnection = nullptr;
  QWidget* pnlDatabaseType = nullptr;
  TVELLabeledComboBox* cbDatabaseType = nullptr;
  QGroupBox* gbParameters = nullptr;
  QWidget* pnlTest = nullptr;
  QPushButton* bTestConnection = nullptr;

  void cbDatabaseTypeClick();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void RebuildParameterControls();
  void ClearParameterControls();
  void CreateParameterControls();
  void GroupChoiceChanged(const std::string& key, const std::string& kind);
  void ArrangeParameterControls();
  void ApplyFileFilter();
  void ArrangeRows();
  void SetRowVisible(QWidget* row, bool visible);
  // The model's texts into the widgets and back.
  void ShowModel();
  void ReadWidgets();

  TLoadDatabaseParameters model_;
  // One widget per control of the model, in the same order.
  std::vector<QWidget*> controls_;
  bool loading_ = false;
};
