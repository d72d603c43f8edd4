#pragma once
// The windows over target definitions and project options: a data root that
// holds a writable copy of the fixture targets "full", "poor" and
// "dbindependent", with its catalogue installed as the program's.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "targets/zTargetDatabases.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "utils/zAppContext.h"
#include "utils/zFileUtils.h"
#include "zTestPaths.h"
#include "zUiTestSupport.h"

class DefinitionDialogsTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    root_ = dir_ + "/data/";
    std::filesystem::create_directories(Definitions());
    for (const char* id : {"full", "poor", "dbindependent"})
      for (const char* ext : {".def", ".typ", ".dcr", ".fcr"}) {
        const std::filesystem::path source = FixturesDir() + "/definitions/" + id + ext;
        if (std::filesystem::exists(source)) std::filesystem::copy_file(source, Definitions() + id + ext);
      }
    AppContext().SetDataRootOverride(root_);
    catalogue_ = std::make_unique<TTargetDatabases>();
    AppContext().TargetDatabases = catalogue_.get();
  }
  void TearDown() override {
    AppContext().TargetDatabases = nullptr;
    AppContext().RunModalHook = nullptr;
    AppContext().SetDataRootOverride("");
    UiTest::TearDown();
  }

  std::string Definitions() const { return root_ + "definitions/"; }
  std::string FileText(const std::string& name) const {
    return std::filesystem::exists(Definitions() + name) ? ReadFileBytes(Definitions() + name) : std::string("<none>");
  }

  // Replaces the edit's text by typing.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  static void TypeMemo(QPlainTextEdit* memo, const QString& text) {
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Delete);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(memo, Qt::Key_Return);
      QTest::keyClicks(memo, lines[i]);
    }
  }


  std::string root_;
  std::unique_ptr<TTargetDatabases> catalogue_;
};
