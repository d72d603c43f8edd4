#pragma once
// The window that runs the check of one model container and shows its
// progress: the project, the object being checked and the running counts.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <functional>

#include "model/zNamedObject.h"
#include "ui/dialogs/zModelCheckTally.h"

class TVELDataDictionary;

class TFormModelCheck : public QDialog {
public:
  explicit TFormModelCheck(QWidget* owner);

  TVELMessageEvent OnMessage;
  std::function<void(QObject* sender)> OnErrors;
  bool PrefixWithTarget = false;

  // True when the check found no error. With waitForOK the window is shown
  // again modally at the end, for the final counts.
  bool Run(bool waitForOK, TVELDataDictionary* checked, TVELDataDictionary* mapping);

  QLabel* lblProject = nullptr;
  QLabel* lblObject = nullptr;
  // Hints, warnings, errors.
  std::array<QLabel*, 3> lblCounts{};
  QPushButton* bOK = nullptr;
  const TModelCheckTally& Tally() const { return tally_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  bool Check();
  void Progress(TVELNamedObject* object);
  void Message(TVELObject* sender, TVELMessageKind kind, const std::string& text, TVELNamedObject* object);
  void ShowCounts();

  QWidget* panel_ = nullptr;
  QWidget* projectRow_ = nullptr;
  QWidget* objectRow_ = nullptr;
  std::array<QWidget*, 3> counterRows_{};
  TModelCheckTally tally_;
  TVELDataDictionary* checked_ = nullptr;
  TVELDataDictionary* mapping_ = nullptr;
};
