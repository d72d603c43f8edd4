#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "ui/controls/frmSTD.h"
#include "ui/controls/frmSimple.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zRegistry.h"
#include "zUiTestSupport.h"

namespace {

class TFormEdgeEditor : public TFormSTD {
public:
  explicit TFormEdgeEditor(QWidget* parent, const char* name = "FormEdgeEditor") : TFormSTD(parent, name) {
    eParent = new QLineEdit(Panel1);
    Panel1Layout->addWidget(eParent);
  }
  QLineEdit* eParent;
  std::string Refusal;
  int Applied = 0;
  int Inits = 0;
  int AfterShows = 0;
  bool VisibleAtAfterShow = false;
  // Where the show sequence put the form, before the window mapped.
  QPoint PlacedAt;
  QSize PlacedSize;

protected:
  void InitControls() override {
    ++Inits;
    PlacedAt = pos();
    PlacedSize = size();
  }
  void ApplyChanges() override {
    ++Applied;
    if (!Refusal.empty()) throw EVELError(Refusal);
  }
  void AfterShow() override {
    ++AfterShows;
    VisibleAtAfterShow = isVisible();
  }
};

std::string FormKey(const char* name) { return std::string(kAppRegistryKey) + "\\Forms\\" + name; }

// The stored values of a form, "-" for a missing one.
std::string StoredPlace(const char* name) {
  TVELRegistry registry;
  registry.OpenKey(FormKey(name), true);
  std::string out;
  for (const char* value : {"Left", "Top", "Width", "Height", "WindowState"})
    out += std::string(value) + "=" + (registry.ValueExists(value) ? registry.ReadString(value) : "-") + " ";
  return out;
}

void StorePlace(const char* name, int left, int top) {
  TVELRegistry registry;
  registry.OpenKey(FormKey(name), true);
  registry.WriteInteger("Left", left);
  registry.WriteInteger("Top", top);
  registry.CloseKey();
}

class BaseFormTest : public UiTest {
protected:
  // Where a form of the size it had when it was placed stands centred.
  QPoint CentredOnMain(const QSize& size) const {
    return {main_->x() + (main_->width() - size.width()) / 2, main_->y() + (main_->height() - size.height()) / 2};
  }
};

}  // namespace

TEST_F(BaseFormTest, ButtonsStandFromTheRightAndHelpOnlyWithAHelpProperty) {
  for (bool withHelp : {true, false}) {
    TFormEdgeEditor form(main_.get());
    if (withHelp) form.HelpTopic = "entity";
    form.show();
    const int w = form.pButtons->width();
    EXPECT_EQ(form.pButtons->height(), 41);
    EXPECT_EQ(form.bOK->geometry(), QRect(withHelp ? w - 243 : w - 163, 6, 75, 25)) << withHelp;
    EXPECT_EQ(form.bCancel->geometry(), QRect(withHelp ? w - 163 : w - 83, 6, 75, 25)) << withHelp;
    EXPECT_EQ(form.bHelp->isHidden(), !withHelp);
    if (withHelp) {
      EXPECT_EQ(form.bHelp->geometry(), QRect(w - 83, 6, 75, 25));
    }
    Screenshot(form, withHelp ? "_help" : "_nohelp");
  }
}

TEST_F(BaseFormTest, PlaceIsStoredPerFormNameAndReopensThere) {
  {
    TFormEdgeEditor form(main_.get());
    form.show();
    EXPECT_EQ(form.PlacedAt, CentredOnMain(form.PlacedSize));  // nothing stored yet
    EXPECT_EQ(form.pos(), form.PlacedAt);
    EXPECT_EQ(form.size(), form.PlacedSize);
    form.move(300, 200);
    form.resize(520, 410);
  }
  EXPECT_EQ(StoredPlace("FormEdgeEditor"), "Left=300 Top=200 Width=520 Height=410 WindowState=0 ");
  TFormEdgeEditor again(main_.get());
  again.show();
  EXPECT_EQ(again.pos(), QPoint(300, 200));
  EXPECT_EQ(again.size(), QSize(520, 410));
}

TEST_F(BaseFormTest, FixedBorderStoresNoSizeAndSimpleFormsNoState) {
  {
    TFormSTDDialog form(main_.get(), "FormFixedDialog");
    form.show();
    form.move(310, 210);
  }
  EXPECT_EQ(StoredPlace("FormFixedDialog"), "Left=310 Top=210 Width=- Height=- WindowState=0 ");
  {
    TFormSimple form(main_.get(), "FormSimpleSized");
    form.show();
    form.move(320, 220);
    form.resize(400, 300);
  }
  EXPECT_EQ(StoredPlace("FormSimpleSized"), "Left=320 Top=220 Width=400 Height=300 WindowState=- ");
}

TEST_F(BaseFormTest, StoreFormPositionFalseNeitherReadsNorWrites) {
  StorePlace("FormUnstored", 300, 200);
  {
    TFormEdgeEditor form(main_.get(), "FormUnstored");
    form.StoreFormPosition = false;
    form.show();
    EXPECT_EQ(form.pos(), CentredOnMain(form.PlacedSize));
    form.move(350, 250);
  }
  EXPECT_EQ(StoredPlace("FormUnstored"), "Left=300 Top=200 Width=- Height=- WindowState=- ");
}

TEST_F(BaseFormTest, MaximisedFormStoresStateTwoAndReopensMaximised) {
  {
    TFormEdgeEditor form(main_.get(), "FormMaximised");
    form.show();
    form.setWindowState(Qt::WindowMaximized);
  }
  EXPECT_NE(StoredPlace("FormMaximised").find("WindowState=2"), std::string::npos);
  TFormEdgeEditor again(main_.get(), "FormMaximised");
  again.show();
  EXPECT_TRUE(again.isMaximized());
}

TEST_F(BaseFormTest, CornerThatLeavesNoReachableStripIsCentred) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  struct TCase {
    QPoint Stored;
    bool Kept;
  };
  const TCase cases[] = {
      {{300, 200}, true},
      {{screen.right() - 10, 200}, true},       // the strip still reaches the screen
      {{screen.right() + 1, 200}, false},       // on the right edge of the union
      {{200, screen.bottom() + 1}, false},      // on the bottom edge
      {{5000, 5000}, false},                    // a monitor that is gone
      {{-400, 100}, false},
      {{0, 0}, false},                          // what a form never stored reads
  };
  for (const TCase& c : cases) {
    StorePlace("FormEdgeEditor", c.Stored.x(), c.Stored.y());
    TFormEdgeEditor form(main_.get());
    form.show();
    EXPECT_EQ(form.pos(), c.Kept ? c.Stored : CentredOnMain(form.PlacedSize)) << c.Stored.x() << "," << c.Stored.y();
  }
}

TEST_F(BaseFormTest, WithoutAMainWindowNothingIsLoadedOrCentred) {
  StorePlace("FormEdgeEditor", 300, 200);
  AppContext().MainWindow = nullptr;
  TFormEdgeEditor form(nullptr);
  form.move(40, 30);
  form.show();
  EXPECT_EQ(form.pos(), QPoint(40, 30));
}

TEST_F(BaseFormTest, RefusedApplyShowsItsMessageOnceAndKeepsTheDialogOpen) {
  TFormEdgeEditor form(main_.get());
  form.Refusal = "Parent entity is required.";
  int result = -1;
  OnModal([&](QDialog&) {
    QTest::keyClicks(form.eParent, "CUSTOMER");
    QTest::mouseClick(form.bOK, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.eParent->text(), "CUSTOMER");
    QTest::mouseClick(form.bCancel, Qt::LeftButton);
  });
  result = RunModal(form);
  EXPECT_EQ(prompter_.Log, (TStringList{"Error: Parent entity is required."}));
  EXPECT_EQ(form.Applied, 1);  // Cancel does not apply
  EXPECT_EQ(result, mrCancel);
  EXPECT_FALSE(form.isVisible());

  form.Refusal.clear();
  OnModal([&](QDialog&) { QTest::mouseClick(form.bOK, Qt::LeftButton); });
  EXPECT_EQ(RunModal(form), mrOK);
  EXPECT_EQ(form.Applied, 2);
}

TEST_F(BaseFormTest, EscAndTheCloseBoxTakeTheCancelPath) {
  TFormEdgeEditor form(main_.get());
  OnModal([&](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_EQ(RunModal(form), mrCancel);
  OnModal([&](QDialog& dialog) { dialog.close(); });
  EXPECT_EQ(RunModal(form), mrCancel);
  EXPECT_EQ(form.Applied, 0);
}

TEST_F(BaseFormTest, InitControlsRunsOnEveryShowAndAfterShowOnceVisible) {
  TFormEdgeEditor form(main_.get());
  form.show();
  EXPECT_EQ(form.Inits, 1);
  EXPECT_EQ(form.AfterShows, 0);  // posted, not called from the show
  QCoreApplication::processEvents();
  EXPECT_EQ(form.AfterShows, 1);
  EXPECT_TRUE(form.VisibleAtAfterShow);
  form.hide();
  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.Inits, 2);
  EXPECT_EQ(form.AfterShows, 2);
}

TEST_F(BaseFormTest, HelpButtonShowsTheTopicThroughTheHelpHook) {
  std::string shown;
  AppContext().HelpHook = [&](std::string_view topic) { shown = topic; };
  TFormEdgeEditor form(main_.get());
  form.HelpTopic = "entity_editor";
  form.show();
  QTest::mouseClick(form.bHelp, Qt::LeftButton);
  EXPECT_EQ(shown, "entity_editor");
}

namespace {

class TThrowingWidget : public QWidget {
protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw EVELError("The diagram could not be drawn.");
    return QWidget::event(e);
  }
};

}  // namespace

TEST_F(BaseFormTest, ExceptionsStopAtTheGuardOrTheApplicationsLastNet) {
  EXPECT_FALSE(Guarded([] { throw EVELError("Cannot find file \"/tmp/gone.vlz\"."); }));
  EXPECT_TRUE(Guarded([] {}));
  TThrowingWidget widget;
  QEvent event(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(&widget, &event));
  EXPECT_EQ(prompter_.Log, (TStringList{"Error: Cannot find file \"/tmp/gone.vlz\".",
                                        "Error: The diagram could not be drawn."}));
}
