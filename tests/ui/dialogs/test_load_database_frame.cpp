// The connection frame as a window: its generated controls, the rows it
// shows, and the connection test against a real SQLite file.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "targets/zDatabaseSettings.h"
#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/crovanectrlsLabels.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/controls/frmPickList.h"
#include "utils/zAppContext.h"
#include "zPgTestServer.h"
#include "zConnectionTargetsSupport.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The frame on a dialog-sized owner, with the shipped targets and `full`
// as the catalogue, set up the way owners do.
class LoadDatabaseFrameTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    root_ = dir_ + "/data/";
    CopyConnectionTargets(root_);
    AppContext().SetDataRootOverride(root_);
    catalogue_ = std::make_unique<TTargetDatabases>();
    owner_ = std::make_unique<QWidget>();
    owner_->resize(460, 560);
    frame_ = new TFrameLoadDatabase(owner_.get());
    frame_->CaptionWidth = 130;
    frame_->resize(437, 520);
    frame_->TargetDatabases = catalogue_.get();
    frame_->SetStoredConnectionVisible(false);
    TStringList names;
    catalogue_->GetTargetNames(names, false);
    frame_->SetDatabaseTypes(names);
  }
  void TearDown() override {
    owner_.reset();
    AppContext().SetDataRootOverride("");
    UiTest::TearDown();
  }
  // The captions of the shown parameter controls, top to bottom.
  std::vector<std::string> ShownCaptions() const {
    std::vector<std::pair<int, std::string>> rows;
    for (QWidget* child : frame_->gbParameters->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (auto* host = dynamic_cast<TVELLabelHost*>(child); host && !child->isHidden())
        rows.emplace_back(child->y(), host->BoundLabel()->text().toStdString());
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> captions;
    for (const auto& row : rows) captions.push_back(row.second);
    return captions;
  }
  template <class T>
  T* Control(const std::string& key) const {
    return dynamic_cast<T*>(frame_->FindParameterControl(key));
  }
  std::vector<std::string> Log() const { return prompter_.Log; }

  std::string root_;
  std::unique_ptr<TTargetDatabases> catalogue_;
  std::unique_ptr<QWidget> owner_;
  TFrameLoadDatabase* frame_ = nullptr;
};

TEST_F(LoadDatabaseFrameTest, AChoiceGroupRebuildsTheRowsItShows) {
  frame_->SetPurpose(0);
  frame_->SetDbId("full");
  ShowActive(*owner_);
  EXPECT_EQ(ShownCaptions(), (std::vector<std::string>{"Connection type:", "Host:", "Port:", "Database name:",
                                                       "User name:", "Password:", "Schema/owner:"}));
  EXPECT_EQ(frame_->gbParameters->height(), 196);
  EXPECT_EQ(Control<QLineEdit>("PASSWORD")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(frame_->cbDatabaseType->currentText(), QString::fromStdString(catalogue_->GetTargetName("full")));
  ExpectCaptionsFit(*owner_);
  Screenshot(*owner_, "full");

  auto* type = Control<QComboBox>("CONNECTIONTYPE");
  ASSERT_NE(type, nullptr);
  type->setCurrentText("Local file");
  EXPECT_EQ(ShownCaptions(), (std::vector<std::string>{"Connection type:", "Database file:", "Database name:",
                                                       "User name:", "Password:", "Schema/owner:"}));
  EXPECT_EQ(frame_->gbParameters->height(), 172);

  // Typed values survive the group change and are saved; the hidden members
  // only when all controls are asked for.
  Control<QLineEdit>("DATABASEFILE")->setText("/data/shop.db");
  TVELSettingsList visible, all;
  frame_->SaveParameters(visible, true);
  frame_->SaveParameters(all, false);
  EXPECT_EQ(visible.GetValue("CONNECTIONTYPE"), "Local file");
  EXPECT_EQ(visible.GetValue("DATABASEFILE"), "/data/shop.db");
  EXPECT_LT(visible.IndexOf("HOST"), 0);
  EXPECT_EQ(all.GetValue("HOST"), "localhost");

  // Loading a list that lacks keys: edits empty, port 0, the first kind.
  TVELSettingsList empty;
  frame_->LoadParameters(empty);
  EXPECT_EQ(type->currentText(), "Network");
  EXPECT_EQ(Control<QLineEdit>("HOST")->text(), "");
  EXPECT_EQ(Control<TVELLabeledIntegerEdit>("PORT")->Text(), "0");
  EXPECT_EQ(frame_->gbParameters->height(), 196);
}

TEST_F(LoadDatabaseFrameTest, OnlyAChangeOfTargetRebuilds) {
  // Later owners set the purpose first; each purpose gives its own list.
  struct Case {
    uint8_t purpose;
    std::string first, second;
    std::vector<std::string> captions;
    int height;
  };
  const Case cases[] = {
      {1, "sqlite3", "postgresql9", {"SQL create file:", "SQL drop file:"}, 76},
      {0, "postgresql9", "sqlite3", {"Database file:"}, 52},
      {0, "full", "dbindependent", {}, 28},
      {2, "postgresql9", "sqlite3", {"SQL modify file:"}, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    TFrameLoadDatabase frame(owner_.get());
    frame.TargetDatabases = catalogue_.get();
    frame.SetPurpose(c.purpose);
    frame.SetDbId(c.first);
    frame.SetDbId(c.second);
    frame.SetDbId(c.second);
    EXPECT_EQ(frame.gbParameters->height(), c.height);
    std::vector<std::string> captions;
    for (QWidget* child : frame.gbParameters->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (auto* host = dynamic_cast<TVELLabelHost*>(child)) captions.push_back(host->BoundLabel()->text().toStdString());
    EXPECT_EQ(captions, c.captions);
  }
  frame_->SetPurpose(1);
  frame_->SetDbId("postgresql9");
  ShowActive(*owner_);
  EXPECT_EQ(Control<TVELLabeledFilePicker>("SQLCREATEFILE")->Filter, frame_->Settings().fefilefilter);
  Screenshot(*owner_, "postgresql9");
}

TEST_F(LoadDatabaseFrameTest, TheInformationRowFollowsItsText) {
  frame_->SetDbId("sqlite3");
  EXPECT_GT(frame_->pnlInfo->height(), 0);
  EXPECT_EQ(frame_->lblInfo->Caption().toStdString(), frame_->Settings().reInfoText);
  const int withInfo = frame_->GetRequiredHeight();
  EXPECT_EQ(withInfo, frame_->pnlInfo->height() + 48 + 52);

  frame_->SetDbId("dbindependent");
  EXPECT_EQ(frame_->pnlInfo->height(), 0);
  EXPECT_EQ(frame_->GetRequiredHeight(), 48 + 28);
  frame_->SetInfoVisible(false);
  frame_->SetDatabaseTypeVisible(false);
  EXPECT_FALSE(frame_->IsInfoVisible());
  EXPECT_EQ(frame_->GetRequiredHeight(), 28);
}

TEST_F(LoadDatabaseFrameTest, ChoosingATypeByNameSetsTheTarget) {
  ShowActive(*owner_);
  const int index = frame_->cbDatabaseType->findText(QString::fromStdString(catalogue_->GetTargetName("sqlite3")));
  ASSERT_GE(index, 0);
  frame_->cbDatabaseType->setCurrentIndex(index);
  frame_->cbDatabaseTypeClick();
  EXPECT_EQ(frame_->DbId(), "sqlite3");
  EXPECT_EQ(ShownCaptions(), (std::vector<std::string>{"Database file:"}));
}

TEST_F(LoadDatabaseFrameTest, TestingTheConnectionReportsEachOutcome) {
  const std::string file = dir_ + "/shop.db";
  WriteBytes(file, "");
  struct Case {
    std::string id, databaseFile;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"sqlite3", file,
       {"Progress: Testing connection to " + file + ".", "Hide progress", "Info: Connected successfully."}},
      {"sqlite3", dir_ + "/missing.db",
       {"Progress: Testing connection to " + dir_ + "/missing.db.", "Hide progress",
        "Error: Database filename does not exist."}},
      // The driver is looked for before the empty fields are validated.
      {"full", "", {"Error: Invalid database driver. Database driver \"fulldriver\" not found."}},
      {"sqlite3", "", {"Error: Database file is required."}},
  };
  ShowActive(*owner_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id + " " + c.databaseFile);
    frame_->SetDbId(c.id);
    if (auto* edit = Control<QLineEdit>("DATABASEFILE"); edit && c.id == "sqlite3") edit->setText(QString::fromStdString(c.databaseFile));
    prompter_.Log.clear();
    QTest::mouseClick(frame_->bTestConnection, Qt::LeftButton);
    EXPECT_EQ(Log(), c.log);
  }
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(dir_ + "/missing.db"));
}

TEST_F(LoadDatabaseFrameTest, ServerConnectionTestsAndListsDatabases) {
  TPgTestServer server;
  if (!FindPgTestServer(server)) {
    const char* reason = "no PostgreSQL test server (./test.sh starts one through tests/with-db-servers.sh)";
    if (RunningInCI()) FAIL() << reason;
    GTEST_SKIP() << reason;
  }
  frame_->SetPurpose(0);
  frame_->SetDbId("postgresql9");
  ShowActive(*owner_);
  auto set = [this](const char* key, const std::string& text) {
    if (auto* number = Control<TVELLabeledIntegerEdit>(key))
      number->SetText(QString::fromStdString(text));
    else
      Control<QLineEdit>(key)->setText(QString::fromStdString(text));
  };
  set("HOST", server.Host);
  set("PORT", server.Port);
  set("DATABASENAME", server.Database);
  set("USERNAME", server.User);
  set("PASSWORD", server.Password);
  QTest::mouseClick(frame_->bTestConnection, Qt::LeftButton);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Progress: Testing connection to " + server.Database + " on " +
                                                 server.Host + ".",
                                             "Hide progress", "Info: Connected successfully."}));

  // "..." offers the server's databases; the pick fills the edit.
  auto* name = Control<TVELLabeledButtonEdit>("DATABASENAME");
  ASSERT_NE(name, nullptr);
  set("DATABASENAME", "");
  std::string title;
  bool listed = false;
  OnModal([&](QDialog& d) {
    auto& form = dynamic_cast<TFormPickList&>(d);
    title = form.windowTitle().toStdString();
    const auto found = form.ListBox->findItems(QString::fromStdString(server.Database), Qt::MatchExactly);
    listed = !found.isEmpty();
    if (listed) form.ListBox->setCurrentItem(found.front());
    form.TakeSelectedItem();
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  });
  prompter_.Log.clear();
  QTest::mouseClick(name->BoundButton(), Qt::LeftButton);
  EXPECT_EQ(title, "Select a database");
  EXPECT_TRUE(listed);
  EXPECT_EQ(name->text().toStdString(), server.Database);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Progress: Collecting database names. Please wait....", "Hide progress"}));

  // A refused login is reported without the password typed.
  const std::string wrong = "not-the-Pa55word-" + server.Password;
  set("PASSWORD", wrong);
  prompter_.Log.clear();
  QTest::mouseClick(frame_->bTestConnection, Qt::LeftButton);
  ASSERT_EQ(Log().size(), 3u);
  EXPECT_EQ(Log()[1], "Hide progress");
  EXPECT_EQ(Log()[2].rfind("Error: ", 0), 0u);
  EXPECT_EQ(Log()[2].find(wrong), std::string::npos) << Log()[2];
}

}  // namespace
