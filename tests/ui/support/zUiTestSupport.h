#pragma once
// What every window test starts from: the program's application object on
// the offscreen platform, a private settings file, a main window to centre
// on, a recorder for the messages the windows show, and a modal-run hook
// that acts on a dialog and closes it instead of blocking in its loop.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDialog>
#include <QFont>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "utils/zPrompts.h"
#include "zTestHelpers.h"

// Makes the one TVELApplication of the test program (offscreen) before
// anything calls EnsureGuiApplication, which then leaves it. Every window
// test calls it first.
void EnsureWidgetApplication();

// Records what the engine and the windows would show; answers questions with
// Answer (the result of a box, mrYes or mrNo for Confirm).
class TRecordingUiPrompter : public IVELPrompter {
public:
  int Answer = mrNo;
  TStringList Log;
  bool Confirm(std::string_view question) override;
  void ShowInfo(std::string_view text) override;
  void ShowError(std::string_view text) override;
  int ShowDialog(std::string_view ids, std::string_view captions, std::string_view message, uint8_t kind) override;
  void ShowProgress(std::string_view message) override;
  void StepProgress(std::string_view message) override;
  void HideProgress() override;
};

class UiTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Runs every modal dialog through the action, which should close it; the
  // dialog is shown and active first.
  void OnModal(std::function<void(QDialog&)> action);
  // Shows the widget and waits until it is exposed and active, so focus and
  // keys reach it.
  static void ShowActive(QWidget& widget);
  // A PNG of the window under screenshots/ of the build folder, for a person
  // to look at.
  static void Screenshot(QWidget& widget, const std::string& suffix = {});
  std::string SettingsFile() const { return dir_ + "/settings.ini"; }

  std::string dir_;
  std::unique_ptr<ScopedEnv> settingsEnv_;
  std::unique_ptr<QWidget> main_;
  TRecordingUiPrompter prompter_;
  std::unique_ptr<TVELPrompterScope> prompterScope_;
};

// Takes the links the desktop would open for the schemes it is set up for,
// instead of the desktop's handlers, while it lives.
class TUrlRecorder : public QObject {
  Q_OBJECT
public:
  explicit TUrlRecorder(const QStringList& schemes);
  ~TUrlRecorder() override;
  QList<QUrl> Opened;

public Q_SLOTS:
  void Open(const QUrl& url);

private:
  QStringList schemes_;
};

class QAbstractItemModelTester;

// Runs Qt's checks of the item-model rules over a model while it lives: each
// signal the model sends is checked against what it answers. The rules it
// finds broken are kept, not printed, for the test to compare.
class TModelChecks {
public:
  explicit TModelChecks(QAbstractItemModel* model);
  ~TModelChecks();
  TModelChecks(const TModelChecks&) = delete;
  TModelChecks& operator=(const TModelChecks&) = delete;
  std::vector<std::string> Failures() const;

private:
  std::unique_ptr<QAbstractItemModelTester> tester_;
  QtMessageHandler previous_;
};

// Every shown caption below the window is whole: a label, check box, radio
// button or push button leaves room for its text, and a caption bound to a
// control ends before it. Layouts answer a changed text on the next turn of
// the event loop, so posted layout requests run first.
void ExpectCaptionsFit(QWidget& window);

// The program's fonts a quarter larger, as a desktop scaled to 125 % gives
// them, while the scope lives. Windows made in it lay themselves out for the
// larger text, and ExpectCaptionsFit measures them with it.
class TLargerFontsScope {
public:
  explicit TLargerFontsScope(double factor = 1.25);
  ~TLargerFontsScope();
  TLargerFontsScope(const TLargerFontsScope&) = delete;
  TLargerFontsScope& operator=(const TLargerFontsScope&) = delete;

private:
  QFont saved_;
};
