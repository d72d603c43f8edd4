// A "DIAGRAMS" element with every kind of shape, measured by Qt offscreen,
// read and written twice: the second text equals the first byte for byte.
#include <gtest/gtest.h>

#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "elements/zXMLUtils.h"
#include "model/zGroupbox.h"
#include "model/zLabels.h"
#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"
#include "model/zTextArea.h"
#include "zModelTestSupport.h"
#include "zQtTestApp.h"

namespace {

// Builds a list of two diagrams over one model, saves it to text, then loads and saves that text
// twice through fresh lists. Fixture makes the first text, Reload turns one text into the next,
// and the test compares the results. The lists are separate but share model_ and labels_ through
// plain pointers, so shapes read back meet the same model objects as before. Each list is cleared
// once its text is taken, while the model is still alive.
class DiagramsRoundTrip : public ::testing::Test {
protected:
  std::unique_ptr<TVELDataDictionary> model_ = NewModel("full");
  TVELLabels labels_;

  DiagramsRoundTrip() { EnsureGuiApplication(); }

  template <class T>
  T* Top(const std::string& name) {
    T* object = AddTopObject<T>(*model_, name);
    object->OriginalID = object->ID;
    return object;
  }

  std::unique_ptr<TVELDiagrams> NewList() {
    auto list = std::make_unique<TVELDiagrams>();
    list->DataDictionary = model_.get();
    list->Labels = &labels_;
    return list;
  }

  // Written through the program's own calls, as a session would leave it.
  std::string Fixture() {
    auto* customer = Top<TVELEntity>("Customer");
    TVELAttribute* id = AddTypedAttribute(*customer, "id", "INTEGER");
    id->SetPrimaryKey(true);
    AddTypedAttribute(*customer, "name & address", "VARCHAR");
    auto* order = Top<TVELEntity>("Order");
    TVELAttribute* custID = AddTypedAttribute(*order, "cust_id", "INTEGER");
    auto* placed = AddRelationshipBetween(*model_, customer, order, TVELRelationshipType::NonIdentifying);
    placed->OriginalID = placed->ID;
    placed->AddPair(id->ID, custID->ID);
    auto* kinds = Top<TVELSubCategory>("Kinds");
    auto* link = Top<TVELSubCategoryConnection>("KindLink");
    link->ParentObjectID = customer->ID;
    link->ChildObjectID = kinds->ID;
    auto* note = Top<TVELTextArea>("Note");
    note->Text = "Orders & customers\r\nsecond line";
    auto* group = Top<TVELGroupbox>("Group");
    group->Caption = "Sales";
    auto* stamp = Top<TVELStamp>("Stamp");
    stamp->ProjectName = "Shop";
    stamp->Properties = {"Project Name", "Diagram Name"};

    auto list = NewList();
    TVELDiagram* main = list->AddMainDiagram();
    main->Notation = 0;
    auto* customerBox = static_cast<TDGEntityControl*>(main->CreateShape(customer));
    customerBox->SetBounds(60, 80, 100, 100);
    customerBox->AddAttrColor(id->ID, std::make_unique<TAttrColorSetting>(id->ID, 255));
    // No attribute of this model has the identifier 9999, so the save has to drop the entry; the
    // last check of the test looks for it.
    customerBox->HiddenAttributes.Add(9999);
    auto* orderBox = static_cast<TDGControl*>(main->CreateShape(order));
    orderBox->SetBounds(500, 400, 100, 100);
    auto* kindsBox = static_cast<TDGControl*>(main->CreateShape(kinds));
    kindsBox->SetBounds(300, 60, 30, 40);
    static_cast<TDGControl*>(main->CreateShape(note))->SetBounds(700, 50, 10, 10);
    auto* groupBox = static_cast<TDGGroupBoxControl*>(main->CreateShape(group));
    groupBox->SetBounds(40, 40, 700, 600);
    groupBox->SetCaptionPosition(1);
    static_cast<TDGControl*>(main->CreateShape(stamp))->SetBounds(900, 900, 10, 10);
    // The boxes are refreshed before the connectors exist, so the lines are laid between boxes
    // that already have their refreshed sizes.
    RefreshShapes(*main);
    auto* line = static_cast<TDGConnector*>(main->CreateShape(placed));
    line->SetRouting(drtLeftRight);
    line->Changed();
    auto* subLine = static_cast<TDGConnector*>(main->CreateShape(link));
    subLine->Changed();

    // As the second diagram of the list this one gets identifier 2, which the test finds again in
    // the folder entry Sales=2 and in LASTID.
    TVELDiagram* side = list->AddDiagram();
    side->SetName("Side");
    side->Notation = 1;
    side->SetBackgroundColor(clWhite);
    list->CopyShapeToDiagram(customerBox, side);
    list->CopyShapeToDiagram(orderBox, side);
    // The line comes after its two end boxes, so both are on the side diagram when it is copied.
    list->CopyShapeToDiagram(line, side);
    list->AddFolder("Sales");
    list->AddToFolder("Sales", side->DiagramID, -1);
    list->AddFolder("Archive");
    list->DisplayPreferences.SetValue("DefEntColor", "12648447");
    list->DisplayPreferences.SetValue("PAPERSIZE", "A3");
    // Applied after the preferences are stored and before the save, so whatever this changes in
    // the diagram is already part of the first text.
    ApplyDiagramDisplaySettings(*side);
    const std::string text = list->SaveToText();
    list->Clear();
    return text;
  }

  std::string Reload(const std::string& text) {
    auto list = NewList();
    list->LoadFromText(text);
    const std::string saved = list->SaveToText();
    list->Clear();
    return saved;
  }
};

}  // namespace

TEST_F(DiagramsRoundTrip, SecondSaveEqualsTheFirst) {
  const std::string fixture = Fixture();
  // Two texts that both lack an element would still compare equal, so the fixture is first
  // searched for a mark of every shape kind, the routing, the folders and the colour.
  for (const char* element : {"<ENTC>", "<RELC>", "<SUBCATC>", "<SUBCATEGORYCONNECTOR>", "<TEXTC>", "<GROUPBOXC>",
                              "<STAMPC>", "<ROUTING>DRTLEFTRIGHT</ROUTING>", "<POINT>",
                              "<DIAGRAMFOLDERS>Sales=2;Archive=</DIAGRAMFOLDERS>", "<COLOR>255</COLOR>"})
    EXPECT_NE(fixture.find(element), std::string::npos) << element;
  const std::string s1 = Reload(fixture);
  const std::string s2 = Reload(s1);
  EXPECT_EQ(s1, s2);
  // Stricter than the check above: s1 and s2 would also agree if the first load lost something and
  // the second had nothing left to lose.
  EXPECT_EQ(s1, fixture);
  EXPECT_EQ(ReadLeafFromXML("LASTID", s2), ReadLeafFromXML("LASTID", fixture));
  EXPECT_EQ(ReadLeafFromXML("LASTID", s2), "2");
  // The hidden identifier of no attribute is gone after the first save.
  EXPECT_EQ(fixture.find("9999"), std::string::npos);
}
