// What the main window offers for each state, worked out without widgets.
#include <gtest/gtest.h>

#include <functional>

#include "ui/main/zCommandStates.h"

namespace {

TUiStateSnapshot OpenShop() {
  TUiStateSnapshot s;
  s.ProjectOpen = true;
  s.FileName = "/tmp/t/shop.vlz";
  s.DbmsName = "SQLite 3";
  s.TargetType = "SQL";
  s.SeqsLabel = "Sequences";
  s.RepositorySettingsEmpty = false;
  s.HasDiagram = true;
  s.DiagramName = "Main Diagram";
  s.IsMainDiagram = true;
  return s;
}

TUiStateSnapshot Repository(const std::string& permission) {
  TUiStateSnapshot s = OpenShop();
  s.RepositoryVersion = 3;
  s.RepositoryPermission = permission;
  return s;
}

}  // namespace

TEST(CommandStates, EachStateAsTheWindowShowsIt) {
  const struct {
    const char* what;
    TUiStateSnapshot state;
    std::function<void(const TCommandStates&)> check;
  } cases[] = {
      {"no project", TUiStateSnapshot{},
       [](const TCommandStates& c) {
         EXPECT_FALSE(c.AllEnabled);
         for (const char* key : {"&Open project...", "&New project...", "&Reopen", "E&xit", "Options...",
                                 "Set up repository database connection...", "&Import database"})
           EXPECT_TRUE(c.Item(key).Enabled) << key;
         for (const char* key : {"&Save project", "Save project &as...", "Undo", "View last generated files...",
                                 "Zoom in", "Open project from repository..."})
           EXPECT_FALSE(c.Item(key).Enabled) << key;
         EXPECT_TRUE(c.Item("&Help/About...").Enabled);
         EXPECT_TRUE(c.Item("Toolbars/Standard").Enabled);
         EXPECT_TRUE(c.RecentFilesEnabled);
         EXPECT_EQ(c.Caption, "Varlo for Zavuradir -  -");
         EXPECT_EQ(c.ApplicationTitle, "Varlo for Zavuradir");
         EXPECT_EQ(c.DatabaseType, "");
         EXPECT_EQ(c.ZoomText, "");
         EXPECT_EQ(c.Panel2, "");
         EXPECT_EQ(c.DiagramButton, "No active diagram");
       }},
      {"opening is as no project", [] { auto s = OpenShop(); s.IsOpening = true; return s; }(),
       [](const TCommandStates& c) {
         EXPECT_FALSE(c.AllEnabled);
         EXPECT_FALSE(c.Item("&Save project").Enabled);
         EXPECT_EQ(c.ZoomText, "");
       }},
      {"a file project", OpenShop(),
       [](const TCommandStates& c) {
         EXPECT_TRUE(c.AllEnabled);
         EXPECT_EQ(c.Caption, "Varlo for Zavuradir - /tmp/t/shop.vlz -");
         EXPECT_EQ(c.ApplicationTitle, "shop.vlz - Varlo for Zavuradir");
         EXPECT_EQ(c.DatabaseType, "SQLite 3");
         EXPECT_TRUE(c.Item("&Save project").Enabled);
         EXPECT_FALSE(c.Item("Commit project changes...").Enabled);
         EXPECT_FALSE(c.Item("View last generated files...").Enabled);
         EXPECT_FALSE(c.Item("Add/remove objects...").Enabled);
         EXPECT_FALSE(c.Item("Check for updates...").Visible);
         EXPECT_EQ(c.DiagramButton, "Main Diagram");
         EXPECT_EQ(c.ZoomText, "100%");
         EXPECT_EQ(c.Panel2, "");
       }},
      {"repository, read only", Repository(" Read only "),
       [](const TCommandStates& c) {
         EXPECT_EQ(c.Caption, "Varlo for Zavuradir - /tmp/t/shop.vlz - [Version: 3]");
         EXPECT_EQ(c.Panel2, "  *Repository project* [Version: 3] - [Permission(s): Read only]");
         EXPECT_FALSE(c.Item("&Save project").Enabled);
         EXPECT_FALSE(c.Item("Save project &as...").Enabled);
         EXPECT_FALSE(c.Item("&Versions...").Enabled);
         EXPECT_TRUE(c.Item("Commit project changes...").Enabled);
       }},
      {"repository, read and update", Repository("READ AND UPDATE"),
       [](const TCommandStates& c) {
         EXPECT_TRUE(c.Item("&Save project").Enabled);
         EXPECT_TRUE(c.Item("Save project &as...").Enabled);
         EXPECT_FALSE(c.Item("Add active project to repository...").Enabled);
       }},
      {"repository with a download date and no permission",
       [] { auto s = Repository(""); s.DownloadDate = "2026-12-01"; return s; }(),
       [](const TCommandStates& c) {
         EXPECT_EQ(c.Panel2, "  *Repository project* [Version: 3] - [Download date: 2026-12-01]");
         EXPECT_FALSE(c.Item("&Save project").Enabled);
       }},
      {"no repository connection", [] { auto s = Repository("Read and update"); s.RepositorySettingsEmpty = true; return s; }(),
       [](const TCommandStates& c) {
         for (const char* key : kRepositoryCommands) EXPECT_FALSE(c.Item(key).Enabled) << key;
         EXPECT_TRUE(c.Item("&Save project").Enabled);
       }},
      {"target values",
       [] {
         auto s = OpenShop();
         s.EnableSequences = true;
         s.SeqsLabel = "Generators";
         s.EnableUpdateModel = true;
         s.EnableViews = true;
         s.ConstraintNames[0] = true;
         s.HasLastGeneratedFiles = true;
         s.IsMainDiagram = false;
         s.UndoAvailable = true;
         return s;
       }(),
       [](const TCommandStates& c) {
         EXPECT_EQ(c.Item("Sequences...").Caption, "Generators...");
         EXPECT_TRUE(c.Item("Sequences...").Visible);
         EXPECT_TRUE(c.Item("Views...").Visible);
         EXPECT_FALSE(c.Item("Rules...").Visible);
         EXPECT_FALSE(c.Item("Manage schemas/owners...").Visible);
         EXPECT_TRUE(c.Item("Compare to database and update model").Enabled);
         EXPECT_TRUE(c.Item("Compare to database and update model/Load from SQL file...").Enabled);
         EXPECT_FALSE(c.Item("Compare to database and update model/Connect to database...").Enabled);
         EXPECT_FALSE(c.Item("Compare to database and update database").Enabled);
         EXPECT_FALSE(c.Item("Compare to database and update database/Load from SQL file...").Enabled);
         EXPECT_FALSE(c.Item("Compare archived models and update database...").Enabled);
         EXPECT_TRUE(c.Item("Apply name templates/Primary key").Visible);
         EXPECT_FALSE(c.Item("Apply name templates/Foreign key").Visible);
         EXPECT_TRUE(c.Item("Apply name templates/Relationship names").Visible);
         EXPECT_TRUE(c.Item("View last generated files...").Enabled);
         EXPECT_TRUE(c.Item("Add/remove objects...").Enabled);
         EXPECT_TRUE(c.Item("Undo").Enabled);
       }},
      {"an independent target connects without a native import",
       [] {
         auto s = OpenShop();
         s.TargetType = "Database Independent";
         s.EnableUpdateDatabase = true;
         return s;
       }(),
       [](const TCommandStates& c) {
         EXPECT_TRUE(c.Item("Compare to database and update database/Load from SQL file...").Enabled);
         EXPECT_TRUE(c.Item("Compare to database and update database/Connect to database...").Enabled);
         EXPECT_TRUE(c.Item("Compare archived models and update database...").Enabled);
       }},
      {"IDEF1X at 200 %",
       [] {
         auto s = OpenShop();
         s.Notation = 1;
         s.ZoomPercent = 200;
         return s;
       }(),
       [](const TCommandStates& c) {
         EXPECT_FALSE(c.Item("Indicators").Enabled);
         EXPECT_TRUE(c.Item("IDEF1X").Checked);
         EXPECT_FALSE(c.Item("Relational").Checked);
         EXPECT_EQ(c.ZoomText, "200%");
       }},
      {"a project without an active diagram", [] { auto s = OpenShop(); s.HasDiagram = false; return s; }(),
       [](const TCommandStates& c) {
         EXPECT_EQ(c.DiagramButton, "No active diagram");
         EXPECT_EQ(c.ZoomText, "");
         EXPECT_TRUE(c.Item("Indicators").Enabled);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(ComputeCommandStates(c.state));
  }
}
