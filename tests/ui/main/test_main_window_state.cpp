// The main window around the diagram and the catalogue: its menus, the
// target menus, the opening dialogue of older and newer files, and what the
// mouse does over the diagram window.
#include <gtest/gtest.h>

#include "targets/zDefinitionFiles.h"
#include "targets/zTargetDatabases.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "diagram/dgConnectors.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zDataDictionary.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/zGenerationRun.h"
#include "project/zUndo.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zDiagramView.h"
#include "ui/controls/zMenuUtils.h"
#include "ui/controls/zMessagesPanel.h"
#include "ui/dialogs/frmCreateNewTarget.h"
#include "ui/main/zOpeningDialogue.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "zMainWindowFixture.h"
#include "zModelTestSupport.h"
#include "zTestHelpers.h"

namespace fs = std::filesystem;

namespace {

// Drives a real main window through its menus, popups and mouse events and then checks the
// project, the diagram and the window's own state. The helpers prepare what the tests share: files
// are copied into the test's folder before they are opened, menus are read back as lists of
// captions, and wheel events are built by hand. Dialogs met on the way are answered through
// BoxAnswer or a handler put in Extra, and what they said is read from Seen. Both must therefore
// be set before the call that brings the dialog up.
class MainWindowStateTest : public MainWindowFixture {
protected:
  // The captions come in menu order and keep their ampersands; separators are dropped, hidden and
  // disabled items are not. An empty result can mean that the path was not found, that the item
  // has no submenu, or that the submenu holds nothing.
  std::vector<std::string> Captions(const std::string& path) const {
    std::vector<std::string> captions;
    QAction* item = window_->MenuItem(path);
    if (item == nullptr || item->menu() == nullptr) return captions;
    for (QAction* action : item->menu()->actions())
      if (!action->isSeparator()) captions.push_back(FromQString(action->text()));
    return captions;
  }
  // The file is opened as a copy because a conversion writes its backup beside it. The copy keeps
  // its name, since the name of that backup is built from it: shop20.vlz gives "shop20
  // varlov21.vlz".
  fs::path OldFixture(const char* name) {
    const fs::path file = fs::path(dir_) / name;
    fs::copy_file(SourceDir() + "/tests/fixtures/oldformats/" + name, file, fs::copy_options::overwrite_existing);
    return file;
  }
  // The copy has one fixed name, so a second call in the same test overwrites what was saved there
  // before.
  fs::path SampleCopy() {
    const fs::path file = fs::path(dir_) / "shop.vlz";
    fs::copy_file(SourceDir() + "/data/sample models/online-shop.vlz", file, fs::copy_options::overwrite_existing);
    return file;
  }
  // The sample opened with its main diagram at 100 % and scrolled to the
  // top left, so that view pixels are diagram units; none when it failed.
  TDiagramView* OpenSampleAtOrigin() {
    window_->OpenProject(SampleCopy());
    TDiagramView* view = window_->CurrentDiagramView();
    if (Active() == nullptr || view == nullptr) return nullptr;
    // The zoom is set before the scroll bars, so that whatever it does to them the view still ends
    // at the top left.
    Active()->GetActiveDiagram()->SetZoom(100);
    view->verticalScrollBar()->setValue(0);
    view->horizontalScrollBar()->setValue(0);
    return view;
  }
  // The whole text has to match. Where a message is known by its opening words alone, the tests
  // use rfind(text, 0) == 0 instead.
  bool IsSeen(const std::string& text) const { return std::find(Seen.begin(), Seen.end(), text) != Seen.end(); }
  // Qt counts the angle in eighths of a degree, so a delta of 120 is one notch of 15 degrees on a
  // common mouse wheel. The pixel delta stays null, as it is with such a wheel. sendEvent delivers
  // the event before it returns and does not take ownership, so the event can live on the stack
  // and the effect can be checked on the next line.
  static void Wheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF at(20, 20);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
  }
};

// Recording what a label shows each time it is painted, as the user would see it.
class TPaintedTexts : public QObject {
public:
  // The filter works from here until this object is destroyed, when Qt removes it by itself.
  // Create it before the action whose texts are wanted.
  explicit TPaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
  // One entry for each paint event in order of time, so a text painted twice in a row stands here
  // twice.
  std::vector<std::string> Texts;

protected:
  // A filter sees the event before the label does, so the text recorded is the one about to be
  // drawn. Returning false passes the event on; true would swallow it and leave the label
  // unpainted.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::Paint) Texts.push_back(FromQString(label_->text()));
    return false;
  }

private:
  QLabel* label_;
};

}  // namespace

// Every menu is there with its items; what no part of the program runs yet
// stays disabled even with a project open.
TEST_F(MainWindowStateTest, MenusAndPopupsHoldTheirItemsAndOnlyConnectedOnesRun) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  std::vector<std::string> tops;
  for (QAction* top : window_->menuBar()->actions()) tops.push_back(FromQString(top->text()));
  EXPECT_EQ(tops, (std::vector<std::string>{"&File", "&Edit", "&View", "D&ictionary", "&Diagram", "F&ormat",
                                            "D&atabase", "&Repository", "&Tools", "&Help"}));
  // A path joins the captions of its levels with slashes, ampersands included. A false in the
  // second column means that the item must exist and yet be disabled.
  const struct {
    const char* path;
    bool enabled;
  } items[] = {
      {"D&ictionary/Check model...", true},
      {"D&ictionary/Sort attributes...", true},
      {"D&atabase/Generate database...", true},
      {"D&atabase/Compare to database and update model/Connect to database...", true},
      {"&Repository/Set up repository database connection...", true},
      {"&Repository/Commit project changes...", false},
      {"&Tools/Resources/Create new database definition file...", true},
      {"&Tools/Naming tools/Apply name templates/Relationship names", true},
      {"&Diagram/Entity display options/Label display style/Show labels with names (Aligned)", true},
      {"&Diagram/Layout diagram...", true},
      {"&Diagram/Background color...", true},
      {"&Diagram/Labels/Add label(s) to selected objects...", true},
      {"&Edit/Select/Select parents", true},
      {"&Help/About", true},
  };
  for (const auto& item : items) {
    QAction* action = window_->MenuItem(item.path);
    ASSERT_NE(action, nullptr) << item.path;
    EXPECT_EQ(action->isEnabled(), item.enabled) << item.path;
  }
  // A hidden item is still found by its path, so the visible flag is what tells whether the user
  // can see it.
  EXPECT_FALSE(window_->MenuItem("&Help/Check for updates...")->isVisible());

  // The first entry spells out std::pair and so fixes the element type; the braced entries after
  // it are converted to that type.
  for (const auto& [popup, path] : {std::pair{window_->PopupMenu, "Table SQL/Update"},
                                    {window_->PopupMenu, "Format/Level/Send to back"},
                                    {window_->PopupMenu, "Routing/U-style"},
                                    {window_->PopupDiagramWindow, "Insert/Groupbox"},
                                    {window_->PopupDiagramWindow, "Align..."}})
    EXPECT_NE(TFormMain::PopupMenuItem(popup, path), nullptr) << path;
  // The popup's insert items choose the drawing tool and follow it.
  QAction* popupEntity = TFormMain::PopupMenuItem(window_->PopupDiagramWindow, "Insert/Entity");
  ASSERT_NE(popupEntity, nullptr);
  // The link is tested in both directions: here the item sets the tool and gets its check mark,
  // and further down a tool set from elsewhere takes the mark away.
  popupEntity->trigger();
  EXPECT_EQ(window_->DrawingTool, TDrawingTool::Entity);
  EXPECT_TRUE(popupEntity->isChecked());
  EXPECT_TRUE(TFormMain::PopupMenuItem(window_->PopupMenu, "Select/Select parents")->isEnabled());
  window_->SetDrawingTool(TDrawingTool::Pointer);
  EXPECT_FALSE(popupEntity->isChecked());

  // The diagram window's popup offers the whole Diagram menu when it opens.
  window_->PopupDiagramWindow->popup(window_->mapToGlobal(QPoint(50, 50)));
  // The look-ups have to follow popup(), because the Diagram items are offered once the menu
  // opens. Unlike exec(), popup() returns at once and does not wait for a choice, so the test can
  // go on while the menu is up.
  QAction* copied = TFormMain::PopupMenuItem(window_->PopupDiagramWindow, "Diagram/Notation/IDEF1X");
  QAction* labels =
      TFormMain::PopupMenuItem(window_->PopupDiagramWindow, "Diagram/Labels/Add label(s) to selected objects...");
  ASSERT_TRUE(copied && labels);
  EXPECT_TRUE(copied->isEnabled());
  // A copied item runs the menu's own command: here its refusal without a selection.
  Seen.clear();
  labels->trigger();
  EXPECT_EQ(Seen, std::vector<std::string>{"At least one object must be selected in the diagram."});
  copied->trigger();
  window_->PopupDiagramWindow->hide();
  // Notation 1 is IDEF1X, the value the copied item was expected to set.
  EXPECT_EQ(Active()->GetActiveDiagram()->Notation, 1);
}

// The Diagram menu's settings set the active diagram's value, and their
// check marks show it; IDEF1X has no indicators to choose.
TEST_F(MainWindowStateTest, DisplaySettingsSetTheDiagramAndShowItsValues) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  TVELDiagram* diagram = Active()->GetActiveDiagram();
  const std::string options = "&Diagram/Entity display options/";
  window_->MenuItem(options + "Attribute display level/Primary keys")->trigger();
  window_->MenuItem("&Diagram/Relationship caption style/Relationship name")->trigger();
  // Both settings happen to be 2 here, but they are separate values: the display level goes to 3
  // below while the caption style must stay as it is.
  EXPECT_EQ(diagram->DisplayLevel, 2);
  EXPECT_EQ(diagram->CaptionStyle, 2);
  EXPECT_EQ(Captions(options + "Attribute display level").size(), 4u);
  // One pass proves both halves: "Primary keys" is checked and the other three items are not.
  for (QAction* item : window_->MenuItem(options + "Attribute display level")->menu()->actions())
    EXPECT_EQ(item->isChecked(), item->text() == "Primary keys") << FromQString(item->text());
  // The combo box index equals the display level, so index 2 stands for "Primary keys" and 3 for
  // "Entity (no attributes)".
  EXPECT_EQ(window_->cbDisplayLevel->currentIndex(), 2);
  // setCurrentIndex emits the change signal just as a pick by the user does, so the value has to
  // travel from the combo box to the diagram and on to the check marks of the menu.
  window_->cbDisplayLevel->setCurrentIndex(3);
  EXPECT_EQ(diagram->DisplayLevel, 3);
  EXPECT_TRUE(window_->MenuItem(options + "Attribute display level/Entity (no attributes)")->isChecked());
  EXPECT_TRUE(window_->MenuItem("&Diagram/Relationship caption style/Relationship name")->isChecked());
  EXPECT_FALSE(window_->MenuItem("&Diagram/Relationship caption style/None")->isChecked());

  QAction* notNull = window_->MenuItem(options + "Indicators/Show not null indicator");
  // The old value is remembered rather than assumed, so the test holds whichever way the indicator
  // is set by default.
  const bool before = diagram->ShowNotNullIndicator;
  notNull->trigger();
  EXPECT_NE(diagram->ShowNotNullIndicator, before);
  EXPECT_EQ(notNull->isChecked(), diagram->ShowNotNullIndicator);

  // The notation is changed last, because IDEF1X disables the Indicators submenu that the step
  // above has just used.
  window_->MenuItem("&Diagram/Notation/IDEF1X")->trigger();
  EXPECT_EQ(diagram->Notation, 1);
  EXPECT_TRUE(window_->MenuItem("&Diagram/Notation/IDEF1X")->isChecked());
  EXPECT_FALSE(window_->MenuItem(options + "Indicators")->isEnabled());
}

// Checks how the catalogue of targets turns into menu items: the import menu groups the targets,
// the data type menu lists them in order, and a target without a data type file gets one made at
// the start.
TEST_F(MainWindowStateTest, TargetMenusListTheCatalogueAndMakeWhatItLacks) {
  // The work is done on a copy of the data, because files are created in its definitions folder,
  // by the program and by the test itself.
  const fs::path root = UseDataCopy();
  // In the cases here the group is the target's name without its last word: "Full Test SQL 2" and
  // "Full Test SQL 1" share the group "Full Test SQL", and "SQLite 3" stands under "SQLite".
  EXPECT_EQ(Captions("&File/&Import database/Full Test SQL"),
            (std::vector<std::string>{"Full Test SQL 2", "Full Test SQL 1"}));
  EXPECT_EQ(Captions("&File/&Import database/Full Test SQL/Full Test SQL 1"),
            (std::vector<std::string>{"Import from Full Test SQL 1 database...", "Import Full Test SQL 1 SQL file..."}));
  // This target offers the SQL file alone, so the item for importing from a live database must be
  // left out rather than shown disabled.
  EXPECT_EQ(Captions("&File/&Import database/Full Test SQL/Full Test SQL 2"),
            (std::vector<std::string>{"Import Full Test SQL 2 SQL file..."}));
  EXPECT_EQ(Captions("&File/&Import database/SQLite/SQLite 3"),
            (std::vector<std::string>{"Import from SQLite 3 database...", "Import SQLite 3 SQL file..."}));
  // By the same rule "Database Independent" would stand under "Database". It can't be imported
  // from, so the group has nothing to list.
  EXPECT_TRUE(Captions("&File/&Import database/Database").empty());

  const std::vector<std::string> types = Captions("&Tools/Resources/Manage data types");
  // is_sorted needs a strict "less than", hence the test for a result below 0. The order wanted is
  // that of CompareText, which need not be the byte order of plain strings.
  EXPECT_TRUE(std::is_sorted(types.begin(), types.end(),
                             [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }));
  EXPECT_NE(std::find(types.begin(), types.end(), "Database Independent"), types.end());
  EXPECT_NE(std::find(types.begin(), types.end(), "Full Test SQL 2"), types.end());
  EXPECT_EQ(std::find(types.begin(), types.end(), "Local repository"), types.end());
  // An item opens the data types of its target.
  std::string opened;
  // The handler has to close the dialog itself: trigger() below comes back once the dialog is
  // done, and reject() ends it as Cancel would. The title is read first.
  Extra = [&opened](QDialog& dialog) {
    opened = FromQString(dialog.windowTitle());
    dialog.reject();
    return true;
  };
  window_->MenuItem("&Tools/Resources/Manage data types/SQLite 3")->trigger();
  EXPECT_EQ(opened, "Edit data types : SQLite 3");
  // Cleared before the restart below, so that this handler does not reject a dialog shown at the
  // start.
  Extra = nullptr;
  // The entry without data types got an empty file.
  EXPECT_EQ(ReadBytes(root / "definitions" / "full2.typ"), "");

  // A file that cannot be made is left out, and the program still starts.
  fs::copy_file(root / "definitions" / "full2.def", root / "definitions" / "blocked.def");
  // The copied definition brings a target whose data type file is missing, and a directory of that
  // very name keeps the file from being created. This fails alike on each platform and needs no
  // change of access rights.
  fs::create_directory(root / "definitions" / "blocked.typ");
  // The catalogue is put together when the program starts, so a new start is needed for the
  // blocked entry to be met.
  Restart();
  EXPECT_TRUE(window_->StartedUp());
  EXPECT_FALSE(window_->Terminated());
  EXPECT_TRUE(fs::is_directory(root / "definitions" / "blocked.typ"));
}

// Follows a new target from the dialog that makes it to the menus, which must show it without a
// restart.
TEST_F(MainWindowStateTest, ANewTargetIsListedInTheMenusOnceMade) {
  const fs::path root = UseDataCopy();
  // For a dialog of another type the handler returns false and leaves it alone. The closing
  // message thus takes the usual way and ends up in Seen, where it is checked below.
  Extra = [](QDialog& dialog) {
    auto* form = dynamic_cast<TFormCreateNewTarget*>(&dialog);
    if (form == nullptr) return false;
    form->eID->setText("mytgt");
    form->eName->setText("My Target");
    // On a list that cannot be edited, setCurrentText picks the entry with exactly this text and
    // changes nothing when there is none. The source matters further down: like SQLite 3, the new
    // target offers both kinds of import.
    form->cbCopyFrom->setCurrentText("SQLite 3");
    // click() runs the button's handler at once, so the fields must be filled in before it.
    form->bOK->click();
    return true;
  };
  window_->MenuItem("&Tools/Resources/Create new database definition file...")->trigger();
  // Made in the user's own definitions folder; the program's stays as shipped.
  EXPECT_TRUE(fs::exists(GetUserDefinitionsFolder() / "mytgt.def"));
  EXPECT_FALSE(fs::exists(root / "definitions" / "mytgt.def"));
  // Asserted because back() on an empty vector is undefined.
  ASSERT_FALSE(Seen.empty());
  // rfind with position 0 can match at the very start alone, so this asks whether the message
  // begins with these words; what follows them is left open.
  EXPECT_EQ(Seen.back().rfind("New target DBMS has been added.", 0), 0u);
  const std::vector<std::string> types = Captions("&Tools/Resources/Manage data types");
  EXPECT_NE(std::find(types.begin(), types.end(), "My Target"), types.end());
  EXPECT_EQ(Captions("&File/&Import database/My/My Target"),
            (std::vector<std::string>{"Import from My Target database...", "Import My Target SQL file..."}));
}

// A recent file opens from the start, without a project, and the list keeps
// only files that opened.
TEST_F(MainWindowStateTest, RecentFilesOpenWithoutAProject) {
  const fs::path file = SampleCopy();
  window_->RecentFiles().AddFile(file);
  window_->RefreshUserInterface();
  ASSERT_EQ(window_->RecentFiles().Items().size(), 1u);
  QAction* recent = window_->RecentFiles().Items().front();
  EXPECT_TRUE(recent->isEnabled());
  recent->trigger();
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(Active()->FileName(), file);
  // The item is fetched again rather than reached through the old pointer, so the test does not
  // depend on the list keeping its actions when a file opens.
  EXPECT_TRUE(window_->RecentFiles().Items().front()->isEnabled());
}

// Refusing the conversion must leave the window as it was before: no project, nothing added to the
// recent files, the idle text back in the progress field and the open command ready for another
// try.
TEST_F(MainWindowStateTest, NoToTheConversionOpensNothing) {
  const fs::path file = OldFixture("shop30.vlz");
  BoxAnswer = "No";
  try {
    window_->OpenProject(file);
    // Reached if nothing was thrown. It records the failure and lets the test go on to the state
    // checks; an exception of another type passes the handler and fails the test as well.
    ADD_FAILURE() << "the refused conversion opened the file";
  } catch (const EVELError& e) {
    EXPECT_STREQ(e.what(), kConversionCancelled);
  }
  EXPECT_EQ(Active(), nullptr);
  EXPECT_TRUE(window_->RecentFiles().Items().empty());
  EXPECT_EQ(FromQString(window_->pProgressBarText->text()), "No active project");
  EXPECT_TRUE(window_->MenuItem("&File/&Open project...")->isEnabled());
}

// A version-2 file: the box names the backup the converter writes, the target
// is asked, the notes become warnings, and the old style is kept.
TEST_F(MainWindowStateTest, AVersionTwoFileIsConvertedWithItsBoxesAndOldStyle) {
  const fs::path file = OldFixture("shop20.vlz");
  BoxAnswer = "Yes";
  // Set up before the opening, because the texts wanted are painted while OpenProject is still
  // running.
  TPaintedTexts progress(window_->pProgressBarText);
  window_->OpenProject(file);
  ASSERT_NE(Active(), nullptr);

  const std::string v2 = Version2ConversionText(file, fs::path(dir_) / "shop20 varlov21.vlz");
  EXPECT_NE(v2.find("The backup file is named \"" + (fs::path(dir_) / "shop20 varlov21.vlz").string() + "\"."),
            std::string::npos);
  // The box shows the text's CR LF line breaks as plain ones.
  std::string shown = v2;
  // Erasing one character at the match removes the CR and keeps the LF. With "a\r\nb" the match is
  // at 1, the text becomes "a\nb", and the search goes on from 1 and finds no more.
  for (std::size_t at = shown.find("\r\n"); at != std::string::npos; at = shown.find("\r\n", at))
    shown.erase(at, 1);
  const auto v2At = std::find(Seen.begin(), Seen.end(), shown);
  ASSERT_NE(v2At, Seen.end());
  // The entry after the question is read next, so it must exist. The assertion before this one has
  // to come first, since an end iterator must not be advanced.
  ASSERT_NE(v2At + 1, Seen.end());
  // The choice of the target must follow the question directly, with no other box in between.
  EXPECT_EQ(*(v2At + 1), "Target: Select new target DBMS");
  EXPECT_TRUE(fs::exists(fs::path(dir_) / "shop20 varlov21.vlz"));
  // The last four boxes are checked by position, so their order counts too: the success message,
  // two explanations known by their opening words, and the general note on the conversion.
  const std::vector<std::string> closing(Seen.end() - 4, Seen.end());
  EXPECT_EQ(closing[0], "Conversion was successful. You can find the conversion messages in the messages list.");
  EXPECT_EQ(closing[1].rfind("In the old version of Varlo for Zavuradir, a foreign key", 0), 0u);
  EXPECT_EQ(closing[2].rfind("In Varlo version 4 and higher", 0), 0u);
  EXPECT_EQ(closing[3], kConvertedInfo);

  // The preferences are kept as text, so the switches compare with "1" and "0". This group is what
  // sets a version-2 file apart; a file of format 5.1 gets the gradient from it but not the
  // indicator bitmaps.
  const TVELDisplayPreferences& preferences = Active()->Diagrams.DisplayPreferences;
  EXPECT_EQ(preferences.GetValue("IndicatorBitmaps"), "1");
  EXPECT_EQ(preferences.GetValue("UseIndicatorLine"), "0");
  EXPECT_EQ(preferences.GetValue("IndicatorPosition"), "0");
  EXPECT_EQ(preferences.GetValue("UseGradient"), "1");

  // The intersection entity sits between its two entities, its mark gone.
  auto* r = dynamic_cast<TVELEntity*>(Active()->DataDictionary.FindByName("R"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ToDo, "");
  TVELDiagram* main = Active()->Diagrams.GetMainDiagram();
  // A shape is found in the diagram by the ID of its model object, which is how the dictionary's
  // entities lead to their boxes.
  auto* shape = dynamic_cast<TDGControl*>(main->FindObjectByID(r->ID));
  auto* e = dynamic_cast<TDGControl*>(main->FindObjectByID(Active()->DataDictionary.FindByName("E")->ID));
  auto* f = dynamic_cast<TDGControl*>(main->FindObjectByID(Active()->DataDictionary.FindByName("F")->ID));
  ASSERT_TRUE(shape && e && f);
  // Halfway, give or take the pixel an odd size rounds away.
  EXPECT_NEAR(shape->GetCenter().X, (e->GetCenter().X + f->GetCenter().X) / 2, 1);
  EXPECT_NEAR(shape->GetCenter().Y, (e->GetCenter().Y + f->GetCenter().Y) / 2, 1);

  // Every note left by the converter is a warning now, and on no object any more.
  const TVELMessagesPanel& panel = window_->MessagesPanel();
  // A note counts when its message is a warning and points to an object; the right text under
  // another kind or without an object is not enough.
  std::vector<std::string> warnings;
  for (int i = 0; i < panel.Count(); ++i)
    if (panel.Message(i).Kind == TVELMessageKind::Warning && panel.Message(i).Object != nullptr)
      warnings.push_back(panel.Message(i).Text);
  // Neighbouring literals join into one string, so the list holds two notes, the first ending with
  // "TEXT". Each must match in full, but the order of the messages does not matter.
  for (const char* note : {"No exact match found for source data type \"MONEYBAGS\". Overall default data type will be "
                           "used:\"TEXT\".",
                           "1:1 or 0:1 relationship. It was not clear which entity was the parent and which entity "
                           "was the child. User selected one entity to become the parent."})
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), note), warnings.end()) << note;
  TVELObjectRefs entities;
  Active()->DataDictionary.GetEntities(entities);
  for (TVELNamedObject* object : entities)
    if (auto* entity = dynamic_cast<TVELEntity*>(object))
      for (int i = 0; i < entity->Attributes.Count(); ++i) EXPECT_EQ(entity->GetAttribute(i)->ToDo, "");

  // The progress showed as the file was read.
  ASSERT_FALSE(progress.Texts.empty());
  EXPECT_EQ(progress.Texts.front(), "Opening project...");
  // This prefix has two dots and then two spaces, while the first text has three dots. They differ
  // at the eighteenth character, so "Opening project..." cannot satisfy the search and a later
  // progress text must have been painted.
  EXPECT_NE(std::find_if(progress.Texts.begin(), progress.Texts.end(),
                         [](const std::string& text) { return text.rfind("Opening project..  ", 0) == 0; }),
            progress.Texts.end());
  EXPECT_EQ(FromQString(window_->pProgressBarText->text()), "");
  EXPECT_EQ(window_->RecentFiles().Items().size(), 1u);
}

// The counterpart of the version-2 test: this file is converted too, but without the converter's
// success message and without the old indicator style.
TEST_F(MainWindowStateTest, AFormat51FileGetsTheGradientOnly) {
  UseDataCopy();
  BoxAnswer = "Yes";
  window_->OpenProject(OldFixture("items51.vlz"));
  ASSERT_NE(Active(), nullptr);
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(Seen.back(), kConvertedInfo);
  EXPECT_FALSE(IsSeen("Conversion was successful. You can find the conversion messages in the messages list."));
  const TVELDisplayPreferences& preferences = Active()->Diagrams.DisplayPreferences;
  EXPECT_EQ(preferences.GetValue("UseGradient"), "1");
  // The claim is just that the old style was not switched on; whether the value is "0" or not set
  // at all is left open.
  EXPECT_NE(preferences.GetValue("IndicatorBitmaps"), "1");
}

// Makes a file of a newer format out of one the program has just saved, so that nothing but the
// version number differs from a file it can read.
TEST_F(MainWindowStateTest, ANewerFileIsAnnouncedThenOpened) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  const fs::path file = fs::path(dir_) / "newer.vlz";
  Active()->SetFileName(file);
  ASSERT_TRUE(Active()->Save());
  // Closed first, so that the project found active after the next opening can't be the one that
  // was saved.
  Active()->Close();
  std::string bytes = ReadBytes(file);
  const std::size_t at = bytes.find("<FILEFORMATVERSION>60<");
  ASSERT_NE(at, std::string::npos);
  // The tag <FILEFORMATVERSION> is 19 characters long, so at + 19 is the first digit of "60". Two
  // characters replace two, and the length of the file stays the same.
  bytes.replace(at + 19, 2, "61");
  WriteBytes(file, bytes);

  // Emptied here, because the comparison below takes the whole list: the warning must come exactly
  // once and with no other box.
  Seen.clear();
  window_->OpenProject(file);
  EXPECT_EQ(Seen, std::vector<std::string>{kNewerVersionWarning});
  ASSERT_NE(Active(), nullptr);
  EXPECT_NE(Active()->Diagrams.GetMainDiagram(), nullptr);
}

// The wheel turns what lies under the pointer: over the diagram it scrolls by
// the system's lines of 12 pixels or zooms with Ctrl; over the messages list
// it scrolls only the list.
TEST_F(MainWindowStateTest, TheWheelScrollsOrZoomsWhatIsUnderThePointer) {
  window_->OpenProject(SampleCopy());
  ASSERT_NE(Active(), nullptr);
  TVELDiagram* diagram = Active()->GetActiveDiagram();
  // A shape far out gives the diagram room to scroll both ways.
  auto* far = diagram->CreateObject<TDGTextAreaControl>();
  far->SetBounds(4000, 4000, 100, 50);
  TDiagramView* view = window_->CurrentDiagramView();
  ASSERT_NE(view, nullptr);
  view->resize(400, 300);
  QApplication::processEvents();
  // The events were processed first so that the scroll ranges match the new size. A scroll bar
  // cuts a value down to its range, so 500 set too early could end up smaller.
  QScrollBar* vertical = view->verticalScrollBar();
  QScrollBar* horizontal = view->horizontalScrollBar();
  vertical->setValue(500);
  horizontal->setValue(500);
  // With the usual three lines per notch this makes 36, so the vertical bar goes from 500 to 536
  // and the horizontal one from 500 to 464.
  const int step = QApplication::wheelScrollLines() * 12;

  Wheel(view->viewport(), -120, Qt::NoModifier);  // towards the user: down
  EXPECT_EQ(vertical->value(), 500 + step);
  Wheel(view->viewport(), 120, Qt::ShiftModifier);  // away, sideways: left
  EXPECT_EQ(horizontal->value(), 500 - step);
  EXPECT_EQ(vertical->value(), 500 + step);

  const int zoom = diagram->Zoom;
  Wheel(view->viewport(), 120, Qt::ControlModifier);
  // The integer division drops the units, so the zoom lands on a multiple of ten: 100 goes to 110,
  // and 105 also goes to 110. The notch back gives 100 in both cases, so an odd zoom is not
  // restored.
  EXPECT_EQ(diagram->Zoom, zoom / 10 * 10 + 10);
  EXPECT_EQ(FromQString(window_->pZoomPercentage->text()), std::to_string(diagram->Zoom) + "%");
  Wheel(view->viewport(), -120, Qt::ControlModifier);
  EXPECT_EQ(diagram->Zoom, zoom / 10 * 10);

  TVELMessagesPanel& panel = window_->MessagesPanel();
  // Two hundred lines are more than the list can show at once, which gives it something to scroll.
  for (int i = 0; i < 200; ++i) panel.AddMessage(TVELMessageKind::Info, nullptr, "line " + std::to_string(i));
  window_->DockPanel(0)->show();
  QApplication::processEvents();
  QScrollBar* list = panel.Box()->verticalScrollBar();
  // The list is put at its top, because at its end a notch downwards would have nowhere to go.
  list->setValue(0);
  // Read after the panel is shown, since the dock takes room from the diagram and may shift its
  // scroll position.
  const int diagramTop = vertical->value();
  Wheel(panel.Box()->viewport(), -120, Qt::NoModifier);
  EXPECT_GT(list->value(), 0);
  EXPECT_EQ(vertical->value(), diagramTop);
}

// A drag of an entity is one undoable "move objects"; undone, the entity is
// back and nothing is left to undo.
TEST_F(MainWindowStateTest, DraggingAnEntityIsUndoneAsOneMove) {
  TDiagramView* view = OpenSampleAtOrigin();
  ASSERT_NE(view, nullptr);
  TVELDiagram* diagram = Active()->GetActiveDiagram();
  // The loop below assigns in its condition, so the pointer holds the result of the last cast: the
  // first entity box if there is one, otherwise null.
  TDGEntityControl* box = nullptr;
  for (TDGControl* control : diagram->Controls())
    if ((box = dynamic_cast<TDGEntityControl*>(control)) != nullptr) break;
  ASSERT_NE(box, nullptr);
  // Copied before the drag, as the numbers the undo has to bring back.
  const int32_t left = box->Left, top = box->Top;
  // A point just inside the box. It can serve as a view position because the helper has made
  // pixels and diagram units the same.
  const QPoint from(left + 10, top + 8);
  QWidget* viewport = view->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
  // Four moves lead to an offset of (40, 20), where the button is released. A drag made of several
  // moves must still give a single undo step.
  for (int i = 1; i <= 4; ++i) QTest::mouseMove(viewport, from + QPoint(10 * i, 5 * i));
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 20));
  // Without a real move there would be nothing to undo, and the checks below would have no
  // meaning.
  ASSERT_NE(box->Left, left);

  // The caption names the step to be undone, so finding the item by this path already proves what
  // was recorded. With nothing left the caption is plain "Undo" and the item is disabled.
  QAction* undo = window_->MenuItem("&Edit/Undo move objects");
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(undo->isEnabled());
  undo->trigger();
  // The undo may have put new shapes in place of the old: look the entity up again.
  diagram = Active()->GetActiveDiagram();
  auto* again = dynamic_cast<TDGControl*>(diagram->FindObjectByID(box->GetModelID()));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Left, left);
  EXPECT_EQ(again->Top, top);
  QAction* plain = window_->MenuItem("&Edit/Undo");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->isEnabled());
}

// A connector's route changed by hand is one "move relationship"; grabbed
// and let go unchanged, it leaves nothing to undo.
TEST_F(MainWindowStateTest, AConnectorMovedByHandIsUndoneAndAnUnchangedOneLeavesNothing) {
  window_->OpenProject(SampleCopy());
  ASSERT_NE(Active(), nullptr);
  TVELDiagram* diagram = Active()->GetActiveDiagram();
  ASSERT_FALSE(diagram->Connectors().empty());
  TDGConnector* line = diagram->Connectors().front();
  // The ID and the route are kept as values, because after the undo the connector is looked up
  // anew and compared with them.
  const int32_t id = line->GetModelID();
  const std::string route = line->GetText();
  TVELUndoList& undo = window_->UndoList();

  // The two callbacks are called directly, in the order a drag uses them: the first comes while
  // the route is still the old one, the second when it is finished. With no change in between, no
  // undo step may remain.
  diagram->OnBeforeSegmentDrag(line);
  diagram->OnSegmentDragged(line);
  EXPECT_EQ(undo.Count(), 0);

  diagram->OnBeforeSegmentDrag(line);
  line->MoveBy(30, 40);
  diagram->OnSegmentDragged(line);
  ASSERT_NE(line->GetText(), route);
  QAction* item = window_->MenuItem("&Edit/Undo move relationship");
  ASSERT_NE(item, nullptr);
  item->trigger();
  TDGConnector* again = nullptr;
  // The connectors are fetched from the diagram again and matched by model ID, so the old pointer
  // is not needed after the undo.
  for (TDGConnector* connector : Active()->GetActiveDiagram()->Connectors())
    if (connector->GetModelID() == id) again = connector;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetText(), route);
  EXPECT_EQ(undo.Count(), 0);
}

// The button shows the name of the active diagram and opens a list of all diagrams; a pick from it
// must change both the active diagram and the button's caption.
TEST_F(MainWindowStateTest, TheDiagramButtonListsTheDiagramsAndActivatesThePick) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  TVELDiagram* second = Active()->Diagrams.AddDiagram();
  second->SetName("Second & more");
  // The diagram was added straight to the project, so the window has to be told before its list
  // and pages can show it. The main diagram stays active.
  window_->ProjectLoaded(Active());
  EXPECT_EQ(FromQString(window_->bDiagram->text()), "Main Diagram");
  QTest::mouseClick(window_->bDiagram, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->PopupDiagrams->isVisible(); }));
  const QList<QAction*> items = window_->PopupDiagrams->actions();
  // The count is asserted because the items are then read by index.
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "Main Diagram");
  // Triggering an action from code does not close the menu it belongs to, so the popup is hidden
  // by hand afterwards.
  items[1]->trigger();
  window_->PopupDiagrams->hide();
  EXPECT_EQ(Active()->GetActiveDiagram(), second);
  // Qt takes a single ampersand in a button's text as the mark of an access key and does not show
  // it. Doubled, it appears as one, as the diagram's name needs.
  EXPECT_EQ(FromQString(window_->bDiagram->text()), "Second && more");
  Screenshot(*window_, "second_diagram");
}

// Each tool shows its cursor over the diagram; the hand closes while it pans
// and opens again at the release, and a pan with Ctrl ends on the tool's own.
TEST_F(MainWindowStateTest, ToolsAndPanningShowTheirCursors) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  TDiagramView* view = window_->CurrentDiagramView();
  ASSERT_NE(view, nullptr);
  // The buttons are indexed by the value of the enumeration, so their order must follow that of
  // TDrawingTool.
  auto tool = [this](TDrawingTool t) { window_->ToolButtons[static_cast<std::size_t>(t)]->trigger(); };
  // Slot 0 is the system's arrow and the other slots are bitmap cursors. That is why the shape is
  // checked apart from the slot: it shows that the view has really received the cursor.
  const struct {
    TDrawingTool tool;
    int slot;
  } cases[] = {{TDrawingTool::Entity, 5},   {TDrawingTool::IdentifyingRelationship, 6},
               {TDrawingTool::SubCategory, 7}, {TDrawingTool::TextArea, 8},
               {TDrawingTool::GroupBox, 12}, {TDrawingTool::Hand, 10},
               {TDrawingTool::Pointer, 0}};
  for (const auto& c : cases) {
    tool(c.tool);
    EXPECT_EQ(window_->CursorSlot, c.slot);
    EXPECT_EQ(view->cursor().shape(), c.slot == 0 ? Qt::ArrowCursor : Qt::BitmapCursor);
  }

  tool(TDrawingTool::Hand);
  QWidget* viewport = view->viewport();
  // The Hand tool waits with slot 10, the open hand, and holds slot 11 while the button is down.
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  EXPECT_EQ(window_->CursorSlot, 11);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(210, 205));
  EXPECT_EQ(window_->CursorSlot, 10);

  tool(TDrawingTool::Pointer);
  // With Ctrl held, the Pointer tool pans as well. At the release the cursor must return to slot
  // 0, not to the open hand of slot 10.
  QTest::mousePress(viewport, Qt::LeftButton, Qt::ControlModifier, QPoint(200, 200));
  QTest::mouseMove(viewport, QPoint(220, 210));
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ControlModifier, QPoint(220, 210));
  EXPECT_EQ(window_->CursorSlot, 0);

  // The click of an insert tool on the diagram ends with the pointer.
  tool(TDrawingTool::TextArea);
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
  EXPECT_EQ(window_->DrawingTool, TDrawingTool::Pointer);
  EXPECT_EQ(window_->CursorSlot, 0);
  EXPECT_FALSE(Active()->GetActiveDiagram()->InsertMode);

  // A change of diagram brings the pointer back.
  tool(TDrawingTool::Entity);
  window_->DiagramPanStateChanged(nullptr, 0);
  TVELDiagram* second = Active()->Diagrams.AddDiagram();
  window_->ProjectLoaded(Active());
  // The new page must be there before it is chosen, hence ProjectLoaded first: a tab widget
  // ignores an index it does not have. Page 1 belongs to the second diagram.
  window_->DiagramPages->setCurrentIndex(1);
  ASSERT_EQ(Active()->GetActiveDiagram(), second);
  EXPECT_EQ(window_->CursorSlot, 0);
}

// The highlight button keeps the tool until a kind is chosen from its drop-down.
TEST_F(MainWindowStateTest, TheHighlightDropDownSetsTheKindAndTheTool) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  window_->ToolButtons[static_cast<std::size_t>(TDrawingTool::Highlight)]->trigger();
  // Pressing the button merely opens the list. Until a kind is chosen, the Pointer tool stays
  // active and its button stays checked.
  EXPECT_EQ(window_->DrawingTool, TDrawingTool::Pointer);
  EXPECT_TRUE(window_->ToolButtons[0]->isChecked());
  // The list opens through the event loop, so the test waits for it; qWaitFor keeps processing
  // events until the condition holds or its time is up.
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->PopupHighlightRelatedObjects->isVisible(); }));
  QAction* parents = TFormMain::PopupMenuItem(window_->PopupHighlightRelatedObjects, "Highlight parents");
  ASSERT_NE(parents, nullptr);
  parents->trigger();
  window_->PopupHighlightRelatedObjects->hide();
  EXPECT_EQ(window_->DrawingTool, TDrawingTool::Highlight);
  // Kind 0 stands for the parents, the entry triggered above.
  EXPECT_EQ(Active()->GetActiveDiagram()->HighlightKind, 0);
  EXPECT_TRUE(Active()->GetActiveDiagram()->HighlightMode);
  EXPECT_EQ(window_->CursorSlot, 13);
}

// An attribute linked to a package that is gone is offered for deletion when
// the project has been read; Yes deletes it, No keeps it.
TEST_F(MainWindowStateTest, AttributesOfAMissingPackageAreOfferedForDeletion) {
  const std::string question =
      "The project contains attributes linked to non existing packages or non existing package items. Would you "
      "like to delete these attributes?";
  // Both answers go through the same steps. Each round builds and saves its own project under the
  // same file name, so the second does not depend on what the first deleted.
  for (const char* answer : {"No", "Yes"}) {
    SCOPED_TRACE(answer);
    // Set back before the preparation, so that the answer under test applies to nothing but the
    // reopening of the saved file.
    BoxAnswer = "No";
    window_->OpenProject("");
    ASSERT_NE(Active(), nullptr);
    TVELEntity* entity = AddNamedEntity(Active()->DataDictionary, "E");
    AddTypedAttribute(*entity, "Id", "INTEGER");
    TVELAttribute* code = AddTypedAttribute(*entity, "Code", "INTEGER");
    // The project has no package of this name, so the link leads nowhere once the file is read
    // again.
    code->SetPackageName("Gone");
    code->PackageItem = 7;
    const fs::path file = fs::path(dir_) / "packaged.vlz";
    Active()->SetFileName(file);
    ASSERT_TRUE(Active()->Save());

    Seen.clear();
    BoxAnswer = answer;
    window_->OpenProject(file);
    ASSERT_NE(Active(), nullptr);
    EXPECT_TRUE(IsSeen(question));
    auto* reread = dynamic_cast<TVELEntity*>(Active()->DataDictionary.FindByName("E"));
    ASSERT_NE(reread, nullptr);
    // The entity was saved with Id and Code. Yes deletes Code, which has the dead link, and leaves
    // one attribute; No leaves both.
    EXPECT_EQ(reread->Attributes.Count(), std::string(answer) == "Yes" ? 1 : 2);
  }
}

// A right click opens the popup that suits what lies under the pointer: an
// entity's items with its related entities and diagrams, a line's own, and
// the diagram window's popup on the empty place.
TEST_F(MainWindowStateTest, ARightClickOpensThePopupOfWhatIsUnderThePointer) {
  TDiagramView* view = OpenSampleAtOrigin();
  ASSERT_NE(view, nullptr);
  TVELDiagram* diagram = Active()->GetActiveDiagram();
  TDGConnector* line = nullptr;
  // A line from an entity to itself is passed over, because parent and child would then be the
  // same box and the related entity could not be told apart.
  for (TDGConnector* connector : diagram->Connectors())
    if (dynamic_cast<TDGRelationshipConnector*>(connector) != nullptr && !connector->IsSelfConnector()) {
      line = connector;
      break;
    }
  ASSERT_NE(line, nullptr);
  TDGControl* parent = line->FromControl;
  auto* relationship = dynamic_cast<TVELRelationship*>(line->ModelObject);
  ASSERT_TRUE(parent && relationship);
  // A line may be drawn from either side, so its starting end need not be the parent. The IDs
  // decide which end is, and the right click then goes to the parent's box, whose menu must list
  // the child.
  TDGControl* box = relationship->GetParentEntity()->ID == parent->GetModelID() ? parent : line->ToControl;
  auto* entity = dynamic_cast<TVELEntity*>(box->ModelObject);
  ASSERT_NE(entity, nullptr);

  // An item that does not exist is a failure of its own, so a misspelt path can't pass as "not
  // visible". QAction::isVisible tells of the item's own flag, which can still be read after the
  // menu is hidden.
  auto visible = [this](const char* path) {
    QAction* item = TFormMain::PopupMenuItem(window_->PopupMenu, path);
    EXPECT_NE(item, nullptr) << path;
    return item != nullptr && item->isVisible();
  };
  QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(box->Left + 5, box->Top + 5));
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->PopupMenu->isVisible(); }));
  window_->PopupMenu->hide();
  for (const char* path : {"Properties...", "Attributes...", "Table SQL", "Related objects", "In diagrams",
                           "Format/Attribute color settings..."})
    EXPECT_TRUE(visible(path)) << path;
  for (const char* path : {"Edit text...", "Hide relationship", "Routing", "Format/Font...", "Word wrap"})
    EXPECT_FALSE(visible(path)) << path;
  std::vector<std::string> related;
  for (QAction* item : TFormMain::PopupMenuItem(window_->PopupMenu, "Related objects")->menu()->actions())
    related.push_back(FromQString(item->text()));
  const std::string child = relationship->GetChildEntity()->GetQualifiedName() + " (Child)";
  EXPECT_NE(std::find(related.begin(), related.end(), child), related.end()) << child;
  std::vector<std::string> diagrams;
  for (QAction* item : TFormMain::PopupMenuItem(window_->PopupMenu, "In diagrams")->menu()->actions())
    if (!item->isSeparator()) diagrams.push_back(FromQString(item->text()));
  ASSERT_FALSE(diagrams.empty());
  // The diagram that holds the box comes first and the command for managing the occurrences last;
  // what lies between them is left open.
  EXPECT_EQ(diagrams.front(), diagram->Name);
  EXPECT_EQ(diagrams.back(), "Manage occurrences in diagrams...");

  // The popup is asked for directly here, which spares the test from hitting a thin line with the
  // mouse.
  window_->ShowShapePopup(line, QPoint(10, 10));
  window_->PopupMenu->hide();
  EXPECT_TRUE(visible("Hide relationship"));
  EXPECT_TRUE(visible("Routing"));
  EXPECT_FALSE(visible("Attributes..."));
  EXPECT_FALSE(visible("Format/Level"));
  // The items of the Routing submenu stand in the order of the connector's Routing values, so the
  // value serves as the index of the item to be checked.
  EXPECT_TRUE(TFormMain::PopupMenuItem(window_->PopupMenu, "Routing")->menu()->actions().at(line->Routing)->isChecked());

  QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
  // The diagram window's popup is due on an empty place alone, and the sample decides whether (2,
  // 2) is one; otherwise nothing is expected here.
  if (diagram->ObjectAt(2, 2) == nullptr) {
    EXPECT_TRUE(QTest::qWaitFor([this] { return window_->PopupDiagramWindow->isVisible(); }));
    window_->PopupDiagramWindow->hide();
  }
}

// The launchers of the other windows open them on the active project; what
// the target or the diagram does not offer stays out of reach.
TEST_F(MainWindowStateTest, LaunchersOpenTheirWindows) {
  window_->OpenProject(SampleCopy());
  ASSERT_NE(Active(), nullptr);
  std::vector<std::string> opened;
  // Each dialog is noted and closed at once. The text of a message box gets "Box: " in front, so a
  // refusal in place of the window shows up in the comparison with its own words.
  Extra = [&opened](QDialog& dialog) {
    auto* box = dynamic_cast<TFormDialog*>(&dialog);
    opened.push_back(box != nullptr ? "Box: " + FromQString(box->Memo->toPlainText())
                                    : FromQString(dialog.windowTitle()));
    dialog.reject();
    return true;
  };
  // Some of these captions contain a slash themselves, such as "Pre/post generation scripts...",
  // so a path cannot simply be cut at each slash.
  const struct {
    const char* path;
    const char* title;
  } launchers[] = {
      {"&File/Pro&ject options...", "Project options"},
      {"&File/Page setup...", "Page setup"},
      {"D&ictionary/Pre/post generation scripts...", "Pre/post generation scripts"},
      {"&Diagram/Show/hide relationships...", "Show/hide relationships"},
      {"&Diagram/Globally hidden attributes...", "Globally hidden attributes"},
      {"&Diagram/Diagram properties...", "Diagram : Main Diagram"},
      {"D&ictionary/Domains...", "Domains"},
      {"D&ictionary/Views...", "Views"},
  };
  for (const auto& launcher : launchers) {
    opened.clear();
    QAction* item = window_->MenuItem(launcher.path);
    ASSERT_NE(item, nullptr) << launcher.path;
    EXPECT_TRUE(item->isEnabled()) << launcher.path;
    item->trigger();
    // The whole list is compared, so a launcher that opens a second dialog or a message box fails
    // as well.
    EXPECT_EQ(opened, std::vector<std::string>{launcher.title}) << launcher.path;
  }
  // SQLite has no schemas, and the main diagram shows every object already.
  EXPECT_FALSE(window_->MenuItem("D&ictionary/Manage schemas/owners...")->isVisible());
  EXPECT_FALSE(window_->MenuItem("&Diagram/Add/remove objects...")->isEnabled());
}

// A project whose file names the local repository's own target (written by
// an old version) is told so when it opens, and again when it would generate.
TEST_F(MainWindowStateTest, AProjectOnTheRepositoryTargetIsToldOnOpenAndAtGeneration) {
  window_->OpenProject("");
  ASSERT_NE(Active(), nullptr);
  const fs::path file = fs::path(dir_) / "repository-target.vlz";
  // The target is set in the dictionary directly, which gives a file like those of the old version
  // without keeping one among the fixtures.
  Active()->DataDictionary.SetTargetDBMS(kBuiltinRepositoryId);
  Active()->SetFileName(file);
  ASSERT_TRUE(Active()->Save());
  Active()->Close();

  Seen.clear();
  window_->OpenProject(file);
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(std::count(Seen.begin(), Seen.end(), kRepositoryTargetMessage), 1);
  bool generateWindowOpened = false;
  // The handler only watches: it returns false, so the boxes are still answered in the usual way
  // and their texts reach Seen. A dialog that is not a message box is taken for the generation
  // window.
  Extra = [&](QDialog& dialog) {
    generateWindowOpened = generateWindowOpened || dynamic_cast<TFormDialog*>(&dialog) == nullptr;
    return false;
  };
  window_->RefreshUserInterface();
  QAction* generate = window_->MenuItem("D&atabase/Generate database...");
  ASSERT_NE(generate, nullptr);
  if (generate->isEnabled()) generate->trigger();
  // Seen was not cleared since the opening, so the count must go from 1 to 2. If the item were
  // disabled, the trigger would be left out and no second message would come from it.
  EXPECT_EQ(std::count(Seen.begin(), Seen.end(), kRepositoryTargetMessage), 2);
  EXPECT_FALSE(generateWindowOpened);
}
