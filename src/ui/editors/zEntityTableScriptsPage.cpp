/*
 * Shows one of two code panels above a bottom tab strip, with strip and stack kept on the same
 * index.
 */
#include "ui/editors/zEntityTableScriptsPage.h"

#include <QVBoxLayout>

#include "ui/controls/zUIApplication.h"
#include "ui/editors/zCodePanel.h"

TEntityTableScriptsPage::TEntityTableScriptsPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Scripts = new QStackedWidget(this);
  Scripts->setObjectName(QStringLiteral("Scripts"));
  // Panels and tabs are added in the order of the Script enum, whose values ShowScript uses as the
  // index in both.
  Scripts->addWidget(BeginScript = new TCodePanel);
  Scripts->addWidget(EndScript = new TCodePanel);
  BeginScript->setObjectName(QStringLiteral("BeginScript"));
  EndScript->setObjectName(QStringLiteral("EndScript"));
  layout->addWidget(Scripts, 1);
  ScriptTabs = new QTabBar(this);
  ScriptTabs->setObjectName(QStringLiteral("ScriptTabs"));
  ScriptTabs->setShape(QTabBar::RoundedSouth);
  ScriptTabs->setDrawBase(false);
  ScriptTabs->addTab(QStringLiteral("Begin"));
  ScriptTabs->addTab(QStringLiteral("End"));
  layout->addWidget(ScriptTabs);
  connect(ScriptTabs, &QTabBar::currentChanged, this, GuardedSlot([this](int index) {
            if (index >= 0) Scripts->setCurrentIndex(index);
          }));
}

void TEntityTableScriptsPage::ShowScript(Script script) {
  // The strip signals only a change of index, so the stack is set directly as well.
  ScriptTabs->setCurrentIndex(script);
  Scripts->setCurrentIndex(script);
}
