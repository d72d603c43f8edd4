/*
 * Builds a window filled by one messages panel, with no margins, so the panel follows each resize
 * of the window.
 */
#include "ui/main/frmMessagesList.h"

#include <QVBoxLayout>

#include "ui/controls/zMessagesPanel.h"

TFormNewMessagesList::TFormNewMessagesList(QWidget* parent) : QWidget(parent) {
  setObjectName("FormNewMessagesList");
  setWindowTitle("Messages list");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Panel = new TVELMessagesPanel(this);
  layout->addWidget(Panel);
}
