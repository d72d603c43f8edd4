/*
 * Exercises lists of named objects: lookups, free names and identifiers, sorting, re-casing,
 * filtering by class, and ownership. Most tests fill an owning list through AddNamed, which sets
 * fields directly, and then compare the names in list order as one comma text. Owning lists take
 * unique pointers and free their objects, while reference lists only borrow pointers and must not
 * outlast the objects they are used to reach. The rules on which list accepts what are checked at
 * compile time, so breaking one stops the build.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zNamedObject.h"
#include "model/zNamedObjectsList.h"
#include "utils/zError.h"

namespace {

class TOther : public TVELNamedObject {
public:
  using TVELNamedObject::TVELNamedObject;
  std::string ClassName() const override { return "TOther"; }
};

// Supplies its own element tag, as database objects do.
class TOtherChild : public TOther {
public:
  using TOther::TOther;
  // The tag is replaced only when empty, so a caller can still choose its own. GetXMLOfClass
  // relies on this for the KID elements expected below.
  std::string ToXML(std::string_view tag) const override { return TOther::ToXML(tag.empty() ? "KID" : tag); }
};

// Its effective name depends on the template alone: "3" gives "FK_3" whatever Name holds.
class TTemplated : public TVELNamedObject {
public:
  explicit TTemplated(TVELObject* owner) : TVELNamedObject(owner) { UseNameTemplate = true; }
  std::string GetTemplatedName() const override { return "FK_" + NameTemplate; }
};

// The list owns the new object and the returned pointer is borrowed. Fields are written without
// the setters, so nothing is trimmed, no event fires, and duplicate names or identifiers are
// possible, which several tests need.
TVELNamedObject* AddNamed(TVELNamedObjectsList& list, const std::string& name, int32_t id = 0, int32_t pos = 0) {
  auto* o = list.Add(std::make_unique<TVELNamedObject>(&list));
  o->Name = name;
  o->ID = id;
  o->PosNR = pos;
  return o;
}

// Takes the common base, so owning and reference lists can both be printed.
std::string CommaNames(const TVELNamedObjectsBase& list) { return list.GetNamesCommaText(); }

}  // namespace

TEST(NamedObjectsList, IdentifiersAndLookups) {
  TVELNamedObjectsList list;
  // Numbering starts at 2, one above the floor of 1 that RecalcLastID falls back to further down.
  EXPECT_EQ(list.NewID(), 2);
  EXPECT_EQ(list.NewID(), 3);

  TVELNamedObjectsList ids;
  for (int32_t id : {5, 2, 9}) AddNamed(ids, "o" + std::to_string(id), id);
  EXPECT_EQ(ids.FindByID(2)->Name, "o2");
  // This lookup depends on identifier order and answers null on an unsorted list even though 5 is
  // present. Sort by ID before using it.
  EXPECT_EQ(ids.FindByIDSorted(5), nullptr);  // the list is not sorted
  EXPECT_EQ(ids.FindByID(5)->Name, "o5");
  EXPECT_EQ(ids.FindByID(7), nullptr);
  EXPECT_TRUE(ids.IDExists(9));
  EXPECT_FALSE(ids.IsIDUnique(9, nullptr));
  // The excepted object does not count against itself, so an object may keep its own identifier.
  EXPECT_TRUE(ids.IsIDUnique(9, ids.FindByID(9)));

  ids.UpdateLastID();
  EXPECT_EQ(ids.LastID, 9);
  ids.LastID = 20;
  // UpdateLastID only ever raises the counter, so 20 stays. RecalcLastID takes the highest
  // identifier in use and can lower it to 9.
  ids.UpdateLastID();  // nothing above 20
  EXPECT_EQ(ids.LastID, 20);
  ids.RecalcLastID();
  EXPECT_EQ(ids.LastID, 9);

  TVELNamedObjectsList empty;
  empty.LastID = 7;
  empty.RecalcLastID();
  EXPECT_EQ(empty.LastID, 1);
  // An identifier of 0 does not pull the counter below 1.
  AddNamed(empty, "zero", 0);
  empty.RecalcLastID();
  EXPECT_EQ(empty.LastID, 1);
}

TEST(NamedObjectsList, FindByOriginalIDPrefersAnUnmovedObject) {
  TVELNamedObjectsList list;
  // Now numbered 12 but read as 3, like an object renumbered on its way into the list.
  auto* pasted = AddNamed(list, "pasted", 12);
  pasted->OriginalID = 3;
  auto* other = AddNamed(list, "other", 3);
  other->OriginalID = 7;
  EXPECT_EQ(list.FindByOriginalID(3), pasted);  // "other" carries 3 but came in as 7
  // Now both came in as 3. The one whose identifier is still 3 wins, although it stands later in
  // the list.
  other->OriginalID = 3;
  EXPECT_EQ(list.FindByOriginalID(3), other);
  // Resets the original identifiers to -1, so matches from an earlier load no longer count.
  ClearOriginalIDs(list);
  EXPECT_EQ(pasted->OriginalID, -1);
  EXPECT_EQ(list.FindByOriginalID(99), nullptr);
}

TEST(NamedObjectsList, NamesWithoutRegardToCase) {
  TVELNamedObjectsList list;
  auto* a = AddNamed(list, "Label1");
  AddNamed(list, "LABEL2");
  list.Add(std::make_unique<TOtherChild>(&list))->Name = "Child";
  EXPECT_EQ(list.FindByName("label1"), a);
  EXPECT_EQ(list.IndexOfName("label2"), 1);
  EXPECT_FALSE(list.NameExists("Label3"));
  // The class test accepts derived classes, so a TOtherChild is found as TOther. In the next check
  // the name exists but the class does not fit, which gives null.
  EXPECT_EQ(list.FindByClassAndName<TOther>("CHILD")->Name, "Child");
  EXPECT_EQ(list.FindByClassAndName<TOther>("Label1"), nullptr);
  EXPECT_TRUE(list.IsNameUnique("LABEL1", a));
  EXPECT_EQ(CommaNames(list), "Label1,LABEL2,Child");
  EXPECT_EQ(CommaNames(TVELNamedObjectsList()), "");
}

TEST(NamedObjectsList, UniqueNames) {
  TVELNamedObjectsList list;
  AddNamed(list, "Label1");
  AddNamed(list, "LABEL2");
  AddNamed(list, "ABCDEFGH");
  AddNamed(list, "Free1");
  struct Case {
    const char* base;
    bool startWithOne;
    int maxLength;
    const char* expected;
  };
  // Limits of 0 and -1 mean no limit. "Label" with numbering passes Label1 and LABEL2 and gives
  // Label3. With a limit of 5 the base is shortened to make room for the digit, giving Labe1. The
  // taken ABCDEFGH with a limit of 8 yields the free ABCDEFG without a number.
  const Case cases[] = {
      {"Label", true, 0, "Label3"},
      {"Label", false, 0, "Label"},
      {"Free", false, 0, "Free"},
      {"Free", true, 0, "Free2"},
      {"ABCDEFGH", false, 0, "ABCDEFGH1"},
      {"ABCDEFGH", false, 8, "ABCDEFG"},
      {"ABCDEFGH", false, -1, "ABCDEFGH1"},
      {"Label", true, 5, "Labe1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list.GetUniqueNameMaxLength(c.base, c.maxLength, nullptr, c.startWithOne), c.expected)
        << c.base << " " << c.maxLength;
  // Label1 belongs to the excepted object itself and therefore counts as free.
  EXPECT_EQ(list.GetUniqueName("Label", true, list.GetObject(0)), "Label1");

  // A limit below the counter's width still ends, with the next free number.
  TVELNamedObjectsList digits;
  for (int i = 1; i <= 9; ++i) AddNamed(digits, std::to_string(i));
  // One character leaves no room for a letter beside the number, and 1 to 9 are taken. The search
  // goes on to 10 even though that exceeds the limit. Without forced numbering the shortened "L"
  // is free and is used.
  EXPECT_EQ(digits.GetUniqueNameMaxLength("Label", 1, nullptr, true), "10");
  EXPECT_EQ(digits.GetUniqueNameMaxLength("Label", 1, nullptr, false), "L");
}

// Counting up past taken names compares each candidate with every other
// object's name as IsNameUnique does: without regard to case, templated names
// as expanded, the excepted object left out, and "Entity03" no "Entity3".
TEST(NamedObjectsList, UniqueNamesCountUpPastEveryTakenName) {
  TVELNamedObjectsList list;
  AddNamed(list, "Entity");
  AddNamed(list, "Entity1");
  AddNamed(list, "ENTITY2");
  AddNamed(list, "entity03");
  TVELNamedObject* self = AddNamed(list, "Entity3");
  AddNamed(list, "Entity5x");
  // Entity1 and ENTITY2 are taken, and Entity3 is the object's own name. Without the exception,
  // two lines down, the search moves on to Entity4.
  EXPECT_EQ(list.GetUniqueName("Entity", true, self), "Entity3");
  EXPECT_EQ(list.GetUniqueName("Entity", false, self), "Entity3");
  EXPECT_EQ(list.GetUniqueName("Entity", true, nullptr), "Entity4");

  AddNamed(list, "FK_1");
  AddNamed(list, "fk_2");
  // Its Name stays empty, so it can block FK_3 only through its expansion.
  auto* templated = list.Add(std::make_unique<TTemplated>(&list));
  templated->NameTemplate = "3";
  EXPECT_EQ(list.GetUniqueName("FK_", true, nullptr), "FK_4");
  // Frees FK_3 and takes FK_4. The result is the lowest free number, not one past the highest.
  templated->NameTemplate = "4";
  EXPECT_EQ(list.GetUniqueName("FK_", true, nullptr), "FK_3");
  EXPECT_EQ(list.GetUniqueName("FK_", false, nullptr), "FK_");
}

TEST(NamedObjectsList, SelectionSortsKeepTheirOrderOfEqualKeys) {
  TVELNamedObjectsList list;
  AddNamed(list, "a", 1, 1);
  AddNamed(list, "b", 0, 0);
  AddNamed(list, "c", 1, 1);
  AddNamed(list, "d", 0, 0);
  // Equal keys do not keep their insertion order. Swapping a with b gives b,a,c,d, then swapping a
  // with d gives b,d,c,a, and c stays before a. A stable sort would give b,d,a,c and change the
  // order users see.
  list.SortByPosNR();
  EXPECT_EQ(CommaNames(list), "b,d,c,a");

  TVELNamedObjectsList byID;
  for (auto [name, id] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 0}, {"c", 1}, {"d", 0}})
    AddNamed(byID, name, id);
  byID.SortByID();
  EXPECT_EQ(CommaNames(byID), "b,d,c,a");

  TVELNamedObjectsList byName;
  // Two pairs that differ only in case. The a added before A comes out after it, so insertion
  // order does not decide here.
  for (const char* name : {"B", "a", "b", "A"}) AddNamed(byName, name);
  byName.SelectionSortByName();
  EXPECT_EQ(CommaNames(byName), "A,a,B,b");
}

TEST(NamedObjectsList, NamesSortInTheCaseFoldOrder) {
  // Both sorts must agree on the order. The underscore lies between upper-case and lower-case
  // letters in ASCII, so comparing in lower case would put IDX_A before IDXA.
  for (bool selection : {false, true}) {
    TVELNamedObjectsList list;
    for (const char* name : {"IDX_A", "idxb", "IDXA", "IDX1"}) AddNamed(list, name);
    selection ? list.SelectionSortByName() : list.SortByName();
    EXPECT_EQ(CommaNames(list), "IDX1,IDXA,idxb,IDX_A") << selection;  // "_" after the letters
  }
}

TEST(NamedObjectsList, TextFormat) {
  TVELNamedObjectsList list;
  auto* plain = AddNamed(list, "ORDER_LINE_ID");
  auto* templated = list.Add(std::make_unique<TTemplated>(&list));
  templated->Name = "old";
  templated->NameTemplate = "ORDER_ID";
  int changes = 0;
  plain->OnChange = [&](TVELNamedObject*) { ++changes; };

  // This format leaves the name as it is, so no change event may fire.
  list.ApplyTextFormat(tfMixedCase);
  EXPECT_EQ(plain->Name, "ORDER_LINE_ID");
  EXPECT_EQ(changes, 0);

  // Lowers everything but the first letter of each part between underscores. The event fires once
  // for the one changed name.
  list.ApplyTextFormat(tfFirstCharAfterUnderscoreUpper);
  EXPECT_EQ(plain->Name, "Order_Line_Id");
  EXPECT_EQ(changes, 1);
  // The old Name is discarded: the expansion FK_ORDER_ID is re-cased as a whole and stored, and
  // the template is re-cased by itself.
  EXPECT_EQ(templated->Name, "Fk_Order_Id");  // the re-cased expansion
  EXPECT_EQ(templated->NameTemplate, "Order_Id");
}

TEST(NamedObjectsList, ClassesSelectionAndElements) {
  TVELNamedObjectsList list;
  AddNamed(list, "n", 2)->Selected = true;
  list.Add(std::make_unique<TOther>(&list))->Name = "o";
  list.Add(std::make_unique<TOtherChild>(&list))->Name = "c";

  TVELObjectRefs others;
  // Derived classes are included, so the TOtherChild is collected too. The result list only
  // borrows the objects.
  list.GetObjectsOfClass<TOther>(others);
  EXPECT_EQ(CommaNames(others), "o,c");
  EXPECT_EQ(list.CountOfClass<TOtherChild>(), 1);
  EXPECT_EQ(list.FindFirstOfClass<TOther>()->Name, "o");
  // The search begins at the given index itself, so 2 finds "c" there. An index equal to the count
  // gives null instead of an index error.
  EXPECT_EQ(list.FindNextOfClass<TOther>(2)->Name, "c");
  EXPECT_EQ(list.FindNextOfClass<TOther>(3), nullptr);

  EXPECT_EQ(list.CountSelected(), 1);
  list.SelectAll();
  EXPECT_EQ(list.CountSelected(), 3);
  list.SelectNone();
  list.SetAllMarked(true);
  EXPECT_TRUE(list.GetObject(2)->Marked);

  EXPECT_EQ(list.GetXMLOfClass<TOtherChild>("KIDS"),
            "\r\n<KIDS>\r\n<KID>\r\n<NAME>c</NAME>\r\n<ID>0</ID>\r\n<POSNR>0</POSNR>\r\n</KID>\r\n</KIDS>");
  // With no object of the class, the enclosing element is still written.
  EXPECT_EQ(TVELNamedObjectsList().GetXMLOfClass<TOther>("NONE"), "\r\n<NONE>\r\n</NONE>");

  try {
    // The first index past the end. FAIL is reached only if nothing is raised, and the message has
    // to name the index.
    list.GetObject(3);
    FAIL() << "no error";
  } catch (const EVELListIndexError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (3).");
  }
}

// Ownership is in the types: a result list cannot take an object over, an
// owning list cannot take a borrowed pointer, and a routine that collects
// results refuses an owning list. None of these compile:
//   TVELObjectRefs refs; refs.Add(std::make_unique<TVELNamedObject>(nullptr));
//   TVELNamedObjectsList owning; owning.Add(borrowed);
//   TVELNamedObjectsList r; model.GetEntities(r);
template <class List>
concept TakesOverObjects = requires(List& list) { list.Add(std::make_unique<TVELNamedObject>(nullptr)); };
// A concept turns a call that does not compile into false, so the refusal can be asserted without
// breaking the build.
template <class List>
concept TakesBorrowedPointers = requires(List& list, TVELNamedObject* object) { list.Add(object); };
template <class List>
concept CollectsSelected = requires(const TVELNamedObjectsBase& from, List& list) { from.GetSelected(list); };
// Each assertion pairs a list that accepts the call with one that refuses it. A mistyped
// expression would be false for both and fail the first half.
static_assert(TakesOverObjects<TVELNamedObjectsList> && !TakesOverObjects<TVELObjectRefs>);
static_assert(TakesBorrowedPointers<TVELObjectRefs> && !TakesBorrowedPointers<TVELNamedObjectsList>);
static_assert(CollectsSelected<TVELObjectRefs> && !CollectsSelected<TVELNamedObjectsList>);

// A list typed by its item class takes that class only and hands it out
// without a cast: entity.Attributes.Add(std::make_unique<TVELIndex>(...)) does
// not compile, and a walk over the columns yields TVELAttribute*.
template <class List, class Item>
concept Takes = requires(List& list) { list.Add(std::make_unique<Item>(nullptr)); };
static_assert(Takes<TVELTypedList<TVELAttribute>, TVELAttribute> && !Takes<TVELTypedList<TVELAttribute>, TVELIndex>);
// Evaluated for types only, so no list is created. Even a const list hands out pointers to its
// item class.
static_assert(std::is_same_v<decltype(*std::declval<const TVELTypedList<TVELIndex>&>().begin()), TVELIndex*>);
static_assert(std::is_same_v<decltype(std::declval<const TVELEntity&>().Attributes.GetItem(0)), TVELAttribute*>);

// A list of one class read as that class: in order, by index with the
// list's own index error, and by identifier.
TEST(NamedObjectsList, TypedViewOfAListOfOneClass) {
  TVELNamedObjectsList list;
  for (const char* name : {"a", "b", "c"}) {
    // Add returns a pointer of the class passed in, which converts to TOther without a cast.
    TOther* other = list.Add(std::make_unique<TOtherChild>(&list));
    other->Name = name;
    other->ID = list.NewID();
  }
  std::vector<std::string> names;
  for (TOther* other : list.Items<TOther>()) names.push_back(other->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list.Items<TOtherChild>().Count(), 3);
  EXPECT_EQ(list.GetObjectAs<TOtherChild>(1)->Name, "b");
  EXPECT_THROW(list.GetObjectAs<TOther>(3), EVELListIndexError);
  EXPECT_EQ(list.FindByIDAs<TOther>(list.GetObject(2)->ID)->Name, "c");
  EXPECT_EQ(list.FindByIDAs<TOther>(999), nullptr);
  // Walking an empty list must end at once, also through a const list.
  const TVELObjectRefs none;
  EXPECT_EQ(none.Items<TOther>().begin(), none.Items<TOther>().end());
}

TEST(NamedObjectsList, OwningListsFreeAndReferringListsDoNot) {
  // Held by pointer so that the list can be destroyed in the middle of the test.
  auto owning = std::make_unique<TVELNamedObjectsList>();
  TVELObjectRefs refs;
  for (int i = 0; i < 3; ++i) refs.Add(AddNamed(*owning, "o" + std::to_string(i), i + 2));
  refs.Clear();  // only empties
  EXPECT_EQ(refs.Count(), 0);
  EXPECT_EQ(owning->Count(), 3);

  // Ownership passes to the caller and the slot disappears, leaving o0 and o2. The object now
  // lives as long as this pointer.
  std::unique_ptr<TVELNamedObject> taken = owning->Extract(owning->GetObject(1));
  EXPECT_EQ(taken->Name, "o1");
  EXPECT_EQ(owning->Count(), 2);
  // The object is still alive here, so its address is valid, but the list no longer holds it and
  // answers null.
  EXPECT_EQ(owning->Extract(taken.get()), nullptr);  // not held any more
  owning->Move(0, 1);
  EXPECT_EQ(CommaNames(*owning), "o2,o0");
  // An owning list may hold an empty slot, which raises the count to 3 until Pack removes it.
  owning->Insert(0, std::unique_ptr<TVELNamedObject>());
  owning->Pack();
  EXPECT_EQ(owning->Count(), 2);
  // Left pointing at a freed object after the reset below. The reference list may still be
  // destroyed, since it frees nothing, but its entry must not be used.
  refs.Add(owning->GetObject(0));
  owning.reset();  // frees o0 and o2; the sanitizers report a leak or a double free
}
