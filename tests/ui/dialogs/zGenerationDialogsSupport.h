#pragma once
// A project for the generation windows: the fixture targets of the project
// dialogs plus the shipped sqlite3 and oracle11, which the generate dialog
// starts a database-independent model on.
#include <QLineEdit>
#include <filesystem>
#include <string>

#include "zProjectDialogsSupport.h"

class GenerationDialogsTest : public ProjectDialogsTest {
protected:
  void SetUp() override {
    ProjectDialogsTest::SetUp();
    for (const char* id : {"sqlite3", "oracle11"})
      for (const char* ext : {".def", ".typ", ".dcr", ".fcr"}) {
        const std::filesystem::path source = SourceDir() + "/data/definitions/" + id + ext;
        if (std::filesystem::exists(source)) std::filesystem::copy_file(source, Definitions() + id + ext);
      }
    catalogue_->Refresh();
  }
};
