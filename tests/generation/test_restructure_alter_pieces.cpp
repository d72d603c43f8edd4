/*
 * Tests single pieces of the alter generator without a whole alter run: the marking of moved
 * columns, the logging of a failed type change, and the rule that leaves objects out by a
 * difference list. The marking test builds the same table in two models with chosen column orders,
 * hands both to the generator and reads the flags back as one short string. The other two call the
 * step or the static check directly.
 */
#include <functional>

#include "compare/zDifferences.h"
#include "utils/zError.h"
#include "zGeneratorTestSupport.h"

namespace {

// A generator whose data-type change raises, as a driver's would.
class TRaisingTypeChange : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;
  // Replaces only the change itself; the step that calls it is inherited and must turn the
  // exception into a logged error.
  bool ModifyColumnDataType(TVELAttribute&) override { throw EVELError("type change refused"); }
};

class AlterPieces : public GeneratorTest {
protected:
  // Table T with the columns in the given order; identifiers follow the
  // order of first mention so both models match.
  static TVELEntity* BuildTable(TVELDataDictionary& model, const std::vector<std::string>& columns,
                                const std::vector<int>& order) {
    auto entity = std::make_unique<TVELEntity>(&model);
    entity->Name = "T";
    entity->ID = 100;
    TVELEntity* table = model.Add(std::move(entity));
    // The first letter decides the identifier, 'A' giving 265 and 'B' 266, so a column has the
    // same one in both models even when others are absent. Names must therefore differ in their
    // first letter.
    for (const std::string& name : columns) AddColumn(table, name)->ID = 200 + static_cast<int>(name[0]);
    std::vector<TVELNamedObject*> byOrder;
    for (int i : order) byOrder.push_back(table->Attributes.GetObject(i));
    // Pointers were collected first because each Move changes the indexes. With A, B, C and the
    // order 0, 2, 1 the result is A, C, B.
    for (int i = 0; i < static_cast<int>(byOrder.size()); ++i)
      table->Attributes.Move(table->Attributes.IndexOf(byOrder[i]), i);
    return table;
  }
  // Gives names in their present order, with "m" for moved and "s" for shifted, so "A Cs B " means
  // that only C is shifted.
  std::string Marks(TVELEntity* table) {
    std::string out;
    for (int i = 0; i < table->Attributes.Count(); ++i) {
      const TVELAttribute* a = table->GetAttribute(i);
      out += a->Name + (a->Moved ? "m" : "") + (a->Shifted ? "s" : "") + " ";
    }
    return out;
  }
};

}  // namespace

TEST_F(AlterPieces, MarkMovedColumnsFindsMovedAndShiftedColumns) {
  struct TCase {
    std::vector<std::string> Old, New;
    std::vector<int> NewOrder;
    std::string Expected;
  };
  const std::vector<TCase> cases = {
      {{"A", "B"}, {"A", "B", "C"}, {0, 1, 2}, "A B C "},
      {{"A", "B"}, {"A", "B", "C"}, {0, 2, 1}, "A Cs B "},
      {{"A", "B"}, {"A", "B"}, {1, 0}, "Bm Am "},
      {{"A", "B", "C"}, {"A", "C"}, {0, 1}, "A C "},
  };
  TFixtureTargetsScope targets;
  for (const TCase& c : cases) {
    TVELDataDictionary old;
    old.SetTargetDBMS("t1");
    TVELDataDictionary now;
    now.SetTargetDBMS("t1");
    BuildTable(old, c.Old, [&] {
      std::vector<int> o;
      for (int i = 0; i < static_cast<int>(c.Old.size()); ++i) o.push_back(i);
      return o;
    }());
    TVELEntity* table = BuildTable(now, c.New, c.NewOrder);
    gen_->Model = &now;
    gen_->OldModel = &old;
    gen_->MarkMovedColumns();
    EXPECT_EQ(Marks(table), c.Expected);
  }
}

TEST_F(AlterPieces, FailedDataTypeChangeIsAnError) {
  TRaisingTypeChange gen(connection_.get());
  gen.OnLog = [this](TVELLogger*, TVELMessageKind kind, TVELLogSubject* object, const std::string& text) {
    log_.push_back({kind, dynamic_cast<TVELNamedObject*>(object), text});
  };
  TVELEntity* table = AddTable("T");
  TVELAttribute* column = AddColumn(table, "A");
  gen.ModifyColumnDataTypeStep(*column);
  ASSERT_EQ(ErrorLines(), 1);
  EXPECT_EQ(log_.back().Text, "Problem modifying data type for column \"A\". \r\ntype change refused");
}

TEST_F(AlterPieces, DifferencesExcludeMissingUnselectedAndUnchangedRecords) {
  TVELEntity* table = AddTable("T");
  auto* trigger = table->AddChild<TVELTrigger>(false);
  EXPECT_FALSE(TDBRestructure::IsExcludedByDifferences(table, nullptr));
  TVELDifferences differences;
  EXPECT_TRUE(TDBRestructure::IsExcludedByDifferences(table, &differences));
  auto* record = differences.Add(std::make_unique<TVELDifference>(nullptr));
  record->ObjectID = table->ID;
  record->Status = TVELDifferenceStatus::Changed;
  EXPECT_TRUE(TDBRestructure::IsExcludedByDifferences(table, &differences));
  record->Selected = true;
  EXPECT_FALSE(TDBRestructure::IsExcludedByDifferences(table, &differences));
  // No record was added for the trigger, yet it is let through while its table's record is changed
  // and selected.
  EXPECT_FALSE(TDBRestructure::IsExcludedByDifferences(trigger, &differences));
  record->Status = TVELDifferenceStatus::Unchanged;
  EXPECT_TRUE(TDBRestructure::IsExcludedByDifferences(table, &differences));
}
