// The main window's model search: the Search item lists every hit in the
// messages panel, Search and replace runs through the results window, and
// the data-type replacement works on the attributes and domains.
#include <QAction>
#include <QDockWidget>

#include "ui/dialogs/frmReplaceDataType.h"
#include "ui/dialogs/frmSearchAndReplace.h"
#include "ui/main/main.h"

void TFormMain::CreateSearchItems() {
  WireItem(MenuItem("&Edit/S&earch"), [this] {
    SearchCommand([this](TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object) {
      QDockWidget* messages = DockPanel(0);
      if (messages != nullptr && messages->isHidden()) messages->show();
      AddEngineMessage(sender, kind, text, object);
    });
  });
  WireItem(MenuItem("&Edit/Search and replace"), [] { SearchAndReplaceCommand(); });
  WireItem(MenuItem("&Tools/Search && replace data types..."), [] { ReplaceDataTypeCommand(); });
  WireItem(findChild<QAction*>("sbSearch"), [this] { MenuItem("&Edit/S&earch")->trigger(); });
}
