// The project's diagram list: numbering and names, the active diagram,
// folders, the main-diagram rule, pasting, display preferences and the
// "DIAGRAMS" element with its tolerance.
#include <gtest/gtest.h>

#include "diagram/zDiagrams.h"
#include "elements/zXMLUtils.h"
#include "model/zLabels.h"
#include "model/zTextArea.h"
#include "model/zView.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "zShapeTestSupport.h"

namespace {

// Adds two kinds of helpers to the fixture: some compose file text for LoadFromText, the others
// put entities and relationships into the model so that shape elements have objects to find by ID.
class Diagrams : public TDiagramListTest {
protected:
  // A "DIAGRAMS" text of the given diagram bodies and shape elements.
  static std::string Text(const std::string& inner) { return "\r\n<DIAGRAMS>" + inner + "\r\n</DIAGRAMS>"; }
  // Writes just the number and the name, so after loading the other properties show their file
  // defaults unless more is given.
  static std::string Diagram(int id, const std::string& name, const std::string& more = "") {
    return WrapInXMLTag("DIAGRAM", ValueToXML("ID", std::to_string(id)) + ValueToXML("NAME", name) + more);
  }
  // The shape of an entity as the file holds it: ID names the model object and DIAGRAMID the
  // diagram it lies on. Position, size and fonts come through more.
  static std::string Entc(int id, int diagram, const std::string& more = "") {
    return WrapInXMLTag("ENTC", ValueToXML("ID", std::to_string(id)) +
                                    ValueToXML("DIAGRAMID", std::to_string(diagram)) + more);
  }

  TVELEntity* Entity(const std::string& name) { return Top<TVELEntity>(name); }
  TVELRelationship* Relate(TVELEntity* parent, TVELEntity* child) {
    TVELRelationship* r = AddRelationshipBetween(*model_, parent, child);
    // Brings the original number in line with the current one, so both name the same relationship.
    r->OriginalID = r->ID;
    return r;
  }

  // Answers in list order, which the tests of moving and loading depend on.
  std::vector<std::string> NamesOf() const {
    std::vector<std::string> names;
    diagrams_.GetNames(names);
    return names;
  }
};

}  // namespace

TEST_F(Diagrams, FreshListSavesItsDefaults) {
  const std::string text = diagrams_.SaveToText();
  // The start and the tail are compared as exact text, so the order of the sections is part of the
  // format. Sections without shapes are still written, as an opening and a closing tag.
  ASSERT_TRUE(text.starts_with("\r\n<DIAGRAMS>\r\n<LASTID>0</LASTID>\r\n<DisplayPreferences>"
                               "\r\n<USEINDICATORLINE>0</USEINDICATORLINE>"));
  EXPECT_NE(text.find("\r\n<DEFTEXTAREATRANSPARENT>0</DEFTEXTAREATRANSPARENT>"), std::string::npos);
  EXPECT_NE(text.find("\r\n<ENTNAMEFONT>Arial,9,B,0,clNavy,0</ENTNAMEFONT>"), std::string::npos);
  const std::string tail =
      "\r\n<VIEWCODEFONT>Arial,8,,0,clWindowText,0</VIEWCODEFONT>\r\n</DisplayPreferences>"
      "\r\n<DIAGRAMFOLDERS></DIAGRAMFOLDERS>\r\n<CONTROLS>\r\n<ENTITYCONTROLS>\r\n</ENTITYCONTROLS>"
      "\r\n<SUBCATEGORYCONTROLS>\r\n</SUBCATEGORYCONTROLS>\r\n<TEXTAREACONTROLS>\r\n</TEXTAREACONTROLS>"
      "\r\n<STAMPCONTROLS>\r\n</STAMPCONTROLS>\r\n<GROUPBOXESCONTROLS>\r\n</GROUPBOXESCONTROLS>"
      "\r\n<RELATIONSHIPCONNECTORS>\r\n</RELATIONSHIPCONNECTORS>\r\n<SUBCATEGORYCONNECTORS>"
      "\r\n</SUBCATEGORYCONNECTORS>\r\n</CONTROLS>\r\n</DIAGRAMS>";
  EXPECT_TRUE(text.ends_with(tail)) << text;
  // The position is read and moved on by the search, so it has to be a variable that starts at 0.
  long long position = 0;
  const std::string preferences = GetElementFromXML("DisplayPreferences", position, text, "");
  // The element comes back without its own tags, so each closing tag is one preference. The count
  // notices one added or lost in the stretch between start and tail, which is not compared.
  EXPECT_EQ(CountOccurrences(preferences, "</"), 37);
}

TEST_F(Diagrams, MainDiagramAndItsEntityShape) {
  TVELDiagram* main = diagrams_.AddMainDiagram();
  const std::string text = diagrams_.SaveToText();
  EXPECT_NE(text.find("<LASTID>1</LASTID>"), std::string::npos);
  long long position = 0;
  const std::string body = GetElementFromXML("DIAGRAM", position, text, "");
  // Comparing the whole body pins the order of the leaves and the defaults of a diagram made in
  // the program. Some differ from those used when a leaf is missing in a file, such as the colour
  // 16702121 here against 8421440 there.
  EXPECT_EQ(body,
            "<ID>1</ID>\r\n<NAME>Main Diagram</NAME>\r\n<DESC></DESC>\r\n<TODO></TODO>\r\n<ISMAINDIAGRAM>1</ISMAINDIAGRAM>"
            "\r\n<BGCOLOR>16702121</BGCOLOR>\r\n<DISPLAYLEVEL>0</DISPLAYLEVEL>\r\n<INDEXESTODISPLAY>0</INDEXESTODISPLAY>"
            "\r\n<VISIBLEATTR>0</VISIBLEATTR>\r\n<CAPTIONSTYLE>0</CAPTIONSTYLE>\r\n<SHOWPKINDICATOR>1</SHOWPKINDICATOR>"
            "\r\n<SHOWFKINDICATOR>1</SHOWFKINDICATOR>\r\n<SHOWNOTNULLINDICATOR>0</SHOWNOTNULLINDICATOR>"
            "\r\n<SHOWINDEXINDICATOR>1</SHOWINDEXINDICATOR>\r\n<ENTCAPTSTYLE>0</ENTCAPTSTYLE>"
            "\r\n<ENTLABELDISPLAYTYPE>0</ENTLABELDISPLAYTYPE>\r\n<NOTATION>0</NOTATION>");

  TVELEntity* entity = Entity("Customer");
  // A fixed number makes the expected element text independent of how the model numbers its
  // objects.
  entity->SetID(5);
  entity->OriginalID = 5;
  TDGObject* shape = main->CreateShape(entity);
  ASSERT_NE(shape, nullptr);
  // Creating the shape also enters it in the entity's own list, so object and shape can find each
  // other.
  EXPECT_EQ(entity->DiagramShapes, (std::vector<TDGObject*>{shape}));
  const std::string element = shape->GetText();
  EXPECT_TRUE(element.starts_with("\r\n<ENTC>\r\n<ID>5</ID>\r\n<DIAGRAMID>1</DIAGRAMID>")) << element;
  // Each leaf is looked for anywhere in the element; only the last entry, which includes the
  // closing tag, also fixes a place, namely the end.
  for (const char* leaf : {"<L>30</L>", "<T>30</T>", "<BRUSH>0,16777215</BRUSH>", "<PEN>0,1,4,0</PEN>",
                           "<FONT>Arial,8,,0,clWindowText,0</FONT>", "<TR>0</TR>", "<AS>1</AS>",
                           "<HIDDENATTR>\r\n</HIDDENATTR>\r\n</ENTC>"})
    EXPECT_NE(element.find(leaf), std::string::npos) << leaf;
  // Views have no shape.
  EXPECT_EQ(main->CreateShape(Top<TVELView>("V")), nullptr);
}

TEST_F(Diagrams, NumbersNamesAndTheActiveDiagram) {
  std::vector<std::string> removed, active;
  diagrams_.OnDiagramRemoved = [&](TVELDiagram* d) { removed.push_back(d->Name); };
  // The handler is also called with null when no diagram is left active, so it must test before
  // reading the name.
  diagrams_.OnActiveDiagramChanged = [&](TVELDiagram* d) { active.push_back(d ? d->Name : "none"); };
  TVELDiagram* first = diagrams_.AddDiagram();
  EXPECT_EQ(first->Name, "Diagram_1");
  EXPECT_EQ(first->DiagramID, 1);
  // The flag is set by hand because a diagram added this way is ordinary, and the release below
  // needs a main diagram to fall back on.
  first->IsMainDiagram = true;
  TVELDiagram* second = diagrams_.AddDiagram();
  EXPECT_EQ(second->Name, "Diagram_2");
  EXPECT_EQ(diagrams_.ActiveDiagram, second);
  // Names are compared without case. A taken name gets a number appended to the whole text, so
  // "diagram_1" becomes "diagram_11", not "diagram_2"; a free name comes back unchanged.
  EXPECT_EQ(diagrams_.UniqueName("diagram_1", false), "diagram_11");
  EXPECT_EQ(diagrams_.UniqueName("Other", false), "Other");

  second->Release();  // the active one: the main diagram takes over
  EXPECT_EQ(diagrams_.ActiveDiagram, first);
  // The diagram that was active before is the one just released, so it must not be remembered as
  // the previous one.
  EXPECT_EQ(diagrams_.PreviousActiveDiagram, nullptr);
  EXPECT_EQ(diagrams_.Count(), 1);
  first->Release();  // the active main diagram: none
  EXPECT_EQ(diagrams_.ActiveDiagram, nullptr);
  // The handler reads the name from the diagram, so the removal has to be reported while the
  // object still exists.
  EXPECT_EQ(removed, (std::vector<std::string>{"Diagram_2", "Diagram_1"}));
  EXPECT_EQ(active.back(), "none");
  EXPECT_EQ(diagrams_.Count(), 0);
}

TEST_F(Diagrams, RenameEventsFollowTheExactText) {
  std::vector<std::string> renames;
  diagrams_.OnDiagramRenamed = [&](TVELDiagram*, const std::string& to, const std::string& from) {
    renames.push_back(from + ">" + to);
  };
  TVELDiagram* d = diagrams_.AddDiagram();
  // The first call renames, the second changes nothing and stays silent, and the third differs
  // only in case yet still counts as a rename.
  d->SetName("Orders");
  d->SetName("Orders");
  d->SetName("orders");
  EXPECT_EQ(renames, (std::vector<std::string>{"Diagram_1>Orders", "Orders>orders"}));
  // Undo of a rename reads the properties of a listed diagram: it renames.
  renames.clear();
  d->SetName("Orders");
  renames.clear();
  // Reading properties goes the same way as SetName when the diagram is already in the list, so
  // the event carries the old name too.
  d->LoadProperties(ValueToXML("ID", "1") + ValueToXML("NAME", "Sales"));
  EXPECT_EQ(renames, (std::vector<std::string>{"Orders>Sales"}));
  // Undo of a delete re-creates the diagram under its stored name, silently.
  renames.clear();
  // "Diagram_1" is free again because the first diagram is now called "Sales". The stored number 7
  // is kept and lifts LastID from 1 to 7, so later numbers cannot meet it.
  TVELDiagram* back = diagrams_.ReadDiagram(ValueToXML("ID", "7") + ValueToXML("NAME", "Diagram_1"));
  EXPECT_EQ(back->Name, "Diagram_1");
  EXPECT_EQ(back->DiagramID, 7);
  EXPECT_EQ(diagrams_.LastID, 7);
  EXPECT_EQ(diagrams_.ActiveDiagram, back);
  EXPECT_TRUE(renames.empty());
}

TEST_F(Diagrams, LoadingIsTolerant) {
  std::vector<std::string> renames;
  diagrams_.OnDiagramRenamed = [&](TVELDiagram*, const std::string& to, const std::string&) { renames.push_back(to); };
  TVELEntity* customer = Entity("Customer");
  // The stored LASTID is too low and two diagrams share the number 2. The second one becomes 3
  // and, as "sales" equals "Sales" without case, is called "sales1". The empty element ends the
  // list, so diagram 9 is not read.
  diagrams_.LoadFromText(Text(ValueToXML("LASTID", "1") + Diagram(2, "Sales") + Diagram(2, "sales") +
                              WrapInXMLTag("DIAGRAM", "") + Diagram(9, "Never")));
  EXPECT_EQ(NamesOf(), (std::vector<std::string>{"Sales", "sales1"}));
  EXPECT_EQ(diagrams_.Get(0)->DiagramID, 2);
  EXPECT_EQ(diagrams_.Get(1)->DiagramID, 3);
  EXPECT_EQ(diagrams_.LastID, 3);
  // The diagram read last becomes the active one.
  EXPECT_EQ(diagrams_.ActiveDiagram, diagrams_.Get(1));
  EXPECT_TRUE(renames.empty());
  // Missing colour and switch take their file defaults, unlike a new diagram.
  EXPECT_EQ(diagrams_.Get(0)->BackgroundColor, 8421440);
  EXPECT_TRUE(diagrams_.Get(0)->ShowNotNullIndicator);

  diagrams_.Clear();
  diagrams_.LoadFromText(Text(""));
  // Without a LASTID the counter is -1, so the next diagram gets the number 0.
  EXPECT_EQ(diagrams_.LastID, -1);
  EXPECT_EQ(diagrams_.AddDiagram()->DiagramID, 0);

  // Skipped shapes: a view, an unknown diagram, a second shape of one object.
  diagrams_.Clear();
  TVELView* view = Top<TVELView>("V");
  const std::string id = std::to_string(customer->ID);
  // Of the two shapes for the customer the first wins, which the left edge of 40 and not 400
  // shows. The shape for diagram 99 and the one for a view are dropped without an error.
  diagrams_.LoadFromText(Text(Diagram(1, "Main") + Entc(customer->ID, 1, ValueToXML("L", "40")) +
                              Entc(customer->ID, 1, ValueToXML("L", "400")) + Entc(customer->ID, 99) +
                              WrapInXMLTag("VIEWC", ValueToXML("ID", std::to_string(view->ID)) +
                                                        ValueToXML("DIAGRAMID", "1"))));
  TVELDiagram* main = diagrams_.Get(0);
  EXPECT_EQ(main->ControlCount(), 1);
  EXPECT_EQ(main->GetControl(0)->Left, 40);
  EXPECT_TRUE(view->DiagramShapes.empty());

  diagrams_.Clear();
  // Tolerance ends at numbers: a width that cannot be read stops the load with an exception
  // instead of taking a default.
  EXPECT_THROW(diagrams_.LoadFromText(Text(Diagram(1, "Main") + Entc(customer->ID, 1, ValueToXML("W", "abc")))),
               EVELConvertError);
}

TEST_F(Diagrams, LoadedShapesTakeTheDiagramFontsAndStayInside) {
  TVELEntity* customer = Entity("Customer");
  TVELEntity* order = Entity("Order");
  TVELRelationship* placed = Relate(customer, order);
  // Automatic sizing would replace the stored width of 100, and the limit on the left edge depends
  // on the width. The option is shared by the whole program, so it is switched on again right
  // after the load.
  AppContext().Options.AutoSizeEntities = false;
  diagrams_.LoadFromText(Text(
      Diagram(1, "Main") +
      Entc(customer->ID, 1, ValueToXML("W", "100") + ValueToXML("L", "13550") +
                                ValueToXML("FONT", "Courier,12,,0,clRed,0")) +
      Entc(order->ID, 1, ValueToXML("L", "300")) +
      WrapInXMLTag("RELC", ValueToXML("ID", std::to_string(placed->ID)) + ValueToXML("DIAGRAMID", "1") +
                               ValueToXML("FONT", "Courier,12,,0,clRed,0"))));
  AppContext().Options.AutoSizeEntities = true;
  TVELDiagram* main = diagrams_.Get(0);
  auto* box = dynamic_cast<TDGEntityControl*>(main->GetControl(0));
  ASSERT_NE(box, nullptr);
  // The stored left edge of 13550 is pulled back to 13500, where a box 100 wide ends at 13600. The
  // element has no top, and a missing one reads as 100.
  EXPECT_EQ((TPoint{box->Left, box->Top}), (TPoint{13500, 100}));
  // The file says Courier in red, but the font of the diagram's preferences replaces it, for the
  // connector below as well.
  EXPECT_EQ(FontToText(box->Font), "Arial,8,,0,clWindowText,0");
  ASSERT_EQ(main->ConnectorCount(), 1);
  TDGConnector* line = main->GetConnector(0);
  EXPECT_EQ(FontToText(line->Font), "Arial,8,,0,clWindowText,0");
  // The RELC element names no boxes. The ends are found through the relationship: the parent's box
  // is the start and the child's box the end.
  EXPECT_EQ(line->FromControl, box);
  EXPECT_EQ(line->ToControl, main->GetControl(1));
}

TEST_F(Diagrams, ConnectorEndsAreTheBoxesOfTheirDiagram) {
  TVELDiagram* main = diagrams_.AddMainDiagram();
  TVELDiagram* second = diagrams_.AddDiagram();
  TVELEntity* a = Entity("A");
  TVELEntity* b = Entity("B");
  TDGObject* aOnMain = main->CreateShape(a);
  TDGObject* bOnMain = main->CreateShape(b);
  TDGObject* bOnSecond = second->CreateShape(b);
  // Both entities have a box here, and b has another one on the second diagram. The connector must
  // take the boxes of the diagram it is created on.
  auto* onMain = dynamic_cast<TDGConnector*>(main->CreateShape(Relate(a, b)));
  ASSERT_NE(onMain, nullptr);
  EXPECT_EQ(onMain->FromControl, aOnMain);
  EXPECT_EQ(onMain->ToControl, bOnMain);
  // A box that is missing leaves that end loose; the connector is still created and its other end
  // attached.
  auto* onSecond = dynamic_cast<TDGConnector*>(second->CreateShape(Relate(a, b)));
  ASSERT_NE(onSecond, nullptr);
  EXPECT_EQ(onSecond->FromControl, nullptr) << "A has no box there";
  EXPECT_EQ(onSecond->ToControl, bOnSecond);

  // An identifier held twice answers the diagram's first box of it.
  TVELEntity* twin = Entity("Twin");
  TDGObject* twinOnSecond = second->CreateShape(twin);
  // The number is changed after the twin's box exists, and only then does the second diagram get a
  // box for a. Two boxes there now answer to one number, and the older one wins although the
  // relationship belongs to a.
  twin->SetID(a->ID);
  second->CreateShape(a);
  auto* shared = dynamic_cast<TDGConnector*>(second->CreateShape(Relate(a, b)));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->FromControl, twinOnSecond);
  EXPECT_EQ(shared->FromControl, second->FindObjectByID(a->ID));
}

TEST_F(Diagrams, Folders) {
  // Folders are one line of text: entries parted by ";", each a name, "=" and diagram numbers
  // parted by ",". No diagram 3 or 7 exists here, and the numbers are kept all the same.
  diagrams_.LoadFromText(Text(ValueToXML("DIAGRAMFOLDERS", "Sales=3,7;Archive=")));
  std::vector<std::string> ids;
  diagrams_.GetFolderDiagramIDs("Sales", ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"3", "7"}));
  // The vector still holds the numbers of "Sales"; the call must empty it, since an empty folder
  // would otherwise seem to have them.
  diagrams_.GetFolderDiagramIDs("Archive", ids);
  EXPECT_TRUE(ids.empty());
  EXPECT_NE(diagrams_.SaveToText().find("<DIAGRAMFOLDERS>Sales=3,7;Archive=</DIAGRAMFOLDERS>"), std::string::npos);
  EXPECT_EQ(diagrams_.FindFolderOf(7), "Sales");

  diagrams_.AddFolder("New folder 0");
  diagrams_.AddFolder("New folder 2");
  // The lowest free number is taken, so the gap between 0 and 2 is filled with 1.
  EXPECT_EQ(diagrams_.NewFolderName(), "New folder 1");

  diagrams_.AddFolder("A");
  // Tries to rename folder "A" and returns the text of the error, or an empty one on success. A
  // refused rename leaves the folder as it was, so the next calls can start from "A" again.
  auto message = [&](std::string_view to) {
    try {
      diagrams_.RenameFolder("A", to);
    } catch (const EVELError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  // Uniqueness ignores case, so "a" meets the folder's own name "A" and is refused, while the
  // unchanged "A" further down is let through.
  EXPECT_EQ(message("a"), "Name must be unique.");
  EXPECT_EQ(message("   "), "Name may not be empty.");
  EXPECT_EQ(message("A;B"), "Name may not contain \";\" or \"=\".");
  EXPECT_EQ(message("A"), "");
  // Both characters are separators in the stored text, so a name holding one could not be read
  // back. Adding a folder, and adding a diagram to one, refuse them as renaming does.
  EXPECT_THROW(diagrams_.AddFolder("x=y"), EVELError);
  EXPECT_THROW(diagrams_.AddToFolder("x;y", 1, -1), EVELError);
  EXPECT_EQ(message("B"), "");
  // The renamed folder keeps its place behind Sales, Archive and the two new folders, which is
  // index 4.
  EXPECT_EQ(diagrams_.Folders.GetName(4), "B");

  // Folders outlive Clear.
  diagrams_.Clear();
  EXPECT_EQ(diagrams_.Folders.Count(), 5);
}

TEST_F(Diagrams, MovingDiagramsAndFolders) {
  TVELDiagram* d1 = diagrams_.AddDiagram();
  TVELDiagram* d2 = diagrams_.AddDiagram();
  TVELDiagram* d3 = diagrams_.AddDiagram();
  diagrams_.AddFolder("F");
  diagrams_.AddToFolder("F", d1->DiagramID, -1);
  // Onto a diagram in no folder: out of its folder, to the target's place.
  diagrams_.MoveDiagram(d1, d3, "", "");
  EXPECT_EQ(NamesOf(), (std::vector<std::string>{"Diagram_2", "Diagram_3", "Diagram_1"}));
  EXPECT_EQ(diagrams_.FindFolderOf(d1->DiagramID), "");
  // Onto a folder, then onto a diagram in a folder: before it.
  diagrams_.MoveDiagram(d2, nullptr, "", "F");
  diagrams_.MoveDiagram(d3, d2, "", "");
  EXPECT_EQ(diagrams_.Folders.GetValue("F"), "3,2");
  // Dropping a diagram on itself must not take it out of its folder or change the order.
  diagrams_.MoveDiagram(d3, d3, "", "");
  EXPECT_EQ(diagrams_.Folders.GetValue("F"), "3,2");
  // A diagram dropped on nothing leaves its folder.
  diagrams_.MoveDiagram(d3, nullptr, "", "");
  EXPECT_EQ(diagrams_.Folders.GetValue("F"), "2");

  diagrams_.AddFolder("G");
  diagrams_.AddFolder("H");
  // With both diagrams null the call moves a folder: the third argument is the one moved, the
  // fourth its target, and an empty target means it was dropped on a diagram. The side it lands on
  // depends on where it came from, so it can reach both the first and the last place.
  diagrams_.MoveDiagram(nullptr, nullptr, "H", "F");  // from below: before F
  EXPECT_EQ(diagrams_.Folders.Names(), (TStringList{"H", "F", "G"}));
  diagrams_.MoveDiagram(nullptr, nullptr, "H", "G");  // from above: after G
  EXPECT_EQ(diagrams_.Folders.Names(), (TStringList{"F", "G", "H"}));
  diagrams_.MoveDiagram(nullptr, nullptr, "G", "");  // onto a diagram: first
  EXPECT_EQ(diagrams_.Folders.Names(), (TStringList{"G", "F", "H"}));
}

TEST_F(Diagrams, MainDiagramRuleAndPaste) {
  TVELDiagram* main = diagrams_.AddMainDiagram();
  TVELDiagram* side = diagrams_.AddDiagram();
  TVELEntity* customer = Entity("Customer");
  TVELEntity* order = Entity("Order");
  TVELRelationship* placed = Relate(customer, order);
  auto* sideCustomer = static_cast<TDGControl*>(side->CreateShape(customer));
  // A place unlike the default of 30, 30, so the check below can tell a copied position from a new
  // shape's.
  sideCustomer->SetBounds(200, 300, 100, 60);
  side->CreateShape(order);
  side->CreateShape(placed);
  // Whatever lies on another diagram must also lie on the main one. The missing shapes are added
  // there at the same position, connectors included.
  diagrams_.EnforceMainDiagramRule();
  auto* copy = dynamic_cast<TDGControl*>(main->ShapeOf(customer));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ((TPoint{copy->Left, copy->Top}), (TPoint{200, 300}));
  // The main diagram's shape goes to the front of the entity's list, although the one on the side
  // diagram is older.
  EXPECT_EQ(customer->DiagramShapes.front(), copy);
  EXPECT_NE(main->ShapeOf(placed), nullptr);

  // The child leaves the side diagram: its relationship goes at the next run.
  side->ShapeOf(order)->Delete();
  diagrams_.EnforceMainDiagramRule();
  EXPECT_EQ(side->ShapeOf(placed), nullptr);
  EXPECT_NE(main->ShapeOf(placed), nullptr);
  // Back again: the main diagram's connector is copied.
  side->CreateShape(order);
  diagrams_.EnforceMainDiagramRule();
  EXPECT_NE(side->ShapeOf(placed), nullptr);

  // Paste onto a fresh diagram: the last shape pasted is the one selected.
  TVELDiagram* target = diagrams_.AddDiagram();
  std::string clip = main->ShapeOf(customer)->GetText() + main->ShapeOf(order)->GetText();
  // The clip text still carries the number of the main diagram, but the shapes go to the target
  // that is passed in. The order comes last in the text and so is the one selected.
  diagrams_.LoadShapes(clip, target, true);
  EXPECT_EQ(target->ControlCount(), 2);
  ASSERT_EQ(target->Selection().Count(), 1);
  EXPECT_EQ(target->Selection().Items()[0], target->ShapeOf(order));
}

TEST_F(Diagrams, DisplayPreferencesApplyOrFailLive) {
  TVELDiagram* main = diagrams_.AddMainDiagram();
  TVELEntity* customer = Entity("Customer");
  auto* box = static_cast<TDGEntityControl*>(main->CreateShape(customer));
  diagrams_.DisplayPreferences.SetValue("PKIndicator", "#");
  diagrams_.DisplayPreferences.SetValue("PAPERSIZE", "A3");
  // Preferences are plain text until this call hands them to the existing shapes. Changes are held
  // back meanwhile, so the box must have them enabled again afterwards.
  diagrams_.ApplyDisplayPreferences();
  EXPECT_EQ(box->PKIndicator, "#");
  EXPECT_TRUE(box->ChangesEnabled);

  // This preference has to be a number. The failure comes when it is applied, not when it is set,
  // and must not leave the box with its changes switched off.
  diagrams_.DisplayPreferences.SetValue("IndicatorBitmaps", "x");
  EXPECT_THROW(diagrams_.ApplyDisplayPreferences(), EVELConvertError);
  EXPECT_TRUE(box->ChangesEnabled);

  diagrams_.DisplayPreferences.SetValue("StampFont", "Arial,10,,0,clWindowText,0");
  // Clear puts the indicator preferences back to their defaults, "0" and "PK", but keeps the paper
  // size and the stamp font.
  diagrams_.Clear();
  EXPECT_EQ(diagrams_.DisplayPreferences.GetValue("IndicatorBitmaps"), "0");
  EXPECT_EQ(diagrams_.DisplayPreferences.GetValue("PKIndicator"), "PK");
  EXPECT_EQ(diagrams_.DisplayPreferences.GetValue("PAPERSIZE"), "A3");
  EXPECT_EQ(diagrams_.DisplayPreferences.GetValue("StampFont"), "Arial,10,,0,clWindowText,0");
}

TEST_F(Diagrams, ClickPointIsThePressAsItStands) {
  TVELDiagram* main = diagrams_.AddMainDiagram();
  main->SetZoom(50);
  main->PressPoint = {200, 100};
  AppContext().ActiveDiagram = main;
  // The press point is handed out in pixels without regard to zoom. A caller that wants units
  // converts it itself: 200 * 100 / 50 = 400.
  EXPECT_EQ(GetClickX(), 200);
  EXPECT_EQ(GetClickY(), 100);
  EXPECT_EQ((TPoint{GetClickX() * 100 / main->Zoom, GetClickY() * 100 / main->Zoom}), (TPoint{400, 200}));
  // The release must also clear the program-wide pointer. The click coordinates are read through
  // it and answer 0 when there is no active diagram.
  main->Release();
  EXPECT_EQ(AppContext().ActiveDiagram, nullptr);
  EXPECT_EQ(GetClickX(), 0);
}

TEST_F(Diagrams, StyleRoutinesPickTheirShapes) {
  TVELDiagram* main = diagrams_.AddMainDiagram();
  TVELEntity* customer = Entity("Customer");
  TVELEntity* order = Entity("Order");
  TVELRelationship* placed = Relate(customer, order);
  auto* note = Top<TVELTextArea>("Note");
  TDGObject* a = main->CreateShape(customer);
  TDGObject* b = main->CreateShape(order);
  TDGObject* line = main->CreateShape(placed);
  TDGObject* area = main->CreateShape(note);
  // The connector is left unselected on purpose, so the calls below show which routines keep to
  // the selection.
  main->Select(a);
  main->Select(b);
  main->Select(area);
  int before = 0;
  main->OnBeforePenChange = [&](TDGObject*) { ++before; };
  // The selection holds two entities and a note, but only the note takes the new width; the entity
  // keeps 1.
  SetShapesPenWidth(*main, nullptr, 3);
  EXPECT_EQ(a->Pen.Width, 1);
  EXPECT_EQ(area->Pen.Width, 3);
  SetShapesPenColor(*main, nullptr, clRed);
  EXPECT_EQ(a->Pen.Color, clRed);
  EXPECT_EQ(line->Pen.Color, clRed);
  // The width change reported one shape, the note. The colour change reported four, so it reached
  // the unselected connector as well.
  EXPECT_EQ(before, 1 + 4);
  SetShapesZOrder(*main, nullptr, false);
  // Index 0 is the back and the highest index the front. The connector is not among the controls,
  // so with three boxes the front is index 2.
  EXPECT_EQ(main->GetControl(0), area);
  SetShapesZOrder(*main, a, true);
  EXPECT_EQ(main->GetControl(2), a);

  std::vector<TDGObject*> recorded;
  // Straightening announces itself through the same event as a drag of a segment, before the
  // change, so a handler can record the old state. It fires for the connector and not for the
  // boxes.
  main->OnBeforeSegmentDrag = [&](TDGObject* shape) { recorded.push_back(shape); };
  main->StraightenAllConnectors();
  EXPECT_EQ(recorded, (std::vector<TDGObject*>{line}));
}
