#pragma once
// The application's one progress window: frameless, on top, centred on the
// main window, a message and a busy indicator it draws itself.
#include <QWidget>
#include <string_view>

class QLabel;
class QTimer;

class TFormProgress : public QWidget {
public:
  static constexpr int kClientWidth = 487;
  static constexpr int kClientHeight = 80;

  explicit TFormProgress(QWidget* parent);
  QLabel* Label1 = nullptr;
  QWidget* Indicator = nullptr;

  // Sets the message and paints it at once.
  void SetMessage(std::string_view text);
  // One step of the indicator.
  void Advance();
  int Frame() const { return frame_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  QTimer* timer_ = nullptr;
  int frame_ = 0;
};

// Creates the window on first use, sets the message, shows it when hidden
// and lets it paint before the caller's work goes on. Only painting and
// timers run then: a click or key queued at that moment waits until the
// caller's work lets the loop run again, so it cannot act on data the work
// is changing.
void ShowProgressForm(std::string_view message);
// A new message when one is given, the indicator's next frame and a repaint.
void StepProgressForm(std::string_view message);
// Hides the window, however many ShowProgressForm calls came before.
void HideProgressForm();
// The window when it exists (tests look at it).
TFormProgress* ProgressForm();
