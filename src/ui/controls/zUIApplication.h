#pragma once
// What every window of the program leans on: the application object whose
// event dispatch is the last net for exceptions, the guard that every slot
// runs its work in, the one way dialogs run modally, and the main window and
// help hooks of the application context seen as widgets.
//
// Exceptions carry the user's message but never cross a frame of Qt's event
// loop: a slot, event handler or posted call runs its work in Guarded, which
// shows the message in the program's message box and carries on.
#include <QApplication>
#include <concepts>
#include <exception>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

class QDialog;
class QWidget;

class TVELApplication : public QApplication {
public:
  TVELApplication(int& argc, char** argv);
  // Shows the message of an exception that escaped an event handler instead
  // of letting it unwind through Qt.
  bool notify(QObject* receiver, QEvent* event) override;
};

// F1 (the desktop's help key) pressed anywhere in a dialog clicks the
// dialog's Help button (the child named "bHelp") when it shows one; true
// when it did, and the key then goes no further. The application object
// runs it on every key, so every dialog answers the key alike.
bool OpenDialogHelpByKey(QObject* receiver, QEvent* event);

// Runs the work; an exception is shown through the program's message box.
// Returns false when the work raised.
bool Guarded(const std::function<void()>& work);

// The work as a slot: each call runs in Guarded. It takes the arguments of
// the signal the work accepts, so Qt passes it as many as the work wants.
// Every connect of src/ui and src/app goes through it unless its slot is
// marked noexcept (tests/check_slots.py).
template <class Work>
class TGuardedSlot {
public:
  explicit TGuardedSlot(Work work) : work_(std::move(work)) {}
  template <class... Args>
    requires std::invocable<Work&, Args...>
  void operator()(Args&&... args) const {
    Guarded([&] { std::invoke(work_, std::forward<Args>(args)...); });
  }

private:
  mutable Work work_;
};

template <class Work>
TGuardedSlot<std::decay_t<Work>> GuardedSlot(Work&& work) {
  return TGuardedSlot<std::decay_t<Work>>(std::forward<Work>(work));
}
// Shows the text as an error, never raising itself (a failing box falls back
// to stderr).
void ShowExceptionMessage(std::string_view text);

// Runs the dialog modally and returns its result: the application context's
// RunModalHook when set (tests), else the dialog's own loop.
int RunModal(QDialog& dialog);

// The main window of the application context, none while there is none.
QWidget* MainWindowWidget();

// The help topic through the context's HelpHook, else its page of the
// program's help (THelpRouter): the index for a topic without a page.
void ShowHelpTopic(std::string_view topic);
