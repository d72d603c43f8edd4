#pragma once
// The data-type list of one target: add, edit and delete types, choose the
// default one, and save the target's ".typ" file.
#include <string>

#include "ui/controls/frmSimple.h"
#include "ui/dialogs/zDataTypeEditing.h"

class QPushButton;
class TVELLabeledComboBox;
class TVELXMLGrid;

class TFormDataTypes : public TFormSimple {
public:
  // Reads the list; raises for an id the catalogue lacks or a file that
  // cannot be read.
  TFormDataTypes(QWidget* parent, const std::string& targetId);
  ~TFormDataTypes() override;

  TVELLabeledComboBox* cbDefault = nullptr;
  TVELXMLGrid* Grid = nullptr;
  QPushButton* bAdd = nullptr;
  QPushButton* bDelete = nullptr;
  QPushButton* bEdit = nullptr;

  const TDataTypeListEdit& List() const { return list_; }
  void AddClick();
  void EditClick();
  void DeleteClick();
  void done(int result) override;

protected:
  void InitControls() override;
  void FormShow() override;

private:
  void FillDefaultBox(const std::string& renamedFrom = {}, const std::string& renamedTo = {});
  TDataTypeListEdit list_;
};

// The information box alone when the active project is on the target (it keeps
// the list it loaded); otherwise the list window of the target.
void ShowDataTypes(const std::string& targetId);
