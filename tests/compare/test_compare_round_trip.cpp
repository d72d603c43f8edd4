/*
 * Takes a sample model and a renumbered, edited copy through the whole path: identifiers are
 * matched, the models are compared, the differences are merged into the left model, and a second
 * comparison must find nothing left. The order matters, because objects are paired by the
 * identifiers that matching sets, and the merge reads the list that the comparison fills. One
 * difference list serves both comparisons.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compare/zDDComparer.h"
#include "compare/zDDMerger.h"
#include "compare/zIDMatcher.h"
#include "model/zDomain.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "zModelTestSupport.h"
#include "zSampleScripts.h"

namespace {

// The copy numbered on its own, as a model read back from a database is:
// every top-level identifier differs from the sample's.
std::unique_ptr<TVELDataDictionary> RenumberedCopy(const TVELDataDictionary& model) {
  auto copy = std::make_unique<TVELDataDictionary>();
  copy->Assign(model);
  auto renumbered = std::make_unique<TVELDataDictionary>();
  renumbered->SetTargetDBMS(model.GetTargetDBMSId());
  // The placeholders take the first identifiers, so the appended objects are numbered after them.
  // Deleting the placeholders afterwards leaves that shift in place.
  for (int i = 0; i < 5; ++i) AddNamedEntity(*renumbered, "PAD" + std::to_string(i));
  renumbered->AppendModel(*copy);
  for (int i = 0; i < 5; ++i) renumbered->DeleteObject(renumbered->FindByName("PAD" + std::to_string(i)));
  return renumbered;
}

// Makes additions (audit, audit_view, short_text), changes (order_lines, ticket_seq) and deletions
// (Line Item, positive_int), so that the changed, left-only and right-only counts can all be above
// zero.
void ChangeEveryKind(TVELDataDictionary& model) {
  ChangeSample(model);
  TVELEntity* audit = AddNamedEntity(model, "audit");
  AddTypedAttribute(*audit, "id", "INTEGER")->SetPrimaryKey(true);
  AddTypedAttribute(*audit, "mixed_id", "INTEGER");
  TVELRelationship* relationship =
      AddRelationshipBetween(model, model.FindByName("MixedCase"), audit, TVELRelationshipType::NonIdentifying);
  relationship->UseNameTemplate = false;
  relationship->Name = "FK_audit_mixed";
  // Index 1 is mixed_id; index 0 is audit's own primary key.
  relationship->AddPair(static_cast<TVELEntity*>(model.FindByName("MixedCase"))->Attributes.GetItem(0)->ID,
                        audit->Attributes.GetItem(1)->ID);
  model.DeleteObject(model.FindByName("Line Item"));
  AddTopObject<TVELView>(model, "audit_view")->Code = "CREATE VIEW audit_view AS SELECT * FROM audit";
  if (auto* view = dynamic_cast<TVELView*>(model.FindByName("order_lines"))) view->Code += " WHERE 1 = 1";
  auto* domain = AddTopObject<TVELDomain>(model, "short_text");
  domain->DataType->SetPropertyValue("DataType", "VARCHAR");
  static_cast<TVELSequence*>(model.FindByName("ticket_seq"))->Increment = 5;
  model.DeleteObject(model.FindByName("positive_int"));
}

}  // namespace

TEST(CompareRoundTrip, MatchCompareMergeLeavesNothingToMerge) {
  std::unique_ptr<TVELDataDictionary> left = SampleModel("postgresql9");
  TShippedTargetsScope targets;  // copies load their target again
  std::unique_ptr<TVELDataDictionary> right = RenumberedCopy(*left);
  ChangeEveryKind(*right);

  MatchDictionaryIDs(*left, *right, nullptr);
  // Matching moved every reference with its identifier.
  const std::string beforeRepair = right->SaveToXML();
  right->RepairRelationships();
  EXPECT_EQ(right->SaveToXML(), beforeRepair);

  // Unselected objects are left out of a comparison, so both sides are selected in full first.
  left->SelectAllObjects();
  right->SelectAllObjects();
  TVELDifferences differences;
  CompareDictionaries(left.get(), right.get(), differences, nullptr, nullptr, "", false, true, false);
  EXPECT_GT(differences.ChangedCount, 0);
  EXPECT_GT(differences.LeftOnlyCount, 0);
  EXPECT_GT(differences.RightOnlyCount, 0);
  const int32_t lastID = left->LastID;

  SelectChangedDifferences(differences);
  TVELDDMerger merger;
  merger.Target = left.get();
  merger.Source = right.get();
  merger.KeepModelProperties = false;
  merger.KeepDomains = false;
  merger.ApplyDifferences(differences);
  EXPECT_GE(left->LastID, lastID);

  // The merge may have added objects to the left model, so it is selected again; nothing was
  // merged into the right one.
  left->SelectAllObjects();
  CompareDictionaries(left.get(), right.get(), differences, nullptr, nullptr, "", false, true, false);
  for (const TVELNamedObject* item : differences) {
    const auto* difference = static_cast<const TVELDifference*>(item);
    EXPECT_EQ(difference->Status, TVELDifferenceStatus::Unchanged)
        << difference->LeftName << " / " << difference->RightName;
  }
  EXPECT_EQ(differences.UnchangedCount, differences.Count());
}
