// The object picker of a comparison: what it lists per tab, what OK hands
// back in the model's Selected flags, and the filters it shares for the run.
#include <QPushButton>
#include <QTest>

#include "model/zDomain.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "ui/controls/zUIApplication.h"
#include "ui/dialogs/framFilterGrid.h"
#include "ui/dialogs/frmSelectObjectsFromDD.h"
#include "zModelTestSupport.h"
#include "zUiTestSupport.h"

namespace {

TVELObjectTypes PickerCompareKinds() {
  TVELObjectTypes kinds;
  for (TVELObjectType kind : {TVELObjectType::Entity, TVELObjectType::Relationship, TVELObjectType::Domain,
                              TVELObjectType::Sequence, TVELObjectType::Procedure, TVELObjectType::View})
    kinds.Include(kind);
  return kinds;
}

const char* const kNoCustomers = "NoC+Exclude+And+Table=Name=Starts with=C";

class SelectObjectsFromDDTest : public UiTest {
protected:
  TFixtureTargetsScope targets_;

  void SetUp() override {
    UiTest::SetUp();
    SelectObjectsFiltersText().clear();
  }
  void TearDown() override {
    SelectObjectsFiltersText().clear();
    UiTest::TearDown();
  }

  static std::unique_ptr<TVELDataDictionary> Model(const std::string& target) {
    auto model = NewModel(target);
    TVELEntity* a = AddNamedEntity(*model, "Articles");
    TVELEntity* c = AddNamedEntity(*model, "Customers");
    AddRelationshipBetween(*model, c, a, std::nullopt, "Customers_Articles");
    AddTopObject<TVELView>(*model, "ArticleView");
    AddTopObject<TVELDomain>(*model, "Money");
    AddTopObject<TVELSequence>(*model, "Numbers");
    model->UnselectAllObjects();
    return model;
  }

  static std::vector<std::string> SelectedNames(const TVELDataDictionary& model) {
    std::vector<std::string> names;
    for (TVELNamedObject* o : model)
      if (o->Selected) names.push_back(o->Name);
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SelectObjectsFromDDTest, OkHandsBackTickedObjectsTheFilterLetsThrough) {
  auto model = Model("full");
  SelectObjectsFiltersText() = kNoCustomers;
  OnModal([&](QDialog& d) {
    auto& form = static_cast<TFormSelectObjectsFromDD&>(d);
    EXPECT_EQ(form.windowTitle().toStdString(), "Select objects to compare");
    EXPECT_EQ(form.lblInformation->text().toStdString(), "Pick them.");
    EXPECT_FALSE(form.bHelp->isVisible());
    const std::vector<std::string> tabs = {"Entities", "Views", "Procedures", "Sequences", "Domains", "Relationships"};
    for (int tab = 0; tab < TFormSelectObjectsFromDD::kTabCount; ++tab) {
      EXPECT_EQ(form.Pages->tabText(tab).toStdString(), tabs[static_cast<std::size_t>(tab)]);
      EXPECT_TRUE(form.Pages->isTabVisible(tab)) << tab;
    }
    EXPECT_EQ(form.Pages->currentIndex(), TFormSelectObjectsFromDD::tabTables);
    TVELFilterGrid* tables = form.Grid(TFormSelectObjectsFromDD::tabTables);
    ASSERT_EQ(tables->ColumnCount(), 3);
    EXPECT_EQ(tables->Model().Captions.value(2).toStdString(), "Schema/owner name");
    EXPECT_EQ(tables->NodeCount(), 2);
    tables->SetAllSelected(true);
    // The filter hides the customers; ticked or not, they are left out.
    tables->ChooseFilter("NoC");
    EXPECT_EQ(tables->NodeCount(), 1);
    for (TVELNamedObject* row : *tables->Rows) row->Selected = true;
    // Domains start ticked.
    TVELFilterGrid* domains = form.Grid(TFormSelectObjectsFromDD::tabDomains);
    ASSERT_EQ(domains->Rows->Count(), 1);
    EXPECT_TRUE(domains->Rows->GetObject(0)->Selected);
    form.Pages->setCurrentIndex(TFormSelectObjectsFromDD::tabViews);
    form.Grid(TFormSelectObjectsFromDD::tabViews)->SetAllSelected(true);
    form.Grid(TFormSelectObjectsFromDD::tabRelationships)->SetAllSelected(true);
    ExpectCaptionsFit(d);
    Screenshot(d);
    d.done(mrOK);
  });
  EXPECT_TRUE(ShowSelectObjectsFromDD(*model, "Select objects to compare", "Pick them.", false, PickerCompareKinds()));
  // The sequence was never ticked; nothing of the model changed before OK.
  EXPECT_EQ(SelectedNames(*model), (std::vector<std::string>{"ArticleView", "Articles", "Customers_Articles", "Money"}));
}

TEST_F(SelectObjectsFromDDTest, CancelLeavesEveryFlag) {
  auto model = Model("full");
  model->FindEntity("Articles")->Selected = true;
  const std::vector<std::string> before = SelectedNames(*model);
  OnModal([&](QDialog& d) {
    auto& form = static_cast<TFormSelectObjectsFromDD&>(d);
    form.Grid(TFormSelectObjectsFromDD::tabTables)->SetAllSelected(false);
    form.Grid(TFormSelectObjectsFromDD::tabDomains)->SetAllSelected(true);
    d.done(mrCancel);
  });
  EXPECT_FALSE(ShowSelectObjectsFromDD(*model, "Select", "", false, PickerCompareKinds()));
  EXPECT_EQ(SelectedNames(*model), before);
}

TEST_F(SelectObjectsFromDDTest, KindsTheTargetLacksStaySelectedAndTheirTabsHidden) {
  auto model = Model("poor");
  OnModal([&](QDialog& d) {
    auto& form = static_cast<TFormSelectObjectsFromDD&>(d);
    for (int tab : {TFormSelectObjectsFromDD::tabViews, TFormSelectObjectsFromDD::tabProcedures,
                    TFormSelectObjectsFromDD::tabSequences}) {
      EXPECT_FALSE(form.Pages->isTabVisible(tab)) << tab;
      EXPECT_FALSE(form.TabFilled(tab));
    }
    EXPECT_EQ(form.Pages->tabText(TFormSelectObjectsFromDD::tabTables).toStdString(), "Tables");
    // Without schemas there is no schema column.
    EXPECT_EQ(form.Grid(TFormSelectObjectsFromDD::tabTables)->ColumnCount(), 2);
    form.Grid(TFormSelectObjectsFromDD::tabTables)->SetAllSelected(false);
    Screenshot(d);
    d.done(mrOK);
  });
  TVELObjectTypes kinds = PickerCompareKinds();
  kinds.Exclude(TVELObjectType::Relationship);
  EXPECT_TRUE(ShowSelectObjectsFromDD(*model, "Select", "", true, kinds));
  EXPECT_EQ(SelectedNames(*model), (std::vector<std::string>{"ArticleView", "Customers_Articles", "Money", "Numbers"}));
}

TEST_F(SelectObjectsFromDDTest, FiltersEditedOnOneTabReachTheOthersAndTheNextOpening) {
  auto model = Model("full");
  OnModal([&](QDialog& d) {
    auto& form = static_cast<TFormSelectObjectsFromDD&>(d);
    TVELFilterGrid* tables = form.Grid(TFormSelectObjectsFromDD::tabTables);
    EXPECT_EQ(tables->FiltersText, "");
    // What the grid does once the user closed its filters window with OK.
    tables->FiltersText = kNoCustomers;
    tables->OnFiltersEdited(tables);
    form.Pages->setCurrentIndex(TFormSelectObjectsFromDD::tabViews);
    TVELFilterGrid* views = form.Grid(TFormSelectObjectsFromDD::tabViews);
    EXPECT_EQ(views->FiltersText, kNoCustomers);
    EXPECT_NE(views->FilterCombo->findText(QStringLiteral("NoC")), -1);
    d.done(mrCancel);
  });
  ShowSelectObjectsFromDD(*model, "Select", "", false, PickerCompareKinds());
  OnModal([&](QDialog& d) {
    auto& form = static_cast<TFormSelectObjectsFromDD&>(d);
    EXPECT_EQ(form.Grid(TFormSelectObjectsFromDD::tabTables)->FiltersText, kNoCustomers);
    d.done(mrCancel);
  });
  ShowSelectObjectsFromDD(*model, "Select", "", false, PickerCompareKinds());
}

}  // namespace
