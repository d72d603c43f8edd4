#pragma once
// The entity editor's table scripts page: the code written before and after
// the table's CREATE statement, one code panel each, chosen by a tab strip
// under them.
#include <QTabBar>
#include <QStackedWidget>
#include <QWidget>

class TCodePanel;

class TEntityTableScriptsPage : public QWidget {
public:
  enum Script { scBegin, scEnd };

  explicit TEntityTableScriptsPage(QWidget* parent = nullptr);

  QStackedWidget* Scripts = nullptr;
  QTabBar* ScriptTabs = nullptr;
  TCodePanel* BeginScript = nullptr;
  TCodePanel* EndScript = nullptr;

  // Shows the script's panel and selects its tab.
  void ShowScript(Script script);
};
