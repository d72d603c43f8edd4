#include "ui/controls/zUIApplication.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include <cstdio>
#include <string>

#include "ui/controls/zHelpRouter.h"
#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zPrompts.h"
#include "utils/zQtText.h"

TVELApplication::TVELApplication(int& argc, char** argv) : QApplication(argc, argv) {}

namespace {

// Shows the exception being handled; called from a catch block only.
void ShowCaughtException() {
  try {
    throw;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e.what());
  } catch (...) {
    ShowExceptionMessage("An unknown error occurred.");
  }
}

}  // namespace

bool OpenDialogHelpByKey(QObject* receiver, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (!key->matches(QKeySequence::HelpContents)) return false;
  auto* widget = qobject_cast<QWidget*>(receiver);
  auto* dialog = widget != nullptr ? qobject_cast<QDialog*>(widget->window()) : nullptr;
  if (dialog == nullptr) return false;
  // The dialog's own Help button, whatever base the dialog has: the key
  // then opens exactly the page the button opens.
  auto* help = dialog->findChild<QPushButton*>(QStringLiteral("bHelp"));
  if (help == nullptr || !help->isVisibleTo(dialog) || !help->isEnabled()) return false;
  // Claimed before any shortcut sees it: the main window's help index must
  // not answer a key pressed in a dialog.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  help->click();
  return true;
}

bool TVELApplication::notify(QObject* receiver, QEvent* event) {
  try {
    if (OpenDialogHelpByKey(receiver, event)) return true;
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCaughtException();
  }
  return false;
}

void ShowExceptionMessage(std::string_view text) {
  try {
    ShowError(text);
  } catch (...) {
    const std::string utf8 = std::string(text);
    std::fprintf(stderr, "Error: %s\n", utf8.c_str());
  }
}

bool Guarded(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (...) {
    ShowCaughtException();
  }
  return false;
}

int RunModal(QDialog& dialog) {
  if (AppContext().RunModalHook) {
    dialog.setResult(0);
    return AppContext().RunModalHook(&dialog);
  }
  return dialog.exec();
}

QWidget* MainWindowWidget() { return qobject_cast<QWidget*>(AppContext().MainWindow); }

void ShowHelpTopic(std::string_view topic) {
  if (AppContext().HelpHook) {
    AppContext().HelpHook(topic);
    return;
  }
  THelpRouter::ShowTopic(topic);
}
