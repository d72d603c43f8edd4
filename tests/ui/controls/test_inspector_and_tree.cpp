#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QToolButton>
#include <QtTest/QTest>

#include "ui/controls/zObjectsTree.h"
#include "ui/controls/zSettingsListInspector.h"
#include "utils/zGraphicUtils.h"
#include "utils/zQtCanvas.h"
#include "utils/zQtText.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace {

using VK = TInspectorValueKind;
using BS = TInspectorButtonStyle;
using BK = TInspectorButtonKind;

class InspectorTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    inspector_ = std::make_unique<TVELSettingsListInspector>();
    inspector_->CheckBoxes = true;
    inspector_->SetSplitter(210);
    inspector_->OnChange = [this](TVELSettingsListInspector*, const std::string& key) { changes_.push_back(key); };
  }
  void TearDown() override {
    inspector_.reset();
    UiTest::TearDown();
  }
  QWidget* Value(const std::string& key) const {
    QWidget* cell = inspector_->RowEditor(inspector_->RowOfKey(key));
    return cell != nullptr ? cell->findChild<QWidget*>(QStringLiteral("value")) : nullptr;
  }
  TStringList ShownRows() const {
    TStringList rows;
    for (int c = 0; c < inspector_->topLevelItemCount(); ++c) {
      QTreeWidgetItem* category = inspector_->topLevelItem(c);
      rows.push_back(FromQString(category->text(0)));
      for (int k = 0; k < category->childCount(); ++k) rows.push_back("  " + FromQString(category->child(k)->text(0)));
    }
    return rows;
  }

  std::unique_ptr<TVELSettingsListInspector> inspector_;
  TStringList changes_;
};

// A browser's tree: filled by the test itself.
class TTestObjectsTree : public TVELObjectsTree {
public:
  void Rebuild() override { Clear(); }
};

class ObjectsTreeTest : public UiTest {};

}  // namespace

TEST_F(InspectorTest, CategoriesShowTheirVisibleRowsOnly) {
  inspector_->AddItem("Generation", "", BK::None, "", BS::None, VK::None, "");
  inspector_->AddItem("Drop tables", "DROPTABLES", BK::None, "", BS::None, VK::Boolean, "1");
  inspector_->AddItem("Quote names", "QUOTE", BK::None, "", BS::None, VK::Boolean, "");
  inspector_->AddItem("Sequences", "", BK::None, "", BS::None, VK::None, "");
  inspector_->AddItem("Create sequences", "SEQUENCES", BK::None, "", BS::None, VK::Boolean, "1");
  inspector_->AddItem("Generation", "", BK::None, "", BS::None, VK::None, "");
  inspector_->AddItem("Comments", "COMMENTS", BK::None, "", BS::None, VK::Edit, "--");
  inspector_->OnFilterItem = [](TVELSettingsListInspector*, const std::string& key, bool& visible) {
    visible = key != "SEQUENCES" && key != "QUOTE";
  };
  inspector_->Rebuild();
  // Two categories of one caption both show the first one's rows.
  EXPECT_EQ(ShownRows(), (TStringList{"Generation", "  Drop tables", "Generation", "  Drop tables"}));
  EXPECT_TRUE(inspector_->topLevelItem(0)->isExpanded());
  EXPECT_EQ(inspector_->Keys(), (TStringList{"", "DROPTABLES", "QUOTE", "", "SEQUENCES", "", "COMMENTS"}));
  EXPECT_EQ(inspector_->GetValue("COMMENTS"), "--");
  EXPECT_EQ(inspector_->GetValue("NEVERADDED"), "");
  EXPECT_FALSE(inspector_->IsItemVisible("QUOTE"));
  EXPECT_EQ(inspector_->Splitter(), 210);
  EXPECT_TRUE(changes_.empty());

  inspector_->OnFilterItem = nullptr;
  inspector_->Rebuild();
  EXPECT_EQ(ShownRows(), (TStringList{"Generation", "  Drop tables", "  Quote names", "Sequences", "  Create sequences",
                                      "Generation", "  Drop tables", "  Quote names"}));
  inspector_->Clear();
  EXPECT_EQ(inspector_->topLevelItemCount(), 0);
  EXPECT_TRUE(inspector_->Keys().empty());
}

TEST_F(InspectorTest, BooleanRowsStoreDigitsAndFireOnRealChanges) {
  inspector_->AddItem("Options", "", BK::None, "", BS::None, VK::None, "");
  inspector_->AddItem("Quote names", "QUOTE", BK::None, "", BS::None, VK::Boolean, "");
  inspector_->AddItem("Drop tables", "DROP", BK::None, "", BS::None, VK::Boolean, "TRUE");
  inspector_->Rebuild();
  const int quote = inspector_->RowOfKey("QUOTE");
  EXPECT_EQ(inspector_->GetDisplayValue(quote), "False");
  EXPECT_EQ(inspector_->GetDisplayValue(inspector_->RowOfKey("DROP")), "False");
  auto* check = qobject_cast<QCheckBox*>(Value("QUOTE"));
  ASSERT_NE(check, nullptr);
  EXPECT_FALSE(check->isChecked());

  inspector_->SetDisplayValue(quote, "False");
  EXPECT_EQ(inspector_->GetValue("QUOTE"), "0");
  EXPECT_TRUE(changes_.empty());
  check->setChecked(true);
  EXPECT_EQ(inspector_->GetValue("QUOTE"), "1");
  EXPECT_EQ(changes_, TStringList{"QUOTE"});
  inspector_->SetDisplayValue(quote, "true");
  EXPECT_EQ(changes_.size(), 1u);
  inspector_->SetDisplayValue(quote, "maybe");
  EXPECT_EQ(inspector_->GetValue("QUOTE"), "maybe");
  EXPECT_EQ(changes_.size(), 2u);

  // Rebuilding loads the rows without firing.
  inspector_->Rebuild();
  EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(InspectorTest, AllowedValuesStepsAndTheRefusedValue) {
  inspector_->AddItem("Options", "", BK::None, "", BS::None, VK::None, "");
  inspector_->AddItem("Case", "CASE", BK::None, "a,b", BS::DropDown, VK::Edit, "a");
  inspector_->AddItem("Width", "WIDTH", BK::None, "", BS::UpDown, VK::Edit, "7");
  inspector_->AddItem("Name", "NAME", BK::None, "a,b", BS::None, VK::Edit, "a");
  inspector_->Rebuild();
  const int caseRow = inspector_->RowOfKey("CASE");
  EXPECT_THROW(inspector_->SetDisplayValue(caseRow, "c"), EVELError);
  EXPECT_EQ(inspector_->GetValue("CASE"), "a");
  inspector_->SetDisplayValue(caseRow, "B");
  EXPECT_EQ(inspector_->GetValue("CASE"), "B");
  EXPECT_EQ(qobject_cast<QComboBox*>(Value("CASE"))->currentText(), QStringLiteral("b"));

  auto* upDown = qobject_cast<QAbstractSpinBox*>(Value("WIDTH"));
  ASSERT_NE(upDown, nullptr);
  upDown->stepUp();
  EXPECT_EQ(inspector_->GetValue("WIDTH"), "8");
  inspector_->SetDisplayValue(inspector_->RowOfKey("WIDTH"), "x");
  upDown->stepUp();
  EXPECT_EQ(inspector_->GetValue("WIDTH"), "1");
  EXPECT_EQ(upDown->text(), QStringLiteral("1"));

  // A refused text is shown, kept in the editor and not stored.
  ShowActive(*inspector_);
  auto* edit = qobject_cast<QLineEdit*>(Value("NAME"));
  edit->setFocus();
  edit->setText(QStringLiteral("c"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(prompter_.Log, TStringList{"Error: Invalid value."});
  EXPECT_EQ(inspector_->GetValue("NAME"), "a");
  EXPECT_EQ(edit->text(), QStringLiteral("c"));
  EXPECT_EQ(changes_, (TStringList{"CASE", "WIDTH", "WIDTH", "WIDTH"}));
}

TEST_F(InspectorTest, ColourAndFontRowsRunTheirDialogs) {
  inspector_->AddItem("Display", "", BK::None, "", BS::None, VK::None, "");
  inspector_->AddItem("Colour", "COLOR", BK::Color, "", BS::Dialog, VK::None, "clRed");
  inspector_->AddItem("Bad colour", "BAD", BK::Color, "", BS::Dialog, VK::None, "nonsense");
  inspector_->AddItem("Font", "FONT", BK::Font, "", BS::Dialog, VK::None, "DejaVu Sans,8,B,0,clBlack,0");
  inspector_->AddItem("Template", "TEMPLATE", BK::Event, "", BS::Dialog, VK::None, "old");
  inspector_->resize(400, 200);
  inspector_->Rebuild();
  ShowActive(*inspector_);

  const auto swatchColour = [this](const std::string& key) {
    QWidget* swatch = Value(key);
    const QImage image = swatch->grab().toImage();
    return image.pixelColor(6, swatch->height() / 2);
  };
  EXPECT_EQ(swatchColour("COLOR"), QColor(Qt::red));
  EXPECT_EQ(swatchColour("BAD"), QColor(Qt::black));
  EXPECT_EQ(inspector_->GetValue("BAD"), "nonsense");

  OnModal([](QDialog& d) {
    auto& dialog = dynamic_cast<QColorDialog&>(d);
    EXPECT_EQ(dialog.currentColor(), QColor(Qt::black));
    dialog.setCurrentColor(QColor(0, 0, 128));
    d.accept();
  });
  inspector_->EditButtonPressed(inspector_->RowOfKey("BAD"));
  EXPECT_EQ(inspector_->GetValue("BAD"), "clNavy");

  OnModal([](QDialog& d) {
    auto& dialog = dynamic_cast<QFontDialog&>(d);
    EXPECT_TRUE(dialog.currentFont().bold());
    QFont font = dialog.currentFont();
    font.setPointSize(12);
    dialog.setCurrentFont(font);
    d.accept();
  });
  inspector_->EditButtonPressed(inspector_->RowOfKey("FONT"));
  TFont font;
  TextToFont(inspector_->GetValue("FONT"), font);
  EXPECT_EQ(font.Name, "DejaVu Sans");
  EXPECT_EQ(font.Style, fsBold);
  EXPECT_EQ(font.Size, 12);

  inspector_->OnEditButton = [](TVELSettingsListInspector*, const std::string& key, std::string& value) {
    value = key + ":" + value;
  };
  QTest::mouseClick(inspector_->RowEditor(inspector_->RowOfKey("TEMPLATE"))->findChild<QToolButton*>(), Qt::LeftButton);
  EXPECT_EQ(inspector_->GetValue("TEMPLATE"), "TEMPLATE:old");
  EXPECT_EQ(changes_, (TStringList{"BAD", "FONT", "TEMPLATE"}));
  Screenshot(*inspector_);
}

TEST_F(ObjectsTreeTest, CaptionsCountChildrenAndKindTwoSortsByName) {
  auto model = NewModel("full");
  TTestObjectsTree tree;
  TVELTreeNode* entities = tree.AddNode(nullptr, "Entities", 2, nullptr);
  for (const char* name : {"b", "A", "c"}) tree.AddNode(entities, "", 0, AddNamedEntity(*model, name));
  TVELTreeNode* plain = tree.AddNode(nullptr, "Model order", 1, nullptr);
  for (const char* name : {"b", "A", "c"}) tree.AddNode(plain, "", 0, AddNamedEntity(*model, std::string(name) + "2"));
  TVELTreeNode* lower = tree.AddNode(plain, "Entities", 2, nullptr);
  TVELTreeNode* added = tree.AddNode(nullptr, "Added order", 0, nullptr);
  for (const char* name : {"b", "A", "c"}) tree.AddNode(added, "", 0, AddNamedEntity(*model, std::string(name) + "3"));

  const auto texts = [&](const TVELTreeNode* parent) {
    TStringList result;
    for (const auto& child : parent->Children) result.push_back(tree.DoGetText(child.get()));
    return result;
  };
  EXPECT_EQ(texts(entities), (TStringList{"A", "b", "c"}));
  EXPECT_EQ(texts(plain), (TStringList{"b2", "A2", "c2", "Entities"}));
  EXPECT_EQ(texts(added), (TStringList{"b3", "A3", "c3"}));
  for (int i = 0; i < 9; ++i) tree.AddNode(entities, "", 0, AddNamedEntity(*model, "e" + std::to_string(i)));
  tree.AddNode(nullptr, "", 0, nullptr);
  EXPECT_EQ(tree.DoGetText(entities), "Entities (12)");
  EXPECT_EQ(tree.Model().data(tree.Model().IndexOf(entities), Qt::DisplayRole).toString(),
            QStringLiteral("Entities (12)"));
  EXPECT_EQ(tree.DoGetText(lower), "Entities");
  EXPECT_EQ(tree.DoGetText(tree.Model().TopNodes().back().get()), "[nil]");
  tree.ShowChildCount = false;
  EXPECT_EQ(tree.DoGetText(entities), "Entities");

  // Without AutoSort the filler's order stands until it sorts.
  tree.AutoSort = false;
  TVELTreeNode* late = tree.AddNode(nullptr, "Late", 2, nullptr);
  for (const char* name : {"z", "y"}) tree.AddNode(late, "", 0, AddNamedEntity(*model, name));
  EXPECT_EQ(texts(late), (TStringList{"z", "y"}));
  tree.Model().SortChildren(late);
  EXPECT_EQ(texts(late), (TStringList{"y", "z"}));
}

TEST_F(ObjectsTreeTest, FindsNodesLevelsAndTheSelectedObject) {
  auto model = NewModel("full");
  TTestObjectsTree tree;
  TVELEntity* orders = AddNamedEntity(*model, "Orders");
  TVELEntity* absent = AddNamedEntity(*model, "Absent");
  TVELTreeNode* top = tree.AddNode(nullptr, "Diagrams", 0, nullptr);
  TVELTreeNode* folder = tree.AddNode(top, "Main", 0, nullptr);
  TVELTreeNode* leaf = tree.AddNode(folder, "", 0, orders);
  EXPECT_EQ(tree.FindObjectNode(orders), leaf);
  EXPECT_EQ(tree.FindObjectNode(absent), nullptr);
  EXPECT_EQ(tree.FindObjectNode(nullptr), nullptr);
  EXPECT_EQ(tree.GetLevel(top), 0);
  EXPECT_EQ(tree.GetLevel(leaf), 2);
  EXPECT_EQ(tree.GetLevel(nullptr), -1);
  EXPECT_TRUE(tree.HasAncestor(leaf, top));
  EXPECT_TRUE(tree.HasAncestor(leaf, folder));
  EXPECT_FALSE(tree.HasAncestor(top, leaf));
  EXPECT_FALSE(tree.HasAncestor(leaf, leaf));
  EXPECT_EQ(tree.FindChildByCaption(top, "Main"), folder);
  EXPECT_EQ(tree.FindChildByCaption(top, "main"), nullptr);
  EXPECT_EQ(tree.FindChildByCaption(nullptr, "Main"), nullptr);
  EXPECT_EQ(tree.GetNodeCaption(folder), "Main");
  EXPECT_EQ(tree.GetNodeObject(folder), nullptr);
  EXPECT_EQ(tree.GetNodeObject(leaf), orders);

  tree.SetSelectedObject(orders);
  EXPECT_EQ(tree.GetSelectedObject(), orders);
  EXPECT_TRUE(tree.isExpanded(tree.Model().IndexOf(folder)));
  tree.SetSelectedObject(absent);
  EXPECT_EQ(tree.FocusedNode(), leaf);
  tree.setCurrentIndex(tree.Model().IndexOf(folder));
  EXPECT_EQ(tree.GetSelectedObject(), nullptr);
}

TEST_F(ObjectsTreeTest, TypingAheadRunsForwardOverVisibleNodes) {
  auto model = NewModel("full");
  TTestObjectsTree tree;
  TVELTreeNode* entities = tree.AddNode(nullptr, "Entities", 2, nullptr);
  for (const char* name : {"Accounts", "cities", "CUSTOMERS", "Currencies"})
    tree.AddNode(entities, "", 0, AddNamedEntity(*model, name));
  TVELTreeNode* views = tree.AddNode(nullptr, "Views", 2, nullptr);
  TVELTreeNode* hidden = tree.AddNode(views, "", 0, AddNamedEntity(*model, "CurrentView"));
  tree.AddNode(nullptr, "Customs", 0, nullptr);
  tree.expand(tree.Model().IndexOf(entities));
  tree.resize(300, 400);
  ShowActive(tree);
  tree.setCurrentIndex(tree.Model().IndexOf(entities));

  QTest::keyClicks(&tree, QStringLiteral("cu"));
  EXPECT_EQ(tree.DoGetText(tree.FocusedNode()), "Currencies");
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  QTest::keyClicks(&tree, QStringLiteral("cu"));
  EXPECT_EQ(tree.DoGetText(tree.FocusedNode()), "CUSTOMERS");
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  // The collapsed view below is skipped; the search goes on to the caption.
  QTest::keyClicks(&tree, QStringLiteral("cu"));
  EXPECT_NE(tree.FocusedNode(), hidden);
  EXPECT_EQ(tree.GetNodeCaption(tree.FocusedNode()), "Customs");
  Screenshot(tree);
}
