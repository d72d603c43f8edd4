// The hooks model objects carry: set, copied, cleared and called as a
// std::function would be, whether the callable is kept in place or not.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "model/zNamedObject.h"
#include "utils/zCompactEvent.h"

namespace {

using THook = TCompactEvent<void(int&)>;

TEST(CompactEvent, SetCopiedClearedAndCalledLikeAFunction) {
  // The use count of this pointer is the measure for leaks: one count for this variable and one
  // for the lambda kept in the table make the 2 expected at the end.
  auto shared = std::make_shared<int>(0);
  int calls = 0;
  struct TCase {
    const char* what;
    THook hook;
    int adds;
  };
  std::function<void(int&)> empty;
  // The field adds serves twice: it is what a call adds to n, and zero marks the rows whose hook
  // must be empty.
  const TCase cases[] = {
      {"nothing", THook(), 0},
      {"null", THook(nullptr), 0},
      {"empty std::function", THook(empty), 0},
      {"lambda of one pointer (in place)", THook([&calls](int& n) { n += 1, ++calls; }), 1},
      {"lambda holding a shared pointer (on the heap)", THook([shared](int& n) { n += 10 + *shared; }), 10},
      {"std::function", THook(std::function<void(int&)>([](int& n) { n += 100; })), 100},
      {"lambda holding a text", THook([text = std::string(40, 'x')](int& n) { n += static_cast<int>(text.size()); }), 40},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(static_cast<bool>(c.hook), c.adds != 0);
    THook copy = c.hook;
    // The row is const, so this builds a temporary copy and leaves the table's hook intact for the
    // other checks.
    THook moved = THook(c.hook);
    THook assigned;
    assigned = copy;
    for (const THook* hook : std::initializer_list<const THook*>{&c.hook, &copy, &moved, &assigned}) {
      int n = 0;
      if (*hook) (*hook)(n);
      EXPECT_EQ(n, c.adds);
    }
    THook taken = std::move(moved);
    // A hook that was moved from is empty and may still be tested.
    EXPECT_FALSE(static_cast<bool>(moved));
    EXPECT_EQ(static_cast<bool>(taken), c.adds != 0);
    taken = nullptr;
    EXPECT_FALSE(static_cast<bool>(taken));
    int n = 0;
    EXPECT_THROW(taken(n), std::bad_function_call) << "an empty hook called answers as std::function does";
  }
  // By now the copies made inside the loop are gone, which leaves the variable and the table's
  // row.
  EXPECT_EQ(shared.use_count(), 2) << "the hook on the heap is freed with its copies";
}

TEST(CompactEvent, AHookAssignedItsOwnCopyStaysWhole) {
  int n = 0;
  THook hook = [&n, text = std::string(40, 'x')](int& m) { m += static_cast<int>(text.size()) + n; };
  // Releasing the old callable before copying from the source would destroy the text here, because
  // source and target are one object.
  hook = hook;
  THook again = hook;
  hook = std::move(again);
  int m = 0;
  hook(m);
  EXPECT_EQ(m, 40);
}

TEST(CompactEvent, ObjectsFireTheirHooksWithThemselves) {
  TVELNamedObject object(nullptr);
  std::string seen;
  object.OnNameChange = [&seen](TVELNamedObject* sender) { seen += "name " + sender->Name + ";"; };
  object.OnChange = [&seen](TVELNamedObject* sender) { seen += "change " + sender->Name + ";"; };
  // The name is stored before the hooks run, as both already see "A", and OnNameChange comes
  // before OnChange.
  object.SetName("A");
  EXPECT_EQ(seen, "name A;change A;");
  object.OnChange = nullptr;
  object.SetName("B");
  EXPECT_EQ(seen, "name A;change A;name B;");
}

}  // namespace
