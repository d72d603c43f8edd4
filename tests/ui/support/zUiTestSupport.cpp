#include "zUiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QDir>
#include <QtTest/QTest>

#include <filesystem>

#include "ui/controls/zWindowUtils.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "zQtTestApp.h"
#include "zTestPaths.h"

void EnsureWidgetApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_ui";
  static char* argv[] = {name, nullptr};
  // Never destroyed: Qt's own statics (the input devices QTest registers)
  // may be gone before a static application would be, and its children
  // would then reach freed memory at exit.
  static TVELApplication* application = new TVELApplication(argc, argv);
  (void)application;
  EnsureGuiApplication();
}

bool TRecordingUiPrompter::Confirm(std::string_view question) {
  Log.push_back("Confirm: " + std::string(question));
  return Answer == mrYes;
}
void TRecordingUiPrompter::ShowInfo(std::string_view text) { Log.push_back("Info: " + std::string(text)); }
void TRecordingUiPrompter::ShowError(std::string_view text) { Log.push_back("Error: " + std::string(text)); }
int TRecordingUiPrompter::ShowDialog(std::string_view ids, std::string_view, std::string_view message, uint8_t) {
  Log.push_back("Dialog " + std::string(ids) + ": " + std::string(message));
  return Answer;
}
void TRecordingUiPrompter::ShowProgress(std::string_view message) { Log.push_back("Progress: " + std::string(message)); }
void TRecordingUiPrompter::StepProgress(std::string_view message) { Log.push_back("Step: " + std::string(message)); }
void TRecordingUiPrompter::HideProgress() { Log.push_back("Hide progress"); }

void UiTest::SetUp() {
  EnsureWidgetApplication();
  dir_ = MakeTestTempDir();
  settingsEnv_ = std::make_unique<ScopedEnv>("VARLO_SETTINGS_FILE", SettingsFile());
  AppContext().SetApplicationValues();
  main_ = std::make_unique<QWidget>();
  main_->setObjectName(QStringLiteral("FormMain"));
  main_->setGeometry(100, 80, 600, 400);
  // The platform window exists from the start: making it later, when a
  // dialog needs it as transient parent, would move the frame it reports.
  main_->winId();
  AppContext().MainWindow = main_.get();
  prompterScope_ = std::make_unique<TVELPrompterScope>(prompter_);
}

void UiTest::TearDown() {
  // A button a test left pressed (a simulated press whose release went
  // nowhere) would turn the next test's keys and clicks into a drag: the
  // application lets go of it here.
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
    if ((QGuiApplication::mouseButtons() & button) && main_ != nullptr && main_->windowHandle() != nullptr)
      QTest::mouseRelease(main_->windowHandle(), button);
  prompterScope_.reset();
  AppContext().Clear();
  main_.reset();
  settingsEnv_.reset();
  std::filesystem::remove_all(dir_);
}

void UiTest::OnModal(std::function<void(QDialog&)> action) {
  AppContext().RunModalHook = [action](QObject* object) {
    auto* dialog = qobject_cast<QDialog*>(object);
    ShowActive(*dialog);
    action(*dialog);
    return dialog->result();
  };
}

void UiTest::ShowActive(QWidget& widget) {
  widget.show();
  widget.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
  EXPECT_TRUE(QTest::qWaitForWindowActive(&widget));
}

void UiTest::Screenshot(QWidget& widget, const std::string& suffix) {
  QDir().mkpath(QStringLiteral("screenshots"));
  QString name = QString::fromStdString(
      std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "." +
      CurrentTestName() + suffix + ".png");
  // A parameterised test's name holds "/", which would name a folder.
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  widget.grab().save(QStringLiteral("screenshots/") + name);
}

TUrlRecorder::TUrlRecorder(const QStringList& schemes) : schemes_(schemes) {
  for (const QString& scheme : schemes_) QDesktopServices::setUrlHandler(scheme, this, "Open");
}

TUrlRecorder::~TUrlRecorder() {
  for (const QString& scheme : schemes_) QDesktopServices::unsetUrlHandler(scheme);
}

void TUrlRecorder::Open(const QUrl& url) { Opened.append(url); }

namespace {

// The tester reports through Qt's messages, on one category.
QStringList gModelFailures;
QtMessageHandler gPreviousHandler = nullptr;

void RecordModelFailure(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (context.category != nullptr && QLatin1String(context.category) == QLatin1String("qt.modeltest")) {
    gModelFailures.append(message);
    return;
  }
  if (gPreviousHandler != nullptr) gPreviousHandler(type, context, message);
}

}  // namespace

TModelChecks::TModelChecks(QAbstractItemModel* model) {
  gModelFailures.clear();
  previous_ = qInstallMessageHandler(RecordModelFailure);
  gPreviousHandler = previous_;
  tester_ = std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
}

TModelChecks::~TModelChecks() {
  tester_.reset();
  qInstallMessageHandler(previous_);
  gPreviousHandler = nullptr;
}

std::vector<std::string> TModelChecks::Failures() const {
  std::vector<std::string> failures;
  for (const QString& failure : gModelFailures) failures.push_back(failure.toStdString());
  return failures;
}

namespace {

int CaptionRoom(QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  if (qobject_cast<QCheckBox*>(button) != nullptr)
    return button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
  if (qobject_cast<QRadioButton*>(button) != nullptr)
    return button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
  // A push button's bevel takes a few pixels on each side.
  return button->width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2;
}

}  // namespace

void ExpectCaptionsFit(QWidget& window) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->isVisibleTo(&window) || label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull())
      continue;
    EXPECT_LE(CaptionTextWidth(label->font(), label->text()), label->contentsRect().width())
        << label->text().toStdString();
    if (QWidget* buddy = label->buddy(); buddy != nullptr && buddy->parentWidget() == label->parentWidget() &&
                                         buddy->y() < label->geometry().bottom() && buddy->x() > label->x())
      EXPECT_LE(label->geometry().right(), buddy->x()) << label->text().toStdString();
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(&window) || button->text().isEmpty()) continue;
    if (qobject_cast<QPushButton*>(button) == nullptr && qobject_cast<QCheckBox*>(button) == nullptr &&
        qobject_cast<QRadioButton*>(button) == nullptr)
      continue;
    EXPECT_LE(CaptionTextWidth(button->font(), button->text()), CaptionRoom(button)) << button->text().toStdString();
  }
  // Grid and list headers: each shown column is as wide as its caption.
  for (QHeaderView* header : window.findChildren<QHeaderView*>()) {
    if (!header->isVisibleTo(&window) || header->orientation() != Qt::Horizontal || header->model() == nullptr)
      continue;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The sorted column keeps room for its arrow beside the caption.
    const int arrowRoom = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    for (int section = 0; section < header->count(); ++section) {
      if (header->isSectionHidden(section)) continue;
      const QString caption = header->model()->headerData(section, Qt::Horizontal).toString();
      if (caption.isEmpty()) continue;
      const int arrow =
          header->isSortIndicatorShown() && header->sortIndicatorSection() == section ? arrowRoom : 0;
      EXPECT_LE(CaptionTextWidth(header->font(), caption) + 2 * margin + arrow, header->sectionSize(section))
          << caption.toStdString();
    }
  }
}

TLargerFontsScope::TLargerFontsScope(double factor) : saved_(QApplication::font()) {
  QFont larger = saved_;
  if (saved_.pointSizeF() > 0)
    larger.setPointSizeF(saved_.pointSizeF() * factor);
  else
    larger.setPixelSize(static_cast<int>(saved_.pixelSize() * factor + 0.5));
  QApplication::setFont(larger);
}

TLargerFontsScope::~TLargerFontsScope() { QApplication::setFont(saved_); }
