// The road a new user walks through the windows, from the first start to a
// database and back: menus and tool buttons found by their captions, clicks
// on the diagram, typed text and keys. The engine is read only to check what
// the windows did. Each step leaves a picture, build/screenshots/road-NN-*.png,
// so the walk can be looked at as a strip.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compare/zDifferences.h"
#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zProject.h"
#include "ui/controls/crovanectrlsPickers.h"
#include "ui/controls/frmDialog.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zGrid.h"
#include "ui/controls/zGridEditLink.h"
#include "ui/controls/zMessagesPanel.h"
#include "ui/dialogs/framDifferences.h"
#include "ui/dialogs/framLoadDatabase.h"
#include "ui/dialogs/frmCompareDifferences.h"
#include "ui/dialogs/frmCompareOptions.h"
#include "ui/dialogs/frmComparisonSummary.h"
#include "ui/dialogs/frmGenerate.h"
#include "ui/dialogs/frmAlterDatabase.h"
#include "ui/dialogs/frmGeneratedFiles.h"
#include "ui/dialogs/frmImportDatabase.h"
#include "ui/dialogs/frmMergeProjectsWizard.h"
#include "ui/dialogs/frmModelCheck.h"
#include "ui/dialogs/frmPrintPreview.h"
#include "ui/dialogs/frmSelectObjectsToAddToProject.h"
#include "ui/dialogs/frmSelectTarget.h"
#include "ui/editors/frmEntity.h"
#include "ui/editors/frmRelationship.h"
#include "ui/main/frmSplash.h"
#include "ui/main/main.h"
#include "utils/zAppContext.h"
#include "utils/zAppOptions.h"
#include "utils/zCaseFold.h"
#include "utils/zFileUtils.h"
#include "utils/zQtText.h"
#include "utils/zStringUtils.h"
#include "zPgTestServer.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"
#include "zUiTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct TRoadAttribute {
  const char* Name;
  const char* Type;
  bool Key;
};

struct TRoadEntity {
  const char* Name;
  QPoint Click;
  std::vector<TRoadAttribute> Attributes;
};

// Three tables: a customer owns purchases (identifying, so the purchase key holds
// the customer's), and a purchase names its product.
const TRoadEntity kRoadEntities[] = {
    {"customer", {60, 60}, {{"customer_id", "INTEGER", true}, {"name", "VARCHAR", false}, {"city", "TEXT", false}}},
    {"product", {480, 60}, {{"product_id", "INTEGER", true}, {"title", "VARCHAR", false}, {"price", "NUMERIC", false}}},
    {"purchase", {60, 360}, {{"order_no", "INTEGER", true}, {"placed", "DATE", false}, {"note", "TEXT", false}}},
};

void Pump() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// The output of a shell command, and whether it ended with 0.
struct TCommandRun {
  bool Ok = false;
  std::string Output;
};

TCommandRun RunCommand(const std::string& command) {
  TCommandRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, read);
  run.Ok = pclose(pipe) == 0;
  return run;
}

class RoadTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    home_ = std::make_unique<ScopedEnv>("HOME", dir_ + "/home");
    dataHome_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", dir_ + "/home/.local/share");
    fs::create_directories(fs::path(dir_) / "home" / "Documents");
    AppContext().SetDataRootOverride(SourceDir() + "/data/");
    ProgramOptions() = TVELProgramOptions{};
    ProgramOptions().LogFilesDirectory = fs::path(dir_) / "logs";
    fs::create_directories(ProgramOptions().LogFilesDirectory);
    OnModal([this](QDialog& dialog) { AnswerDialog(dialog); });
  }
  void TearDown() override {
    if (window_ && Active() != nullptr) Active()->Close();
    window_.reset();
    ProgramOptions() = TVELProgramOptions{};
    AppContext().Options = TVELApplicationOptions{};
    AppContext().SetDataRootOverride("");
    dataHome_.reset();
    home_.reset();
    UiTest::TearDown();
  }

  TVELProject* Active() const { return window_->Projects().ActiveProject; }

  // Every window the walk meets goes to the step's answer; a window the
  // step did not expect is a finding: named, and closed.
  void AnswerDialog(QDialog& dialog) {
    const std::string title = FromQString(dialog.windowTitle());
    Met.push_back(title);
    if (Answer && Answer(dialog)) return;
    std::string text;
    if (auto* box = dynamic_cast<TFormDialog*>(&dialog)) text = ": " + FromQString(box->Memo->toPlainText());
    Unexpected.push_back(title + text);
    dialog.reject();
  }

  // A picture of the main window (or a dialog) for the strip.
  static void Picture(QWidget& widget, const std::string& name) {
    fs::create_directories("screenshots");
    widget.grab().save(ToQString("screenshots/road-" + name + ".png"));
  }

  // A menu item by its captions, as the user opens the menus.
  void Menu(const std::string& path) {
    window_->RefreshUserInterface();
    QAction* item = window_->MenuItem(path);
    ASSERT_NE(item, nullptr) << path;
    ASSERT_TRUE(item->isEnabled()) << path;
    item->trigger();
    Pump();
  }
  // A tool bar button by its caption, clicked.
  void ToolButton(const std::string& caption) {
    window_->RefreshUserInterface();
    for (QToolBar* bar : window_->findChildren<QToolBar*>())
      for (QAction* action : bar->actions())
        if (FromQString(action->text()) == caption) {
          auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
          ASSERT_NE(button, nullptr) << caption;
          ASSERT_TRUE(button->isEnabled()) << caption;
          QTest::mouseClick(button, Qt::LeftButton);
          return;
        }
    FAIL() << "no tool button " << caption;
  }
  // By plain name: the entities carry their schema.
  TVELEntity* Named(const std::string& name) const {
    return dynamic_cast<TVELEntity*>(Active()->DataDictionary.FindByName(name));
  }
  QWidget* Viewport() const { return window_->CurrentDiagramView()->viewport(); }
  // Where a shape stands on the screen: the diagram shows 100 % from its
  // top left corner.
  QPoint Centre(const std::string& entity) const {
    TVELDiagram* diagram = Active()->GetActiveDiagram();
    auto* box = dynamic_cast<TDGControl*>(diagram->ShapeOf(Named(entity)));
    if (box == nullptr) return {};
    return {box->Left + box->Width / 2, box->Top + box->Height / 2};
  }

  // The model and diagrams without their last identifiers: an undo keeps
  // those counters, so that no identifier is handed out twice.
  std::string ProjectText() const {
    std::string text = Active()->DataDictionary.SaveToXML() + Active()->Diagrams.SaveToText();
    for (std::size_t start = text.find("<LASTID>"); start != std::string::npos; start = text.find("<LASTID>", start)) {
      const std::size_t end = text.find("</LASTID>", start);
      if (end == std::string::npos) break;
      text.erase(start, end - start);
      ++start;
    }
    return text;
  }

  // --- the steps

  void FirstStart() {
    Answer = [this](QDialog& dialog) {
      if (dynamic_cast<TFormSplash*>(&dialog) == nullptr) return false;
      Picture(dialog, "01-splash");
      dialog.accept();
      return true;
    };
    ShowSplash();
    window_ = std::make_unique<TFormMain>(std::vector<std::string>{});
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->StartedUp(); }));
    ASSERT_NE(Active(), nullptr) << "the first start opens the sample";
    EXPECT_EQ(Active()->FileName().filename(), "online-shop.vlz");
    ASSERT_NE(window_->CurrentDiagramView(), nullptr);
    EXPECT_EQ(window_->CurrentDiagramView()->Panel(), Active()->Diagrams.GetMainDiagram());
    Picture(*window_, "01-first-start");

    Answer = [this](QDialog& dialog) {
      auto* select = dynamic_cast<TFormSelectTarget*>(&dialog);
      if (select == nullptr) return false;
      const auto found = select->lbTargets->findItems(QStringLiteral("PostgreSQL 9"), Qt::MatchExactly);
      if (found.isEmpty()) return false;
      select->rbSpecificTarget->click();
      select->lbTargets->setCurrentItem(found.front());
      Picture(dialog, "01-target");
      QTest::keyClick(select->lbTargets, Qt::Key_Return);
      if (dialog.isVisible()) dialog.reject();
      return true;
    };
    Menu("&File/&New project...");
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->DataDictionary.GetTargetDBMSId(), "postgresql9");
    EXPECT_EQ(Active()->DataDictionary.Count(), 0);
  }

  // The attributes page: each attribute added by the grid's button, its name
  // typed, Tab to the type picked from the list, Tab on to the key ticked by
  // Space.
  void TypeAttributes(TFormEntity& form, const std::vector<TRoadAttribute>& attributes) {
    QTabBar* tabs = form.PageControl->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(TFormEntity::pgAttributes).center());
    ASSERT_EQ(form.PageControl->currentIndex(), TFormEntity::pgAttributes);
    TVELGrid& grid = *form.AttributesGrid;
    for (const TRoadAttribute& attribute : attributes) {
      ASSERT_NE(grid.AddButton.data(), nullptr);
      QTest::mouseClick(grid.AddButton.data(), Qt::LeftButton);
      Pump();
      ASSERT_NE(grid.EditLink(), nullptr) << attribute.Name;
      auto* name = qobject_cast<QLineEdit*>(grid.EditLink()->Editor());
      ASSERT_NE(name, nullptr);
      name->selectAll();
      QTest::keyClicks(name, attribute.Name);
      QTest::keyClick(name, Qt::Key_Tab);
      Pump();
      ASSERT_NE(grid.EditLink(), nullptr);
      auto* type = qobject_cast<QComboBox*>(grid.EditLink()->Editor());
      ASSERT_NE(type, nullptr) << attribute.Name;
      const int index = type->findText(attribute.Type);
      ASSERT_GE(index, 0) << attribute.Type;
      type->setCurrentIndex(index);
      if (!attribute.Key) continue;
      // Length and precision stay closed for a type without them: Tab
      // walks over them all the same.
      for (int step = 0; step < 4 && grid.FocusedColumn() != kKeyColumn; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Pump();
      }
      ASSERT_EQ(grid.FocusedColumn(), kKeyColumn) << attribute.Name;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
      Pump();
    }
  }
  static constexpr int kKeyColumn = 5;

  void ThreeEntities() {
    for (const TRoadEntity& entity : kRoadEntities) {
      bool edited = false;
      Answer = [&](QDialog& dialog) {
        auto* form = dynamic_cast<TFormEntity*>(&dialog);
        if (form == nullptr) return false;
        edited = true;
        form->eName->setFocus();
        QTest::keyClick(form->eName, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form->eName, entity.Name);
        // The schema stays empty, as a new user leaves it: the database puts
        // the tables in its default schema and the compare must see them alike.
        TypeAttributes(*form, entity.Attributes);
        Picture(dialog, std::string("02-entity-") + entity.Name);
        ClickToClose(dialog, form->bOK);
        return true;
      };
      ToolButton("Insert entity");
      QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, entity.Click);
      Pump();
      EXPECT_TRUE(edited) << entity.Name;
      TVELEntity* made = Named(entity.Name);
      ASSERT_NE(made, nullptr) << entity.Name << (Unexpected.empty() ? "" : " " + Unexpected.back());
      std::vector<std::string> names;
      for (TVELNamedObject* attribute : made->Attributes) names.push_back(attribute->GetName());
      std::vector<std::string> wanted;
      for (const TRoadAttribute& attribute : entity.Attributes) wanted.push_back(attribute.Name);
      EXPECT_EQ(names, wanted) << entity.Name;
      std::vector<TVELAttribute*> key;
      made->GetPKAttributes(key);
      ASSERT_EQ(key.size(), 1u) << entity.Name;
      EXPECT_EQ(key.front()->GetName(), entity.Attributes.front().Name);
    }
    // The editor opens also on a double click of the shape; Esc leaves it unchanged.
    const std::string before = ProjectText();
    bool opened = false;
    Answer = [&](QDialog& dialog) {
      if (dynamic_cast<TFormEntity*>(&dialog) == nullptr) return false;
      opened = true;
      QTest::keyClick(&dialog, Qt::Key_Escape);
      if (dialog.isVisible()) {
        Unexpected.push_back("the entity editor stays open after Esc");
        dialog.reject();
      }
      return true;
    };
    QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, Centre("customer"));
    Pump();
    EXPECT_TRUE(opened);
    EXPECT_EQ(ProjectText(), before);
    Picture(*window_, "02-three-entities");
  }

  // Press on the parent, move and let go on the child, with the tool's button down.
  void DragRelationship(const std::string& tool, const std::string& parent, const std::string& child) {
    ToolButton(tool);
    const QPoint from = Centre(parent), to = Centre(child);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(Viewport(), from + (to - from) * i / 4);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    Pump();
  }
  TVELRelationship* RelationshipTo(const std::string& child) const {
    TVELObjectRefs relationships;
    Active()->DataDictionary.GetRelationships(relationships);
    for (int i = 0; i < relationships.Count(); ++i) {
      auto* relationship = dynamic_cast<TVELRelationship*>(relationships.GetObject(i));
      if (relationship != nullptr && relationship->GetChildEntity() != nullptr &&
          relationship->GetChildEntity()->GetName() == child)
        return relationship;
    }
    return nullptr;
  }

  // Records the project text before each of its three commands.
  void TwoRelationships(std::vector<std::string>& before) {
    before.push_back(ProjectText());
    DragRelationship("Insert identifying relationship", "customer", "purchase");
    before.push_back(ProjectText());
    DragRelationship("Insert non identifying relationship", "product", "purchase");
    TVELRelationship* owns = RelationshipTo("purchase");
    ASSERT_NE(owns, nullptr);
    TVELEntity* purchase = Named("purchase");
    ASSERT_NE(purchase, nullptr);
    std::vector<TVELAttribute*> key;
    purchase->GetPKAttributes(key);
    std::vector<std::string> keyNames;
    for (TVELAttribute* attribute : key) keyNames.push_back(attribute->GetName());
    EXPECT_EQ(keyNames, (std::vector<std::string>{"order_no", "customer_id"}));
    EXPECT_NE(purchase->Attributes.FindByName("product_id"), nullptr);
    Picture(*window_, "03-relationships");

    before.push_back(ProjectText());
    TVELDiagram* diagram = Active()->GetActiveDiagram();
    ASSERT_EQ(diagram->Connectors().size(), 2u);
    // The identifying one: its parent is the customer.
    TDGConnector* line = nullptr;
    for (TDGConnector* connector : diagram->Connectors()) {
      auto* relationship = dynamic_cast<TVELRelationship*>(connector->ModelObject);
      if (relationship != nullptr && relationship->GetParentEntity()->GetName() == "customer") line = connector;
    }
    ASSERT_NE(line, nullptr);
    // Halfway between the parent and the line's middle: the other line
    // may cross the middle itself.
    const TPoint middle = line->GetMiddlePoint();
    auto* parent = dynamic_cast<TDGControl*>(diagram->ShapeOf(Named("customer")));
    ASSERT_NE(parent, nullptr);
    const QPoint target(middle.X, (parent->Top + parent->Height + middle.Y) / 2);
    bool edited = false;
    Answer = [&](QDialog& dialog) {
      auto* form = dynamic_cast<TFormRelationship*>(&dialog);
      if (form == nullptr) return false;
      edited = true;
      EXPECT_EQ(form->Relationship.GetParentEntity()->GetName(), "customer");
      QComboBox* rule = form->cbOnDelete;
      const int cascade = rule->findText(QStringLiteral("Cascade"), Qt::MatchFixedString);
      if (cascade < 0) {
        ADD_FAILURE() << "no Cascade delete rule";
        dialog.reject();
        return true;
      }
      rule->setFocus();
      rule->setCurrentIndex(cascade);
      Picture(dialog, "03-relationship-editor");
      ClickToClose(dialog, form->bOK);
      return true;
    };
    QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, target);
    Pump();
    EXPECT_TRUE(edited) << "a double click on the line opens its editor";
  }

  // The Edit menu's first item, whatever action it names.
  void UndoThroughEdit() {
    window_->RefreshUserInterface();
    QAction* undo = nullptr;
    for (QAction* menu : window_->menuBar()->actions())
      if (menu->text() == QStringLiteral("&Edit"))
        for (QAction* item : menu->menu()->actions())
          if (item->text().startsWith(QStringLiteral("Undo"))) undo = item;
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled()) << FromQString(undo->text());
    undo->trigger();
    Pump();
  }

  // Each undo gives back the text from before its command. The program keeps
  // no redo: the commands are made again by hand instead.
  void UndoThreeTimes(const std::vector<std::string>& before) {
    ASSERT_EQ(before.size(), 3u);
    const std::string after = ProjectText();
    ASSERT_NE(after, before[2]) << "the relationship editor's OK changed nothing";
    for (int i = 2; i >= 0; --i) {
      UndoThroughEdit();
      EXPECT_EQ(ProjectText(), before[static_cast<std::size_t>(i)]) << "undo " << 3 - i;
    }
    Picture(*window_, "04-undone");
    std::vector<std::string> again;
    TwoRelationships(again);
    EXPECT_EQ(again.front(), before.front());
    Picture(*window_, "04-made-again");
  }

  // Dictionary > Check model: the check window's OK, and no error in the list.
  void CheckModel() {
    Answer = [](QDialog& dialog) {
      auto* check = dynamic_cast<TFormModelCheck*>(&dialog);
      if (check == nullptr) return false;
      QTest::qWaitFor([check] { return check->bOK->isEnabled(); });
      Picture(dialog, "05-check");
      QTest::mouseClick(check->bOK, Qt::LeftButton);
      if (dialog.isVisible()) dialog.accept();
      return true;
    };
    Menu("D&ictionary/Check model...");
    for (const std::string& line : window_->MessagesPanel().Lines())
      EXPECT_EQ(line.find("rror"), std::string::npos) << line;
    Picture(*window_, "05-checked");
  }

  // Database > Generate database: the create script named in the generate
  // dialog's connection frame; the results window closes with Esc.
  void Generate(const fs::path& script, const std::string& picture) {
    bool results = false;
    Answer = [&](QDialog& dialog) {
      if (auto* form = dynamic_cast<TFormGenerate*>(&dialog)) {
        // The dialog asks for both scripts.
        for (const auto& [key, path] : {std::pair{"SQLCREATEFILE", script}, {"SQLDROPFILE", DropScript(script)}}) {
          auto* file = qobject_cast<QLineEdit*>(form->Frame->FindParameterControl(key));
          if (file == nullptr) {
            ADD_FAILURE() << "no " << key << " in the generate dialog";
            dialog.reject();
            return true;
          }
          file->setFocus();
          file->selectAll();
          QTest::keyClicks(file, ToQString(path.string()));
        }
        Picture(dialog, picture + "-generate");
        ClickToClose(dialog, form->bOK);
        return true;
      }
      if (auto* check = dynamic_cast<TFormModelCheck*>(&dialog)) {
        QTest::qWaitFor([check] { return check->bOK->isEnabled(); });
        QTest::mouseClick(check->bOK, Qt::LeftButton);
        if (dialog.isVisible()) dialog.accept();
        return true;
      }
      if (dynamic_cast<TFormGeneratedFiles*>(&dialog) != nullptr) {
        results = true;
        Picture(dialog, picture + "-results");
        QTest::keyClick(&dialog, Qt::Key_Escape);
        if (dialog.isVisible()) {
          Unexpected.push_back("the generated files window stays open after Esc");
          dialog.reject();
        }
        return true;
      }
      return false;
    };
    Menu("D&atabase/Generate database...");
    EXPECT_TRUE(results) << "the results window; met: " << JoinStrings(Met, " | ") << "; unexpected: "
                         << JoinStrings(Unexpected, " | ") << "; messages: "
                         << JoinStrings(window_->MessagesPanel().Lines(), " | ");
    ASSERT_TRUE(fs::exists(script));
  }

  fs::path Documents() const { return fs::path(dir_) / "home" / "Documents"; }
  static fs::path DropScript(const fs::path& script) {
    return script.parent_path() / (script.stem().string() + "-drop.sql");
  }

  std::string Psql(const TPgTestServer& server, const std::string& database, const std::string& arguments) {
    const TCommandRun run = RunCommand("psql -X -q -A -t -v ON_ERROR_STOP=1 -h " + ShellQuoted(server.Host) +
                                       " -p " + ShellQuoted(server.Port) + " -U " + ShellQuoted(server.User) +
                                       " -d " + ShellQuoted(database) + " " + arguments);
    EXPECT_TRUE(run.Ok) << run.Output;
    return run.Output;
  }

  // The create script into a scratch database: the catalogue holds the three
  // tables, the keys and the changed rule.
  void GenerateIntoPostgreSQL(const TPgTestServer& server, const std::string& database) {
    // Beside the project, where the program writes scripts without a question.
    const fs::path script = Documents() / "road-pg.sql";
    Generate(script, "05");
    if (HasFatalFailure()) return;
    const ScopedEnv password("PGPASSWORD", server.Password);
    Psql(server, database, "-f " + ShellQuoted(script.string()));
    EXPECT_EQ(Psql(server, database,
                   "-c \"SELECT string_agg(table_name, ',' ORDER BY table_name) FROM information_schema.tables "
                   "WHERE table_schema = 'public'\""),
              "customer,product,purchase\n");
    EXPECT_EQ(Psql(server, database,
                   "-c \"SELECT string_agg(a.attname, ',' ORDER BY a.attname) FROM pg_constraint c JOIN pg_attribute a "
                   "ON a.attrelid = c.conrelid AND a.attnum = ANY (c.conkey) WHERE c.contype = 'p' "
                   "AND c.conrelid = 'purchase'::regclass\""),
              "customer_id,order_no\n");
    EXPECT_EQ(Psql(server, database,
                   "-c \"SELECT string_agg(confrelid::regclass::text || ' ' || confdeltype::text, ',' ORDER BY 1) "
                   "FROM pg_constraint WHERE contype = 'f' AND conrelid = 'purchase'::regclass\""),
              "customer c,product a\n");
  }

  // File > Save project as, File > Close project, and the file again from
  // File > Reopen.
  void SaveCloseReopen(const fs::path& file) {
    const std::string text = ProjectText();
    Answer = [&](QDialog& dialog) {
      auto* files = dynamic_cast<QFileDialog*>(&dialog);
      if (files == nullptr) return false;
      files->setDirectory(ToQString(file.parent_path().string()));
      auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name == nullptr) return false;
      name->setFocus();
      name->selectAll();
      QTest::keyClicks(name, ToQString(file.filename().string()));
      Picture(dialog, "06-save-as");
      QTest::keyClick(name, Qt::Key_Return);
      if (dialog.isVisible()) {
        Unexpected.push_back("the save dialog stays open after Enter");
        static_cast<QDialog*>(files)->accept();
      }
      return true;
    };
    Menu("&File/Save project &as...");
    ASSERT_TRUE(fs::exists(file));
    Menu("&File/&Close project");
    ASSERT_EQ(Active(), nullptr);
    Picture(*window_, "06-closed");
    QAction* recent = nullptr;
    for (QAction* item : window_->mnuReopen->actions())
      if (item->text().contains(ToQString(file.filename().string()))) recent = item;
    ASSERT_NE(recent, nullptr) << "the file in the recent list";
    recent->trigger();
    Pump();
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->FileName(), file);
    EXPECT_EQ(ProjectText(), text);
    Picture(*window_, "06-reopened");
  }

  // A dialog's push button by its caption, clicked; false when it has none.
  static bool ClickButton(QDialog& dialog, const QString& caption) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->isVisible() && button->text().remove(QLatin1Char('&')) == caption) {
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
      }
    return false;
  }

  // A click on the dialog's button, which should close it.
  static void ClickToClose(QDialog& dialog, QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    if (dialog.isVisible()) dialog.reject();
  }

  // Enter takes the dialog's default button; one that ignores it is accepted
  // so that the walk goes on.
  static bool PressEnter(QDialog& dialog) {
    QTest::keyClick(&dialog, Qt::Key_Return);
    if (dialog.isVisible()) dialog.accept();
    return true;
  }
  // A message box: its text kept, answered with Enter.
  static bool NoteBoxAndPressEnter(QDialog& dialog, std::vector<std::string>& boxes) {
    auto* box = dynamic_cast<TFormDialog*>(&dialog);
    if (box == nullptr) return false;
    boxes.push_back(FromQString(box->Memo->toPlainText()));
    return PressEnter(dialog);
  }

  // A target picked in the target list and taken with Enter.
  static bool PickTarget(QDialog& dialog, const QString& name) {
    auto* select = dynamic_cast<TFormSelectTarget*>(&dialog);
    if (select == nullptr) return false;
    const auto found = select->lbTargets->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    select->rbSpecificTarget->click();
    select->lbTargets->setCurrentItem(found.front());
    QTest::keyClick(select->lbTargets, Qt::Key_Return);
    if (dialog.isVisible()) dialog.reject();
    return true;
  }

  // Dictionary > Switch target DBMS to SQLite, a create script from the
  // Generate dialog, run by the sqlite3 shell with -bail.
  void SQLiteScript() {
    std::string converted;
    Answer = [&](QDialog& dialog) {
      if (PickTarget(dialog, QStringLiteral("SQLite 3"))) return true;
      if (auto* box = dynamic_cast<TFormDialog*>(&dialog)) {
        converted = FromQString(box->Memo->toPlainText());
        Picture(dialog, "09-switched");
        QTest::keyClick(&dialog, Qt::Key_Return);
        if (dialog.isVisible()) {
          Unexpected.push_back("the conversion box stays open after Enter");
          dialog.accept();
        }
        return true;
      }
      return false;
    };
    Menu("D&ictionary/S&witch target DBMS...");
    ASSERT_EQ(Active()->DataDictionary.GetTargetDBMSId(), "sqlite3");
    EXPECT_EQ(converted, "Project converted from target DBMS \"PostgreSQL 9\" to target DBMS \"SQLite 3\".");
    const fs::path script = Documents() / "road-sqlite.sql";
    Generate(script, "09");
    if (HasFatalFailure()) return;
    const TCommandRun run = RunCommand("sqlite3 -bail " + ShellQuoted((fs::path(dir_) / "road.db").string()) + " " +
                                       ShellQuoted(".read " + script.string()));
    EXPECT_TRUE(run.Ok) << run.Output;
    const TCommandRun tables = RunCommand("sqlite3 " + ShellQuoted((fs::path(dir_) / "road.db").string()) +
                                          " \"SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                                          "WHERE type = 'table' ORDER BY name)\"");
    EXPECT_EQ(tables.Output, "customer,product,purchase\n");
  }

  // File > Export as image to a PNG, File > Print to a PDF through the
  // printer setup's print-to-file choice.
  void ImageAndPrint() {
    const fs::path png = Documents() / "road.png";
    const fs::path pdf = Documents() / "road.pdf";
    // The desktop would show the saved image: the walk keeps the link instead.
    TUrlRecorder desktop({QStringLiteral("file")});
    Answer = [&](QDialog& dialog) {
      if (auto* files = dynamic_cast<QFileDialog*>(&dialog)) {
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) return false;
        files->setDirectory(ToQString(png.parent_path().string()));
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, ToQString(png.filename().string()));
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog.isVisible()) static_cast<QDialog*>(files)->accept();
        return true;
      }
      Picture(dialog, "10-" + FromQString(dialog.windowTitle().toLower().replace(QLatin1Char(' '), QLatin1Char('-'))));
      if (ClickButton(dialog, QStringLiteral("OK"))) {
        if (dialog.isVisible()) dialog.accept();
        return true;
      }
      return false;
    };
    Menu("&File/&Export as image...");
    ASSERT_TRUE(fs::exists(png)) << JoinStrings(Unexpected, " | ");
    const QImage image(ToQString(png.string()));
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 300);

    Answer = [&](QDialog& dialog) {
      if (auto* print = dynamic_cast<QPrintDialog*>(&dialog)) {
        auto* printers = print->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = print->findChild<QLineEdit*>(QStringLiteral("filename"));
        const int toFile = printers != nullptr ? printers->findText(QStringLiteral("PDF"), Qt::MatchContains) : -1;
        if (toFile < 0 || file == nullptr) {
          ADD_FAILURE() << "no print-to-file choice in the printer setup";
          dialog.reject();
          return true;
        }
        printers->setCurrentIndex(toFile);
        file->setFocus();
        file->selectAll();
        QTest::keyClicks(file, ToQString(pdf.string()));
        Picture(dialog, "10-printer-setup");
        QTest::keyClick(file, Qt::Key_Return);
        if (dialog.isVisible()) {
          Unexpected.push_back("the printer setup stays open after Enter");
          dialog.accept();
        }
        return true;
      }
      auto* preview = dynamic_cast<TFormPrintPreview*>(&dialog);
      if (preview == nullptr) return false;
      QTest::mouseClick(preview->bSetup, Qt::LeftButton);
      Pump();
      Picture(dialog, "10-print-preview");
      QTest::mouseClick(preview->bPrint, Qt::LeftButton);
      Pump();
      QTest::keyClick(&dialog, Qt::Key_Escape);
      if (dialog.isVisible()) {
        Unexpected.push_back("the print preview stays open after Esc");
        dialog.reject();
      }
      return true;
    };
    Menu("&File/&Print...");
    ASSERT_TRUE(fs::exists(pdf)) << JoinStrings(Unexpected, " | ");
    const TCommandRun text = RunCommand("pdftotext " + ShellQuoted(pdf.string()) + " -");
    EXPECT_TRUE(text.Ok) << text.Output;
    for (const TRoadEntity& entity : kRoadEntities)
      EXPECT_NE(text.Output.find(entity.Name), std::string::npos) << entity.Name << " in\n" << text.Output;
  }

  // Types into a parameter of a connection frame: a line edit, or the edit
  // of an editable combo.
  static void TypeParameter(TFrameLoadDatabase& frame, const std::string& key, const std::string& value) {
    QWidget* control = frame.FindParameterControl(key);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control); spin != nullptr) {
      spin->setFocus();
      spin->selectAll();
      QTest::keyClicks(spin, ToQString(value));
      QTest::keyClick(spin, Qt::Key_Tab);
      return;
    }
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    if (auto* combo = qobject_cast<QComboBox*>(control); combo != nullptr) edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr) << key;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, ToQString(value));
  }

  // The live server's connection, typed into the frame.
  static void TypeConnection(TFrameLoadDatabase& frame, const TPgTestServer& server, const std::string& database) {
    for (const auto& [key, value] : {std::pair<const char*, std::string>{"HOST", server.Host},
                                     {"PORT", server.Port},
                                     {"DATABASENAME", database},
                                     {"USERNAME", server.User},
                                     {"PASSWORD", server.Password}})
      TypeParameter(frame, key, value);
  }

  // A new PostgreSQL project, then File > Import database from the live
  // database; the model comes back from File > Compare and merge projects
  // against road.vlz with no difference shown.
  void ImportAndCompare(const TPgTestServer& server, const std::string& database, const fs::path& road) {
    Answer = [&](QDialog& dialog) {
      if (PickTarget(dialog, QStringLiteral("PostgreSQL 9"))) return true;
      // The switched project is left unsaved: road.vlz keeps PostgreSQL.
      if (dynamic_cast<TFormDialog*>(&dialog) != nullptr) return ClickButton(dialog, QStringLiteral("No"));
      return false;
    };
    Menu("&File/&New project...");
    ASSERT_NE(Active(), nullptr);
    ASSERT_EQ(Active()->DataDictionary.GetTargetDBMSId(), "postgresql9");

    std::vector<std::string> boxes;
    Answer = [&](QDialog& dialog) {
      if (auto* options = dynamic_cast<TFormImportDatabase*>(&dialog)) {
        TypeConnection(*options->FrameDatabase, server, database);
        Picture(dialog, "07-import");
        ClickToClose(dialog, options->bOK);
        return true;
      }
      if (auto* select = dynamic_cast<TFormSelectObjectsToAddToProject*>(&dialog)) {
        Picture(dialog, "07-import-objects");
        ClickToClose(dialog, select->bOK);
        return true;
      }
      return NoteBoxAndPressEnter(dialog, boxes);
    };
    Menu("&File/&Import database/PostgreSQL/PostgreSQL 9/Import from PostgreSQL 9 database...");
    ASSERT_NE(Active(), nullptr);
    for (const TRoadEntity& entity : kRoadEntities)
      EXPECT_NE(Active()->DataDictionary.FindByName(entity.Name), nullptr)
          << entity.Name << "; boxes: " << JoinStrings(boxes, " | ") << "; unexpected: " << JoinStrings(Unexpected, " | ");
    Picture(*window_, "07-imported");

    std::vector<std::string> shown;
    bool compared = false;
    Answer = [&](QDialog& dialog) {
      auto* wizard = dynamic_cast<TFormMergeProjectsWizard*>(&dialog);
      if (wizard == nullptr) return false;
      QTest::mouseClick(wizard->bNext, Qt::LeftButton);
      wizard->eFile->setFocus();
      wizard->eFile->selectAll();
      QTest::keyClicks(wizard->eFile, ToQString(road.string()));
      for (int step = 0; step < 4 && wizard->isVisible() && !wizard->Panel->isVisible(); ++step) {
        QTest::mouseClick(wizard->bNext, Qt::LeftButton);
        Pump();
      }
      if (wizard->Panel->isVisible()) {
        compared = true;
        // The panel lists the unchanged objects too; only the others differ.
        for (TVELNamedObject* object : *wizard->Panel->Differences()) {
          auto* difference = dynamic_cast<TVELDifference*>(object);
          if (difference != nullptr && difference->Status != TVELDifferenceStatus::Unchanged)
            shown.push_back(difference->LeftName + " | " + difference->RightName + " " +
                            std::to_string(static_cast<int>(difference->Status)));
        }
        EXPECT_EQ(wizard->Panel->ResultsGrid()->Model().rowCount(), 3);
        Picture(dialog, "07-differences");
      }
      QTest::keyClick(&dialog, Qt::Key_Escape);
      if (dialog.isVisible()) {
        Unexpected.push_back("the merge wizard stays open after Esc");
        dialog.reject();
      }
      return true;
    };
    Menu("&File/Compare and merge projects...");
    EXPECT_TRUE(compared) << JoinStrings(Unexpected, " | ");
    EXPECT_EQ(shown, std::vector<std::string>{}) << "differences between the imported model and road.vlz";
  }

  // A click on the second attribute's type cell, TEXT picked from its list
  // and Enter; then OK.
  void NameBecomesText(TFormEntity& form) {
    TVELGrid& grid = *form.AttributesGrid;
    ASSERT_EQ(form.PageControl->currentIndex(), TFormEntity::pgAttributes);
    QAbstractItemView& view = *grid.View();
    const QRect cell = view.visualRect(grid.Model().index(1, 2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    Pump();
    ASSERT_NE(grid.EditLink(), nullptr);
    auto* type = qobject_cast<QComboBox*>(grid.EditLink()->Editor());
    ASSERT_NE(type, nullptr);
    const int text = type->findText(QStringLiteral("TEXT"));
    ASSERT_GE(text, 0);
    type->setCurrentIndex(text);
    QTest::keyClick(type, Qt::Key_Return);
    Pump();
    Picture(form, "08-entity");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
  }

  // Database > Compare to database and update database against the live
  // database, the alter script written to the file; the differences the
  // comparison window lists other than the unchanged ones go to shown.
  void UpdateDatabase(const TPgTestServer& server, const std::string& database, const fs::path& alter,
                      const std::string& picture, std::vector<std::string>* shown = nullptr) {
    std::vector<std::string> boxes;
    Answer = [&](QDialog& dialog) {
      if (auto* options = dynamic_cast<TFormCompareOptions*>(&dialog)) {
        if (options->FrameDatabase != nullptr && options->FrameDatabase->FindParameterControl("PASSWORD") != nullptr)
          TypeConnection(*options->FrameDatabase, server, database);
        Picture(dialog, picture + "-compare-options");
        ClickToClose(dialog, options->bOK);
        return true;
      }
      if (auto* results = dynamic_cast<TFormCompareDifferences*>(&dialog)) {
        if (shown != nullptr)
          for (TVELNamedObject* object : *results->Panel->Differences())
            if (auto* difference = dynamic_cast<TVELDifference*>(object);
                difference != nullptr && difference->Status != TVELDifferenceStatus::Unchanged)
              shown->push_back(difference->LeftName + " | " + difference->RightName + " " +
                               std::to_string(static_cast<int>(difference->Status)));
        Picture(dialog, picture + "-differences");
        ClickToClose(dialog, results->bOK);
        return true;
      }
      if (auto* alterOptions = dynamic_cast<TFormAlterDatabase*>(&dialog)) {
        auto* file = qobject_cast<QLineEdit*>(alterOptions->Frame->FindParameterControl("SQLMODIFYFILE"));
        if (file != nullptr) {
          file->setFocus();
          file->selectAll();
          QTest::keyClicks(file, ToQString(alter.string()));
        }
        Picture(dialog, picture + "-alter");
        ClickToClose(dialog, alterOptions->bOK);
        return true;
      }
      if (dynamic_cast<TFormGeneratedFiles*>(&dialog) != nullptr) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        if (dialog.isVisible()) dialog.reject();
        return true;
      }
      if (dynamic_cast<TFormComparisonSummary*>(&dialog) != nullptr) return PressEnter(dialog);
      return NoteBoxAndPressEnter(dialog, boxes);
    };
    Menu("D&atabase/Compare to database and update database/Connect to database...");
    ASSERT_TRUE(fs::exists(alter)) << "boxes: " << JoinStrings(boxes, " | ") << "; unexpected: "
                                   << JoinStrings(Unexpected, " | ") << "; met: " << JoinStrings(Met, " | ");
  }

  // road.vlz's model, its schemas left empty as a new user leaves them,
  // against the database it made (which put the tables in public): the
  // update-database run shows no difference and its script names none of
  // the tables.
  void NothingToAlter(const TPgTestServer& server, const std::string& database) {
    const fs::path alter = Documents() / "road-unchanged.sql";
    std::vector<std::string> shown;
    UpdateDatabase(server, database, alter, "06-update", &shown);
    if (HasFatalFailure()) return;
    EXPECT_EQ(shown, std::vector<std::string>{}) << "differences between road.vlz and the database it made";
    const std::string script = UpperCase(ReadTextFile(alter));
    for (const TRoadEntity& entity : kRoadEntities)
      EXPECT_EQ(script.find(UpperCase(entity.Name)), std::string::npos) << entity.Name << " in:\n" << script;
  }

  // The imported project's customer.name becomes TEXT in its entity editor;
  // Database > Compare to database and update database writes the alter
  // script, psql runs it, and the table keeps its row with the new type.
  void AlterDatabase(const TPgTestServer& server, const std::string& database) {
    const ScopedEnv password("PGPASSWORD", server.Password);
    Psql(server, database, "-c \"INSERT INTO customer VALUES (1, 'Ann', 'Oslo')\"");
    Answer = [this](QDialog& dialog) {
      auto* form = dynamic_cast<TFormEntity*>(&dialog);
      if (form == nullptr) return false;
      NameBecomesText(*form);
      if (dialog.isVisible()) dialog.reject();
      return true;
    };
    QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, Centre("customer"));
    Pump();
    TVELEntity* customer = Named("customer");
    ASSERT_NE(customer, nullptr);
    auto* name = dynamic_cast<TVELAttribute*>(customer->Attributes.FindByName("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetDisplayDataType(), "TEXT");

    const fs::path alter = Documents() / "road-alter.sql";
    UpdateDatabase(server, database, alter, "08");
    if (HasFatalFailure()) return;
    Psql(server, database, "-f " + ShellQuoted(alter.string()));
    EXPECT_EQ(Psql(server, database,
                   "-c \"SELECT data_type FROM information_schema.columns WHERE table_name = 'customer' "
                   "AND column_name = 'name'\""),
              "text\n");
    EXPECT_EQ(Psql(server, database, "-c \"SELECT customer_id || ' ' || name || ' ' || city FROM customer\""),
              "1 Ann Oslo\n");
  }

  std::unique_ptr<TFormMain> window_;
  std::unique_ptr<ScopedEnv> home_;
  std::unique_ptr<ScopedEnv> dataHome_;
  std::function<bool(QDialog&)> Answer;
  std::vector<std::string> Met;
  std::vector<std::string> Unexpected;
};

TEST_F(RoadTest, ANewUserWalksFromTheFirstStartToADatabaseAndBack) {
  TPgTestServer server;
  if (!FindPgTestServer(server)) {
    if (RunningInCI()) FAIL() << "no PostgreSQL test server";
    GTEST_SKIP() << "no PostgreSQL test server (tests/with-db-servers.sh starts one)";
  }
  QElapsedTimer clock;
  clock.start();
  FirstStart();
  if (HasFatalFailure()) return;
  ThreeEntities();
  if (HasFatalFailure()) return;
  std::vector<std::string> before;
  TwoRelationships(before);
  if (HasFatalFailure()) return;
  UndoThreeTimes(before);
  if (HasFatalFailure()) return;
  CheckModel();
  TPgScratchDatabase scratch(server, "road");
  GenerateIntoPostgreSQL(server, scratch.Name());
  if (HasFatalFailure()) return;
  const fs::path road = Documents() / "road.vlz";
  SaveCloseReopen(road);
  if (HasFatalFailure()) return;
  NothingToAlter(server, scratch.Name());
  if (HasFatalFailure()) return;
  SQLiteScript();
  if (HasFatalFailure()) return;
  ImageAndPrint();
  if (HasFatalFailure()) return;
  ImportAndCompare(server, scratch.Name(), road);
  if (HasFatalFailure()) return;
  AlterDatabase(server, scratch.Name());
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Unexpected.empty()) << Unexpected.front();
  std::printf("The walk took %lld ms\n", static_cast<long long>(clock.elapsed()));
}

}  // namespace
