// The database object's own fields and their copy.
#include <gtest/gtest.h>

#include "model/zDatabaseObject.h"
#include "utils/zError.h"

TEST(DatabaseObject, DefaultsAndNoTargetOutsideAModel) {
  TVELDatabaseObject o(nullptr);
  EXPECT_EQ(o.ObjectType, TVELObjectType::None);
  EXPECT_EQ(o.GenerationState, 0);
  EXPECT_EQ(o.CommentState, 0);
  EXPECT_FALSE(o.Changed || o.Removed || o.Added || o.Moved || o.Shifted);
  EXPECT_EQ(o.GetDatabaseSettings(), nullptr);
  EXPECT_EQ(o.GetDataTypes(), nullptr);
}

TEST(DatabaseObject, AssignFromCopiesEveryField) {
  TVELDatabaseObject source(nullptr);
  source.Name = "T1";
  source.ID = 7;
  source.ObjectType = TVELObjectType::Entity;
  source.Schema = "sales";
  source.Comment = "c";
  source.CommentState = 2;
  source.Note = "n";
  source.GenerationState = 1;
  source.Changed = source.Removed = source.Added = source.Moved = source.Shifted = true;
  source.DateModified = "2024-01-02 03:04:05";

  TVELDatabaseObject copy(nullptr);
  copy.AssignFrom(&source, false);
  EXPECT_EQ(copy.Name, "T1");
  EXPECT_EQ(copy.ID, 7);
  EXPECT_EQ(copy.ObjectType, TVELObjectType::Entity);
  EXPECT_EQ(copy.Schema + copy.Comment + copy.Note + copy.DateModified, "salescn2024-01-02 03:04:05");
  EXPECT_EQ(copy.CommentState, 2);
  EXPECT_EQ(copy.GenerationState, 1);
  EXPECT_TRUE(copy.Changed && copy.Removed && copy.Added && copy.Moved && copy.Shifted);

  // A plain named object gives its named fields only.
  TVELNamedObject named(nullptr);
  named.Name = "N";
  copy.AssignFrom(&named, false);
  EXPECT_EQ(copy.Name, "N");
  EXPECT_EQ(copy.Schema, "sales");

  TVELObject other;
  EXPECT_THROW(copy.AssignFrom(&other, false), EVELError);
}
