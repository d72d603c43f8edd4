// The File menu's versions item: the window on the open project, and only a
// confirmed switch hands a version number on.
#include <QAction>

#include "ui/dialogs/frmVersions.h"
#include "zMainWindowFixture.h"

namespace {

class VersionsItemTest : public MainWindowFixture {};

TEST_F(VersionsItemTest, OnlyAConfirmedSwitchHandsTheVersionOn) {
  window_->OpenProject({});
  ASSERT_NE(Active(), nullptr);
  Active()->ArchiveCurrentModel(0, "One", "");
  Active()->ArchiveCurrentModel(0, "Two", "");
  std::vector<std::string> switched;
  window_->SwitchToVersion = [&](const std::string& number) { switched.push_back(number); };
  QAction* item = window_->MenuItem("&File/&Versions...");
  ASSERT_NE(item, nullptr);
  window_->RefreshUserInterface();
  EXPECT_TRUE(item->isEnabled());
  Seen.clear();

  // 0 cancels the window, 1 saves without a switch, 2 switches to the second version.
  int way = 0;
  Extra = [&](QDialog& dialog) {
    auto* form = dynamic_cast<TFormVersions*>(&dialog);
    if (form == nullptr) return false;
    Seen.push_back(FromQString(form->windowTitle()));
    if (way == 0) {
      form->reject();
    } else if (way == 1) {
      QTest::mouseClick(form->bOK, Qt::LeftButton);
    } else {
      form->Grid->SelectObject(form->Editing().Copy(1));
      QTest::mouseClick(form->bSwitch, Qt::LeftButton);
    }
    if (form->isVisible()) form->reject();
    return true;
  };
  for (way = 0; way < 2; ++way) {
    item->trigger();
    EXPECT_TRUE(switched.empty()) << way;
  }
  BoxAnswer = "Yes";
  item->trigger();
  EXPECT_EQ(switched, std::vector<std::string>{"2"});
  EXPECT_EQ(Seen.front(), "Manage versions");
}

}  // namespace
