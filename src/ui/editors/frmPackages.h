#pragma once
// The attribute packages of one target at a time: added, edited and deleted
// on their files at once. The names at opening and as renamed are kept for
// the caller, which re-links the model's attributes to renamed packages.
#include <QComboBox>
#include <memory>
#include <string>

#include "ui/controls/frmSimple.h"
#include "utils/zStringUtils.h"

class TVELPackages;
class TVELXMLGrid;

class TFormPackages : public TFormSimple {
public:
  TFormPackages(QWidget* parent, const std::string& targetId);
  ~TFormPackages() override;

  TStringList NamesAtOpening;
  TStringList CurrentNames;
  std::unique_ptr<TVELPackages> Packages;
  std::string CurrentTargetID;
  std::string InitialTargetID;
  TVELXMLGrid* Grid = nullptr;
  QComboBox* cbTargetDBMS = nullptr;

  void GetOriginalPackageNames(TStringList& names) const { names = NamesAtOpening; }
  void GetCurrentPackageNames(TStringList& names) const { names = CurrentNames; }

  void TargetChanged();
  void EditClick();
  void AddClick();
  void DeleteClick();

private:
  void LoadTarget(const std::string& targetId);
  void ReloadGrid();
};
