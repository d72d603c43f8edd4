#pragma once
// The panel through which a comparison of archived models asks for the two
// versions and the target the comparison reads them with: "Database type:",
// "From version:" and "To version:" lists, top to bottom. A change of either
// version applies the target rule (zComparisonDialogRules.h).
#include <QWidget>
#include <string>
#include <vector>

#include "utils/zStringUtils.h"

class TTargetDatabases;
class TVELLabeledComboBox;
class TVELOldVersions;

class TFrameCompareVersions : public QWidget {
public:
  explicit TFrameCompareVersions(QWidget* owner);

  // The catalogue the names are looked up in; the program's when none.
  TTargetDatabases* TargetDatabases = nullptr;
  // The archived versions the labels name; none lists no archived version.
  const TVELOldVersions* Versions = nullptr;
  // The target of "[  current version  ]" and of a label no version has.
  std::string CurrentTargetId;

  QWidget* pnlDatabaseType = nullptr;
  TVELLabeledComboBox* cbDatabaseType = nullptr;
  QWidget* pnlFromVersion = nullptr;
  TVELLabeledComboBox* cbFromVersion = nullptr;
  QWidget* pnlToVersion = nullptr;
  TVELLabeledComboBox* cbToVersion = nullptr;

  void SetDatabaseTypeVisible(bool visible);
  bool IsDatabaseTypeVisible() const;
  void SetDatabaseTypes(const TStringList& names);
  void SetDatabaseTypeEnabled(bool enabled);
  std::string GetDbId() const;
  void SetDbId(const std::string& id);

  void SetFromVersions(const TStringList& labels);
  void SetToVersions(const TStringList& labels);
  // Both lists: each version by its number (empty for the current model).
  struct TVersionChoice {
    std::string Number, Label;
  };
  void SetVersionChoices(const std::vector<TVersionChoice>& choices);
  std::string GetFromVersion() const;
  std::string GetToVersion() const;
  // No choice when the label is not listed.
  void SetFromVersion(const std::string& label);
  void SetToVersion(const std::string& label);
  // The archived version's number; empty for the current version and for
  // an unknown label.
  std::string GetFromVersionNumber() const;
  std::string GetToVersionNumber() const;
  std::string GetFromDbId() const;
  std::string GetToDbId() const;
  int GetRequiredHeight() const;

  void ApplyTargetRule();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  TTargetDatabases& Catalogue() const;
  std::string NumberOf(const TVELLabeledComboBox& list) const;
  std::string TargetOf(const TVELLabeledComboBox& list) const;
  void ArrangeRows();
};
