/*
 * Exercises one named object at a time: access to properties by name, change events, XML writing
 * and reading, messages, copying and labels. The two usual entries, the setters and direct field
 * writes, are both used, because only the setters trim and fire events. Written bodies are
 * compared character for character and then read into a fresh object, so element order and line
 * breaks are part of what is checked. The leaf reader is compared with the plain search functions,
 * which serve as its reference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/zNamedObject.h"
#include "elements/zXMLUtils.h"
#include "model/zNamedObjectsList.h"
#include "utils/zError.h"

namespace {

// A class whose name comes from its template, as relationships, indexes and
// constraints do: "%X%" expands to "Exp".
class TTemplatedObject : public TVELNamedObject {
public:
  // The flag is off by default, so without this line GetName would not use the expansion below.
  explicit TTemplatedObject(TVELObject* owner) : TVELNamedObject(owner) { UseNameTemplate = true; }
  std::string GetTemplatedName() const override {
    std::string out = NameTemplate;
    // Only the first placeholder is replaced: in "IX_%X%" it is found at 3 and the result is
    // "IX_Exp". A template without one comes back unchanged.
    if (auto at = out.find("%X%"); at != std::string::npos) out.replace(at, 3, "Exp");
    return out;
  }
};

// Records events in firing order, each with the name the object had at that moment. The handlers
// capture this recorder, so it must stay alive and in place for as long as the hooked object can
// fire.
struct TEvents {
  std::vector<std::string> fired;
  void Hook(TVELNamedObject& object) {
    object.OnNameChange = [this](TVELNamedObject* s) { fired.push_back("name:" + s->Name); };
    object.OnChange = [this](TVELNamedObject* s) { fired.push_back("change:" + s->Name); };
  }
};

// Makes distinct addresses, 16 for 1 and 32 for 2, that serve only for comparing pointers. No
// shape exists there, so the result must not be dereferenced.
TDGObject* Shape(int n) { return reinterpret_cast<TDGObject*>(static_cast<std::uintptr_t>(n * 16)); }

}  // namespace

TEST(NamedObject, DefaultsAfterConstruction) {
  TVELNamedObjectsList owner;
  TVELNamedObject o(&owner);
  EXPECT_EQ(o.Owner, &owner);
  EXPECT_EQ(o.ID, 0);
  // -1 stands for no AOID. Such an object writes no AOID element, whereas a PosNR of 0 is written.
  EXPECT_EQ(o.AOID, -1);
  EXPECT_EQ(o.PosNR, 0);
  EXPECT_TRUE(o.MultiDiagram);
  EXPECT_FALSE(o.UseNameTemplate || o.Selected || o.Marked || o.Deleting);
  EXPECT_FALSE(o.DeleteWithoutChildConnection || o.DeleteWithoutParentConnection);
}

TEST(NamedObject, PropertiesByName) {
  TVELNamedObject o(nullptr);
  struct Case {
    const char* name;
    const char* set;
    const char* get;
  };
  const Case cases[] = {
      {"ObjectName", "Orders", "Orders"},
      {"objectname", "  Lines ", "Lines"},
      {"NameTemplate", "%X%_idx", "%X%_idx"},
      {"PosNR", "7", "7"},
      {"ID", "-3", "-3"},
      {"ToDo", " check this ", " check this "},
      {"Labels", "[A], B", "A, B"},
      {"Labels", "", ""},
      {"Marked", "yes", "Yes"},
      {"Marked", "true", "No"},
      {"SELECTED", "YES", "Yes"},
      {"ep_Color", "red", "red"},
      {"Unknown", "x", ""},
  };
  for (const Case& c : cases) {
    o.SetPropertyValue(c.name, c.set);
    EXPECT_EQ(o.GetPropertyValue(c.name), c.get) << c.name << " = " << c.set;
  }
  EXPECT_EQ(o.Name, "Lines");
  EXPECT_EQ(o.ID, -3);
  EXPECT_EQ(o.ExtraProps.Count(), 1);  // the unknown name stored nothing
  EXPECT_EQ(o.GetPropertyState("anything"), TVELPropertyState::Editable);

  // The table ended with empty labels, so they are set again. The text is split at the comma and
  // loses its brackets, but the blank stays with the second label. Joining "A" and " B" with a
  // comma gives the "A, B" read above.
  o.SetPropertyValue("Labels", "[A], B");
  EXPECT_EQ(o.Labels, (TStringList{"A", " B"}));

  // The conversion fails before anything is stored, so PosNR still holds the 7 from the table.
  for (const char* name : {"PosNR", "ID"}) EXPECT_THROW(o.SetPropertyValue(name, "x"), EVELConvertError) << name;
  EXPECT_EQ(o.PosNR, 7);
}

TEST(NamedObject, UserPropertyPrefixIsExactWhileKeysIgnoreCase) {
  TVELNamedObject o(nullptr);
  // Writes straight to the store, past the prefix check of SetPropertyValue. Saving turns the key
  // into an upper-case tag, hence this spelling after a reload.
  o.ExtraProps.SetValue("EP_COLOR", "red");  // as a reload leaves it
  EXPECT_EQ(o.GetPropertyValue("ep_Color"), "red");
  // The prefix must be a lower-case "ep_" for the name to reach the store at all. Only after that
  // is letter case ignored.
  EXPECT_EQ(o.GetPropertyValue("EP_Color"), "");
  o.SetPropertyValue("EP_Color", "blue");  // no user property: ignored
  EXPECT_EQ(o.ExtraProps.GetValue("EP_COLOR"), "red");
  // Matches the stored key despite its case, so the value is replaced and the count stays at 1.
  o.SetPropertyValue("ep_color", "green");
  EXPECT_EQ(o.ExtraProps.Count(), 1);
  EXPECT_EQ(o.ExtraProps.GetValue("EP_COLOR"), "green");
}

TEST(NamedObject, RenamingFiresEventsOnlyForAChangedText) {
  TVELNamedObject o(nullptr);
  TEvents events;
  // Set before hooking, so that this first change is not recorded.
  o.SetName("X");
  events.Hook(o);
  // The new text is compared with the old one before it is trimmed, so both events fire although
  // the name ends up the same. The handlers already see the trimmed name.
  o.SetName(" X");  // differs before trimming
  EXPECT_EQ(o.Name, "X");
  EXPECT_EQ(events.fired, (std::vector<std::string>{"name:X", "change:X"}));
  events.fired.clear();
  o.SetName("X");
  o.SetPropertyValue("PosNR", "4");
  o.SetPropertyValue("ToDo", "t");
  EXPECT_TRUE(events.fired.empty());
  // A changed template fires the same pair of events as a changed name.
  o.SetNameTemplate(" T ");
  EXPECT_EQ(o.NameTemplate, "T");
  EXPECT_EQ(events.fired.size(), 2u);
}

TEST(NamedObject, ElementBodyWritesExactlyAndReadsBack) {
  TVELNamedObject o(nullptr);
  o.SetName("Orders");
  o.SetID(5);
  o.ToDo = "check";
  o.AOID = 3;
  o.SetPropertyValue("ep_Color", "red");
  o.AddLabel("A");
  o.AddLabel("B");
  // Each element starts with a line break and none follows the last. User property names become
  // upper-case tags, and labels are parted by line breaks. Changing the order or the breaks
  // changes the files that are written.
  const std::string expected =
      "\r\n<NAME>Orders</NAME>\r\n<ID>5</ID>\r\n<TODO>check</TODO>\r\n<AOID>3</AOID>\r\n<POSNR>0</POSNR>"
      "\r\n<EXTRAPROPS>\r\n<EP_COLOR>red</EP_COLOR>\r\n</EXTRAPROPS>\r\n<OBJLABELS>A\r\nB</OBJLABELS>";
  EXPECT_EQ(o.WriteXMLBody(), expected);

  // Label lists written with the last line's break read the same.
  std::string withBreak = expected;
  withBreak.insert(withBreak.find("</OBJLABELS>"), "\r\n");
  TVELNamedObject back(nullptr);
  EXPECT_TRUE(back.ReadXMLBody(withBreak));
  EXPECT_EQ(back.WriteXMLBody(), expected);
  // Reading also keeps the identifier as OriginalID, so that the object can still be found by it
  // after being renumbered.
  EXPECT_EQ(back.OriginalID, 5);
  EXPECT_EQ(back.GetPropertyValue("ep_Color"), "red");

  EXPECT_EQ(o.ToXML("OBJ"), "\r\n<OBJ>" + expected + "\r\n</OBJ>");
}

TEST(NamedObject, ReadingFillsDefaultsAndRaisesOnABadPosition) {
  struct Case {
    const char* body;
    int id, aoid, pos;
  };
  // A missing or unreadable ID becomes 1, not the 0 of a new object, and AOID falls back to -1 in
  // the same way. PosNR is stricter: a missing one gives 0, but text that is no number raises.
  const Case cases[] = {
      {"<NAME>A</NAME>", 1, -1, 0},
      {"<ID>x</ID><AOID>y</AOID>", 1, -1, 0},
      {"<ID>9</ID><AOID>4</AOID><POSNR>2</POSNR>", 9, 4, 2},
  };
  for (const Case& c : cases) {
    TVELNamedObject o(nullptr);
    o.ReadXMLBody(c.body);
    EXPECT_EQ(o.ID, c.id) << c.body;
    EXPECT_EQ(o.OriginalID, c.id) << c.body;
    EXPECT_EQ(o.AOID, c.aoid) << c.body;
    EXPECT_EQ(o.PosNR, c.pos) << c.body;
  }
  TVELNamedObject o(nullptr);
  EXPECT_THROW(o.ReadXMLBody("<NAME>A</NAME><POSNR>x</POSNR>"), EVELConvertError);
}

// The leaf reader answers every tag as a search from the start of the text
// does, also where it stops searching once each start tag is accounted for.
TEST(NamedObject, LeafReaderAnswersAsTheSearch) {
  struct Case {
    const char* text;
    std::vector<const char*> tags;  // asked in this order, each with the default "d"
  };
  const Case cases[] = {
      // Empty elements count as found: the last tags are answered unsearched.
      {"\r\n<A></A>\r\n<B>1</B>\r\n<C></C>", {"A", "B", "C", "D", "E"}},
      // Letter case of tags, and escaped values.
      {"<name>x &amp; y</name><Id>7</Id>", {"NAME", "ID", "POSNR"}},
      // A nested element of a later tag: the first one in the text wins.
      {"<OUTER><B>in</B></OUTER><B>out</B><C>c</C>", {"OUTER", "B", "C", "Z"}},
      // A start tag without its end tag, and one inside a comment.
      {"<A>1</A><B>never closed<!-- <C>x</C> -->", {"A", "B", "C", "D"}},
      // Tags that only share a prefix.
      {"<LE>5</LE><LENGTH>9</LENGTH>", {"LENGTH", "LE", "L"}},
      // A "<" at the very end, and stray brackets in a value.
      {"<A>a > b</A><", {"A", "B"}},
      {"", {"A"}},
  };
  for (const Case& c : cases) {
    // One reader serves all the tags of a row, because its shortcut depends on what earlier calls
    // have found. In the first row A, B and C account for every start tag, so D and E get the
    // default without a search.
    TVELLeafReader reader(c.text);
    for (const char* tag : c.tags) {
      EXPECT_EQ(std::string(reader.Raw(tag, "d")), ReadRawLeafFromXML(tag, c.text, "d")) << c.text << " / " << tag;
    }
    TVELLeafReader values(c.text);
    for (const char* tag : c.tags) {
      // Starts with a value that is neither in the texts nor the default, so a field left
      // untouched would show.
      std::string field = "old";
      values.Into(field, tag, "d");
      EXPECT_EQ(field, ReadLeafFromXML(tag, c.text, "d")) << c.text << " / " << tag;
    }
  }
}

TEST(NamedObject, LeafReaderNumbersRaiseWithTheUnescapedText) {
  TVELLeafReader reader("<N>12</N><BAD>1&amp;2</BAD>");
  EXPECT_EQ(reader.Int("N", "0"), 12);
  // The default is given as text and converted like a value that was read.
  EXPECT_EQ(reader.Int("MISSING", "-1"), -1);
  try {
    reader.Int("BAD", "0");
    FAIL() << "no error";
  } catch (const EVELConvertError& error) {
    EXPECT_STREQ(error.what(), "'1&2' is not a valid integer value");
  }
}

TEST(NamedObject, ReadingAddsToUserPropertiesAndReplacesLabels) {
  TVELNamedObject o(nullptr);
  o.ExtraProps.SetValue("ep_Old", "1");
  o.Labels = {"Gone"};
  // User properties are merged into those already there, while the label list is replaced. Both
  // kinds of line break separate labels.
  o.LoadFromXML("<EXTRAPROPS><EP_NEW>2</EP_NEW></EXTRAPROPS><OBJLABELS>X\r\nY\nZ</OBJLABELS>");
  EXPECT_EQ(o.ExtraProps.Count(), 2);
  EXPECT_EQ(o.Labels, (TStringList{"X", "Y", "Z"}));
  // A body without a label element empties the list, so old labels do not survive a read.
  o.ReadXMLBody("<NAME>A</NAME>");
  EXPECT_TRUE(o.Labels.empty());
}

TEST(NamedObject, TemplatedObjectWritesItsExpansionAndTemplate) {
  TTemplatedObject o(nullptr);
  // Never written: with the template in use, the NAME element carries the expansion instead.
  o.Name = "plain";
  o.NameTemplate = "IX_%X%";
  EXPECT_EQ(o.GetName(), "IX_Exp");
  const std::string body = o.WriteXMLBody();
  EXPECT_EQ(body, "\r\n<NAME>IX_Exp</NAME>\r\n<NAMETEMPLATE>IX_%X%</NAMETEMPLATE>\r\n<ID>0</ID>\r\n<POSNR>0</POSNR>");

  TTemplatedObject back(nullptr);
  // Reading stores both texts as they stand. The template keeps its blanks, unlike in
  // SetNameTemplate, and the name is not expanded again from it.
  back.ReadXMLBody("<NAME>IX_Exp</NAME><NAMETEMPLATE> T_%X% </NAMETEMPLATE>");
  EXPECT_EQ(back.Name, "IX_Exp");
  EXPECT_EQ(back.NameTemplate, " T_%X% ");
}

TEST(NamedObject, ReportMessageWithAndWithoutCallback) {
  TVELNamedObject o(nullptr);
  std::vector<std::string> seen;
  TVELMessageEvent callback = [&](TVELObject* sender, TVELMessageKind kind, const std::string& text,
                                  TVELNamedObject* object) {
    EXPECT_EQ(sender, &o);
    EXPECT_EQ(object, &o);
    seen.push_back(MessageKindName(kind) + ":" + text);
  };
  // Walks every kind by its number, so a kind added or moved changes the list expected below.
  for (int k = 0; k < kMessageKindCount; ++k) o.ReportMessage(static_cast<TVELMessageKind>(k), "m", callback);
  EXPECT_EQ(seen, (std::vector<std::string>{"Found:m", "Hint:m", "Warning:m", "Error:m", "Info:m"}));

  // Without a callback a warning is lost silently, whereas an error is raised with the message as
  // its text.
  EXPECT_NO_THROW(o.ReportMessage(TVELMessageKind::Warning, "dropped", nullptr));
  try {
    o.ReportMessage(TVELMessageKind::Error, "Name may not be empty.", nullptr);
    FAIL() << "no error";
  } catch (const EVELError& e) {
    EXPECT_STREQ(e.what(), "Name may not be empty.");
  }
}

TEST(NamedObject, AssignFromCopiesFieldsAndOptionallyShapes) {
  TVELNamedObject source(nullptr);
  source.SetName("S");
  source.NameTemplate = "T";
  // ID and OriginalID differ so that copying one into the other would be noticed.
  source.ID = 8;
  source.OriginalID = 4;
  source.AOID = 2;
  source.PosNR = 3;
  source.ToDo = "t";
  source.Selected = true;
  source.DeleteWithoutParentConnection = true;
  source.ExtraProps.SetValue("ep_a", "1");
  source.Labels = {"L"};
  source.DiagramShapes = {Shape(1), Shape(2)};

  TVELNamedObjectsList owner;
  TVELNamedObject target(&owner);
  // Must be gone after the copy, or the bodies would differ by an EP_B element. Copying replaces
  // user properties, whereas reading adds to them.
  target.ExtraProps.SetValue("ep_b", "2");
  TEvents events;
  events.Hook(target);
  target.AssignFrom(&source, false);
  EXPECT_EQ(target.WriteXMLBody(), source.WriteXMLBody());
  EXPECT_EQ(target.OriginalID, 4);
  EXPECT_TRUE(target.Selected && target.DeleteWithoutParentConnection);
  EXPECT_TRUE(target.DiagramShapes.empty());
  EXPECT_EQ(target.Owner, &owner);
  // The name went from empty to "S", yet copying fires no event. A caller that needs one has to
  // raise it.
  EXPECT_TRUE(events.fired.empty());

  target.AssignFrom(&source, true);
  EXPECT_EQ(target.DiagramShapes, source.DiagramShapes);

  // A list is accepted by the parameter's type but is no named object, so the copy raises at run
  // time.
  TVELNamedObjectsList notNamed;
  EXPECT_THROW(target.AssignFrom(&notNamed, false), EVELError);
}

TEST(NamedObject, LabelsAddedOnceWithoutRegardToCase) {
  TVELNamedObject o(nullptr);
  // Blank and empty names are skipped and "RED" counts as "Red". " Blue" keeps its leading blank,
  // since names are tested but not trimmed.
  for (const char* name : {"Red", " ", "", "RED", " Blue"}) o.AddLabel(name);
  EXPECT_EQ(o.Labels, (TStringList{"Red", " Blue"}));
  o.RemoveLabel("red");
  o.RemoveLabel("none");
  EXPECT_EQ(o.Labels, (TStringList{" Blue"}));
  // The second text is a set of characters, not a substring: "a.b" matches by its dot alone.
  EXPECT_TRUE(ContainsAnyOf("a.b", "./"));
  EXPECT_FALSE(ContainsAnyOf("ab", "./"));
}
