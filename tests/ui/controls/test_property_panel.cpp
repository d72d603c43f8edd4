#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QtTest/QTest>

#include <map>

#include "model/zNamedObject.h"
#include "ui/controls/crovanectrlsLabeled.h"
#include "ui/controls/zButtonEdit.h"
#include "ui/controls/zPropertiesEditor.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zQtText.h"
#include "zUiTestSupport.h"

namespace {

// An object whose properties are a table: states by name, and a log of the
// writes the panel makes.
class TPanelObject : public TVELNamedObject {
public:
  TPanelObject() : TVELNamedObject(nullptr) {}
  std::map<std::string, std::string, TTextLess> Values;
  std::map<std::string, TVELPropertyState, TTextLess> States;
  TStringList Writes;
  // Writing "AutoInc" as "1" makes "Seed" apply; "0" makes it not apply.
  std::string GetPropertyValue(std::string_view name) const override {
    const auto it = Values.find(std::string(name));
    return it != Values.end() ? it->second : std::string();
  }
  void SetPropertyValue(std::string_view name, std::string_view value) override {
    Writes.push_back(std::string(name) + "=" + std::string(value));
    Values[std::string(name)] = std::string(value);
    if (SameText(name, "AutoInc"))
      States["Seed"] = value == "1" ? TVELPropertyState::Editable : TVELPropertyState::NotApplicable;
  }
  TVELPropertyState GetPropertyState(std::string_view name) const override {
    const auto it = States.find(std::string(name));
    return it != States.end() ? it->second : TVELPropertyState::Editable;
  }
};

class PropertyPanelTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    form_ = std::make_unique<QWidget>();
    form_->resize(420, 300);
    panel_ = new TPropertiesEditor(form_.get());
    other_ = new QLineEdit(form_.get());
    other_->setGeometry(0, 260, 100, 21);
  }
  void TearDown() override {
    form_.reset();
    UiTest::TearDown();
  }
  QWidget* ControlOf(const std::string& property) const {
    for (std::size_t i = 0; i < panel_->Items.size(); ++i)
      if (panel_->Items[i]->PropertyName == property) return panel_->Controls[i];
    return nullptr;
  }
  QLabel* LabelOf(const std::string& property) const {
    for (std::size_t i = 0; i < panel_->Items.size(); ++i)
      if (panel_->Items[i]->PropertyName == property) return panel_->Labels[i];
    return nullptr;
  }
  // Focuses the control and then the other edit, as a user passing through.
  void PassThrough(QWidget* control) {
    control->setFocus();
    other_->setFocus();
  }

  std::unique_ptr<QWidget> form_;
  TPropertiesEditor* panel_ = nullptr;
  QLineEdit* other_ = nullptr;
  TPanelObject object_;
};

}  // namespace

TEST_F(PropertyPanelTest, TwoColumnsLayOutByTheirArithmetic) {
  panel_->AddProperty(1, 1, 0, "Length", "Length", petEdit);
  panel_->AddProperty(1, 2, 0, "Unique", "Unique", petCheckBox);
  panel_->AddProperty(1, 3, 0, "Seed", "Seed", petSpinEdit);
  panel_->AddProperty(1, 3, 0, "Increment", "Increment", petSpinEdit);
  panel_->AddProperty(1, 4, 0, "Collation", "Collation", petDropDownList, "a,b");
  panel_->AddProperty(2, 1, 0, "Folder", "Folder", petDirectoryPicker);
  panel_->AddProperty(2, 2, 0, "Default", "Default", petButtonEdit);
  panel_->resize(400, 200);
  ShowActive(*form_);
  panel_->SetObject(&object_);
  panel_->Relayout();

  EXPECT_EQ(ControlOf("Length")->geometry().topLeft(), QPoint(78, 0));
  EXPECT_EQ(ControlOf("Length")->width(), 118);
  EXPECT_EQ(LabelOf("Length")->text(), QStringLiteral("Length:"));
  EXPECT_EQ(LabelOf("Length")->x(), 0);
  EXPECT_EQ(LabelOf("Length")->y(), (24 - LabelOf("Length")->height()) / 2);
  // A check box stands at the label's place and carries its own caption.
  EXPECT_EQ(ControlOf("Unique")->pos(), QPoint(0, 24));
  EXPECT_TRUE(LabelOf("Unique")->isHidden());
  EXPECT_EQ(LabelOf("Seed")->text(), QStringLiteral("Seed, increment:"));
  EXPECT_TRUE(LabelOf("Increment")->isHidden());
  EXPECT_EQ(ControlOf("Seed")->geometry(), QRect(78, 48, 59, ControlOf("Seed")->height()));
  EXPECT_EQ(ControlOf("Increment")->geometry().topLeft(), QPoint(137, 48));
  EXPECT_EQ(ControlOf("Collation")->y(), 72);
  EXPECT_EQ(LabelOf("Folder")->x(), 204);
  // Pickers and button edits leave room for their bound button.
  EXPECT_EQ(ControlOf("Folder")->geometry(), QRect(282, 0, 118 - 24, ControlOf("Folder")->height()));
  auto* buttonEdit = dynamic_cast<TVELButtonEdit*>(ControlOf("Default"));
  EXPECT_EQ(buttonEdit->BoundButton()->objectName(), QStringLiteral("btnDefault"));
  EXPECT_EQ(buttonEdit->BoundButton()->text(), QStringLiteral("..."));
  EXPECT_EQ(buttonEdit->BoundButton()->x(), 282 + 94 + 2);
  EXPECT_TRUE(panel_->Caption().isEmpty());

  // A row whose only item does not apply takes no space.
  object_.States["Unique"] = TVELPropertyState::NotApplicable;
  panel_->Relayout();
  EXPECT_TRUE(ControlOf("Unique")->isHidden());
  EXPECT_EQ(ControlOf("Seed")->y(), 24);
  EXPECT_EQ(ControlOf("Collation")->y(), 48);
  Screenshot(*form_);

  panel_->SetObject(nullptr);
  panel_->Relayout();
  EXPECT_EQ(panel_->Caption(), QStringLiteral("No object selected."));
  for (QWidget* control : panel_->Controls) EXPECT_TRUE(control->isHidden());
  for (QLabel* label : panel_->Labels) EXPECT_TRUE(label->isHidden());
}

TEST_F(PropertyPanelTest, ValuesLoadAndWriteBackByType) {
  panel_->AddProperty(1, 1, 0, "Name", "Name", petEdit);
  panel_->AddProperty(1, 2, 0, "Unique", "Unique", petCheckBox);
  panel_->AddProperty(1, 3, 0, "Kind", "Kind", petDropDownList, "Alpha,Beta");
  panel_->AddProperty(1, 4, 0, "Items", "Items", petSpinEdit);
  panel_->AddProperty(1, 5, 0, "Created", "Created", petDateTime);
  panel_->AddProperty(1, 6, 0, "Tree", "Tree", petImageComboBox, "a.*b,a.c");
  panel_->AddProperty(1, 7, 0, "Note", "Note", petMemo);
  object_.Values = {{"Name", "Orders"}, {"Unique", "1"}, {"Kind", "gamma"}, {"Items", "(auto)"}, {"Tree", "c"}};
  object_.States["Name"] = TVELPropertyState::ReadOnly;
  object_.States["Kind"] = TVELPropertyState::ReadOnly;
  object_.States["Unique"] = TVELPropertyState::ReadOnly;
  ShowActive(*form_);
  panel_->resize(400, 250);
  panel_->SetObject(&object_);
  panel_->Relayout();

  EXPECT_FALSE(ControlOf("Name")->isEnabled());
  EXPECT_FALSE(ControlOf("Kind")->isEnabled());
  EXPECT_TRUE(ControlOf("Unique")->isEnabled());
  EXPECT_EQ(static_cast<QLineEdit*>(ControlOf("Name"))->text(), QStringLiteral("Orders"));
  EXPECT_EQ(static_cast<QComboBox*>(ControlOf("Kind"))->currentIndex(), -1);
  EXPECT_EQ(dynamic_cast<TVELSpinEdit*>(ControlOf("Items"))->Text(), QStringLiteral("(auto)"));

  auto* tree = static_cast<QComboBox*>(ControlOf("Tree"));
  ASSERT_EQ(tree->count(), 2);
  EXPECT_EQ(tree->itemText(0), QStringLiteral("b"));
  EXPECT_EQ(tree->itemData(0, TPropertiesEditor::kIndentRole).toInt(), 2);
  EXPECT_FALSE(tree->itemIcon(0).isNull());
  EXPECT_EQ(tree->itemText(1), QStringLiteral("c"));
  EXPECT_EQ(tree->itemData(1, TPropertiesEditor::kIndentRole).toInt(), 2);
  EXPECT_TRUE(tree->itemIcon(1).isNull());
  EXPECT_EQ(tree->currentIndex(), 1);

  // Passing through writes back what is there; a list without a choice and
  // a date nobody set write nothing.
  object_.States.clear();
  panel_->Relayout();
  for (const char* property : {"Kind", "Created", "Items"}) PassThrough(ControlOf(property));
  EXPECT_EQ(object_.Writes, (TStringList{"Items=(auto)"}));
  EXPECT_EQ(object_.GetPropertyValue("Kind"), "gamma");
  EXPECT_EQ(object_.GetPropertyValue("Created"), "");

  object_.Writes.clear();
  static_cast<QCheckBox*>(ControlOf("Unique"))->setChecked(false);
  PassThrough(ControlOf("Unique"));
  static_cast<QDateTimeEdit*>(ControlOf("Created"))->setDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
  PassThrough(ControlOf("Created"));
  static_cast<QPlainTextEdit*>(ControlOf("Note"))->setPlainText(QStringLiteral("a\nb"));
  PassThrough(ControlOf("Note"));
  auto* kind = static_cast<QComboBox*>(ControlOf("Kind"));
  kind->setCurrentIndex(1);
  Q_EMIT kind->activated(1);
  EXPECT_EQ(object_.Writes,
            (TStringList{"Unique=0", "Created=2026-03-04 05:06:07", "Note=a\r\nb", "Kind=Beta"}));
}

TEST_F(PropertyPanelTest, ARefusedValueStaysUnstoredAndKeepsTheFocus) {
  panel_->AddProperty(1, 1, 0, "Name", "Name", petEdit);
  panel_->AddProperty(1, 2, 0, "Auto increment", "AutoInc", petEdit);
  panel_->AddProperty(1, 3, 0, "Seed", "Seed", petEdit);
  object_.Values = {{"Name", "Orders"}, {"AutoInc", "1"}};
  int beforeChanges = 0;
  panel_->OnBeforeChange = [&](TPropertiesEditor* sender, TVELNamedObject* object, const std::string& name,
                               const std::string& value) {
    EXPECT_EQ(sender, panel_);
    EXPECT_EQ(object, &object_);
    ++beforeChanges;
    if (name == "Name" && value.empty()) throw EVELError("A name is required.");
  };
  ShowActive(*form_);
  panel_->resize(400, 200);
  panel_->SetObject(&object_);
  panel_->Relayout();
  auto* name = static_cast<QLineEdit*>(ControlOf("Name"));

  name->clear();
  PassThrough(name);
  EXPECT_EQ(prompter_.Log, TStringList{"Error: A name is required."});
  EXPECT_EQ(object_.GetPropertyValue("Name"), "Orders");
  EXPECT_TRUE(name->text().isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name; }));

  // An equal text is written alone: no question, no new layout.
  name->setText(QStringLiteral("Orders"));
  object_.Writes.clear();
  beforeChanges = 0;
  PassThrough(name);
  EXPECT_EQ(object_.Writes, TStringList{"Name=Orders"});
  EXPECT_EQ(beforeChanges, 0);

  // A change that makes another property inapplicable re-lays the panel.
  EXPECT_FALSE(ControlOf("Seed")->isHidden());
  static_cast<QLineEdit*>(ControlOf("AutoInc"))->setText(QStringLiteral("0"));
  PassThrough(ControlOf("AutoInc"));
  EXPECT_TRUE(ControlOf("Seed")->isHidden());
  EXPECT_EQ(beforeChanges, 1);
  EXPECT_EQ(prompter_.Log.size(), 1u);
}
