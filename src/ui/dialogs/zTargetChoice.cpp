#include "ui/dialogs/zTargetChoice.h"

#include <QComboBox>

#include "targets/zTargetDatabases.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zQtText.h"

TTargetDatabases& TargetCatalogue(TTargetDatabases* own) {
  TTargetDatabases* catalogue = own != nullptr ? own : AppContext().TargetDatabases;
  if (catalogue == nullptr) throw EVELError("No target database catalogue is loaded.");
  return *catalogue;
}

std::string ChosenTargetId(const QComboBox& list, TTargetDatabases& catalogue) {
  if (list.currentIndex() < 0) return {};
  return catalogue.GetTargetByName(FromQString(list.currentText())).Id;
}

void ChooseTargetId(QComboBox& list, TTargetDatabases& catalogue, const std::string& id) {
  if (id.empty()) {
    list.setCurrentIndex(-1);
    return;
  }
  list.setCurrentIndex(list.findText(ToQString(catalogue.GetTargetById(id).Name)));
}
