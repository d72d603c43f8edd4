// The rare string: a text field that costs one pointer while empty and
// otherwise reads, compares, joins and changes as the std::string it holds.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "utils/zRareString.h"

namespace {

// Takes views on purpose: passing a rare string here only compiles if it converts to a view by
// itself.
std::string Joined(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

}  // namespace

TEST(RareString, EmptyHoldsNothingAndReadsAsAnEmptyString) {
  // Checked by the compiler, as one added member would undo the saving.
  static_assert(sizeof(TRareString) == sizeof(void*));
  TRareString text;
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.size(), 0u);
  EXPECT_STREQ(text.c_str(), "");
  const std::string& read = text;
  // Compares addresses and not contents. The temporary is gone after this line, but the string it
  // refers to is the shared one, so the reference kept above stays usable as the mark for "holds
  // nothing".
  EXPECT_EQ(&read, &TRareString().Str()) << "every empty one reads the one shared empty string";
  text = "x";
  EXPECT_NE(&text.Str(), &read);
  // Whatever way it is emptied, it holds nothing again.
  const std::pair<const char*, void (*)(TRareString&)> emptyings[] = {
      {"assigned empty", [](TRareString& t) { t = ""; }},
      {"assigned an empty std::string", [](TRareString& t) { t = std::string(); }},
      {"assigned an empty view", [](TRareString& t) { t = std::string_view(); }},
      {"cleared", [](TRareString& t) { t.clear(); }},
      {"moved from", [](TRareString& t) { TRareString taken(std::move(t)); }},
  };
  // Each way starts from a fresh object that holds a value. Testing for emptiness alone would also
  // pass with an empty string still allocated, so the address is compared with the shared one as
  // well.
  for (const auto& [what, empty] : emptyings) {
    SCOPED_TRACE(what);
    TRareString t;
    t = "value";
    empty(t);
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(&t.Str(), &read);
  }
}

TEST(RareString, ReadsComparesAndJoinsAsItsString) {
  TRareString text;
  text = std::string("public");
  const std::string other = "app";
  EXPECT_EQ(text, "public");
  EXPECT_EQ(text, std::string("public"));
  EXPECT_EQ(text, std::string_view("public"));
  EXPECT_EQ("public", text);
  EXPECT_NE(text, other);
  EXPECT_LT(text, TRareString("zzz"));
  EXPECT_EQ(text + "." + other, "public.app");
  EXPECT_EQ(other + "." + text, "app.public");
  // Single characters join from either side, with the rare string first as the right and then as
  // the left operand.
  EXPECT_EQ('[' + text + ']', "[public]");
  EXPECT_EQ(Joined(text, "!"), "public!") << "passes as a string view";
  EXPECT_EQ(text.find('b'), 2u);
  EXPECT_EQ(text.substr(1, 3), "ubl");
  EXPECT_TRUE(text.starts_with("pub"));
  std::ostringstream out;
  out << text;
  EXPECT_EQ(out.str(), "public");
  // A choice between it and a std::string is a std::string.
  const bool useField = true;
  // Either result type will do, a reference or a value; what matters is that the mixed choice
  // compiles and does not turn into a rare string.
  static_assert(std::is_same_v<decltype(useField ? text : other), const std::string&> ||
                std::is_same_v<decltype(useField ? text : other), std::string>);
  EXPECT_EQ(useField ? text : other, "public");
}

TEST(RareString, CopiesAreOwnAndChangesStayInPlace) {
  TRareString text;
  text += "ON DELETE";
  text.push_back(' ');
  text.append("CASCADE");
  EXPECT_EQ(text, "ON DELETE CASCADE");
  TRareString copy(text);
  // Edit gives the held string for changing in place. Only the copy may change, from "ON" to "on";
  // shared storage would show in the check of the original.
  copy.Edit().replace(0, 2, "on");
  EXPECT_EQ(copy, "on DELETE CASCADE");
  EXPECT_EQ(text, "ON DELETE CASCADE") << "a copy is a string of its own";
  TRareString assigned;
  assigned = copy;
  assigned += "!";
  EXPECT_EQ(copy, "on DELETE CASCADE");
  // The source is the very string the target holds, so an assignment that released the old text
  // before copying would read freed memory.
  text = text.Str();  // assigned from itself
  EXPECT_EQ(text, "ON DELETE CASCADE");
  TRareString appendedNothing;
  // Appending nothing to an empty one must leave it empty.
  appendedNothing += "";
  EXPECT_TRUE(appendedNothing.empty());
}
