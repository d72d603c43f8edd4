#pragma once
// Copies chosen attributes of one entity into the entities checked in a
// list, all in one undo action.
#include <QLabel>
#include <QListWidget>
#include <vector>

#include "ui/controls/frmSimple.h"
#include "ui/controls/zCheckableRows.h"
#include "ui/editors/zAttributeCommands.h"

class TVELDataDictionary;
class TVELEntity;

class TFormCopyAttributes : public TFormSimple {
public:
  TFormCopyAttributes(QWidget* parent, TVELEntity& source, TVELDataDictionary& model);

  TVELEntity* SourceEntity = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* lAttributes = nullptr;
  QLabel* lEntities = nullptr;
  QListWidget* lbAttributes = nullptr;
  TCheckListView* clbEntities = nullptr;

  void InitControls() override;
  // The copy of the selected attributes into the checked entities.
  void CopyAttributes();
  void Panel2Resize();
  // OK copies first and closes also when the copy showed an error.
  void done(int result) override;

protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TVELDataDictionary& model_;
  std::vector<TCopyTargetChoice> choices_;
};

// True when the dialog closed with OK.
bool CopyAttributesToEntity(TVELEntity& entity);
