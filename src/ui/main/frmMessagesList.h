#pragma once
// The dockable window around the program's one messages panel.
#include <QWidget>

class TVELMessagesPanel;

class TFormNewMessagesList : public QWidget {
public:
  explicit TFormNewMessagesList(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {323, 539}; }

  TVELMessagesPanel* Panel = nullptr;
};
