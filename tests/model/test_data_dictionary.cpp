// The model container's target: definition and data types of a target id.
#include <gtest/gtest.h>

#include "model/zDataDictionary.h"
#include "targets/zDatabaseSettings.h"
#include "targets/zSLDatatypes.h"
#include "zModelTestSupport.h"

TEST(DataDictionary, StartsWithoutATarget) {
  // Nothing is loaded here, so no fixture targets are needed. The data type list exists from the
  // start and is empty.
  TVELDataDictionary model;
  EXPECT_EQ(model.GetTargetDBMSId(), "");
  EXPECT_EQ(model.DataTypes->Count(), 0);
  EXPECT_FALSE(model.Preparing || model.Loading);
}

TEST(DataDictionary, SetTargetLoadsDefinitionAndDataTypes) {
  // Declared before the model, so it is still in place when the model is destroyed.
  TFixtureTargetsScope scope;
  TVELDataDictionary model;
  model.SetTargetDBMS("full");
  EXPECT_EQ(model.GetTargetDBMSId(), "full");
  EXPECT_EQ(model.DatabaseSettings->maxcolumnnamelength, 61);
  EXPECT_GT(model.DataTypes->Count(), 0);
  // Kept for the comparison after the switch to "poor": the new types must replace the old ones.
  const int fullTypes = model.DataTypes->Count();

  model.SetTargetDBMS("poor");
  EXPECT_EQ(model.GetTargetDBMSId(), "poor");
  EXPECT_FALSE(model.DatabaseSettings->enableschemas);
  EXPECT_NE(model.DataTypes->Count(), fullTypes);

  // An empty id reads nothing; the lists keep what they held.
  const int poorTypes = model.DataTypes->Count();
  model.SetTargetDBMS("");
  EXPECT_EQ(model.GetTargetDBMSId(), "");
  EXPECT_EQ(model.DataTypes->Count(), poorTypes);

  EXPECT_THROW(model.SetTargetDBMS("missing"), EVELError);
  // An id with path parts is refused with the same error type as an unknown one, even though its
  // last part, "full", is a known id.
  EXPECT_THROW(model.SetTargetDBMS("../definitions/full"), EVELError);
}
