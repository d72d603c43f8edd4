/*
 * Checks a registry-like store kept in a settings file, and the registration of a file type with
 * the desktop. The fixture points the store at a file in a temporary folder, so the tests do not
 * touch the user's own settings. Values are written either through free functions that take a key
 * path or through a registry object, on which a key has to be opened first. Helpers with defaults
 * read typed values from such an object. The last test redirects the data folder in the same way
 * and reads the written files as text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zRegistry.h"
#include "zTestHelpers.h"
#include "zTestPaths.h"

namespace fs = std::filesystem;

namespace {

class RegistryTest : public ::testing::Test {
protected:
  // The settings folder inside the temporary one is not created here, so the first write has to
  // create it.
  void SetUp() override {
    dir_ = MakeTestTempDir();
    file_ = dir_ + "/settings/varlo.ini";
    SetSettingsFileName(file_);
  }
  // The name is reset before the folder goes, so that later code does not keep a path into a
  // removed folder.
  void TearDown() override {
    SetSettingsFileName("");
    fs::remove_all(dir_);
  }
  std::string FileText() const {
    std::ifstream in(file_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  const std::string formsKey_ = std::string(kAppRegistryKey) + "\\Forms";
  std::string dir_;
  std::string file_;
};

}  // namespace

TEST_F(RegistryTest, ValueWrittenIsReadBackThroughTheStore) {
  EXPECT_EQ(ReadRegistryString(formsKey_, "Layout", "none"), "none");
  WriteRegistryString(formsKey_, "Layout", "Größ" "e, left; top");
  EXPECT_TRUE(fs::exists(file_));
  // The literal is split because a hex escape takes all the hex digits that follow: "\x9Fe" would
  // be read as one escape that is too large.
  EXPECT_NE(FileText().find("Gr\xC3\xB6\xC3\x9F" "e"), std::string::npos);  // UTF-8 in the file
  EXPECT_EQ(ReadRegistryString(formsKey_, "Layout", "none"), "Größ" "e, left; top");
  // Either separator reaches the same key; names are exact.
  EXPECT_EQ(ReadRegistryString("SOFTWARE/Crovane/Varlo for Zavuradir V10/Forms/", "Layout", ""),
            "Größ" "e, left; top");
  // Value names keep their case, so "layout" does not find "Layout".
  EXPECT_EQ(ReadRegistryString(formsKey_, "layout", "none"), "none");
  WriteRegistryString(formsKey_, "Layout", "");
  EXPECT_EQ(ReadRegistryString(formsKey_, "Layout", "none"), "");  // empty is a value, not a miss
}

TEST_F(RegistryTest, SeparatorsInValueNamesNeverOpenGroups) {
  TVELRegistry reg;
  // The second argument asks for the key to be created; without it, opening a missing key fails.
  ASSERT_TRUE(reg.OpenKey(formsKey_, true));
  reg.WriteString("/home/u/model.vlz", "a");
  reg.WriteString("C:\\models\\b.vlz", "b");
  reg.WriteString("100%", "c");
  // The empty name is a value of its own and must come back as such in the list of names.
  reg.WriteString("", "default");
  reg.CloseKey();

  TVELRegistry again;
  ASSERT_TRUE(again.OpenKey(formsKey_, false));
  TStringList names = again.GetValueNames();
  // Sorted so that the test does not depend on the order in which the store lists names. In byte
  // order the slash comes before the digit, and the digit before the letter.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (TStringList{"", "/home/u/model.vlz", "100%", "C:\\models\\b.vlz"}));
  EXPECT_EQ(again.ReadString("/home/u/model.vlz"), "a");
  EXPECT_EQ(again.ReadString("C:\\models\\b.vlz"), "b");
  EXPECT_EQ(again.ReadString("100%"), "c");
  EXPECT_EQ(again.ReadString(""), "default");
  // Had the separators been taken as path parts, "/home/u/model.vlz" would have opened a group
  // "home" below the key.
  EXPECT_FALSE(again.KeyExists(formsKey_ + "\\home"));
  EXPECT_FALSE(again.KeyExists(formsKey_ + "\\C:"));
}

TEST_F(RegistryTest, TypedReadsWithDefaultsAndTheirFailures) {
  TVELRegistry reg;
  EXPECT_FALSE(reg.OpenKey(formsKey_, false));  // nothing stored yet
  ASSERT_TRUE(reg.OpenKey(formsKey_, true));
  reg.WriteInteger("Left", -12);
  reg.WriteBool("Maximized", true);
  reg.WriteString("Caption", "twelve");
  reg.WriteString("DataFolder", "C:\\data\\models");

  EXPECT_EQ(ReadRegInteger(reg, "Left", 0), -12);
  EXPECT_EQ(ReadRegInteger(reg, "Top", 7), 7);
  EXPECT_TRUE(ReadRegBool(reg, "Maximized", false));
  EXPECT_TRUE(ReadRegBool(reg, "Missing", true));
  // A value written as a number can be read as text: -12 comes back as "-12".
  EXPECT_EQ(ReadRegString(reg, "Left", ""), "-12");
  EXPECT_EQ(ReadRegString(reg, "Missing", "dflt"), "dflt");
  // Reading as a path turns backslashes into slashes.
  EXPECT_EQ(ReadRegPath(reg, "DataFolder", ""), "C:/data/models");
  EXPECT_TRUE(reg.DeleteValue("Left"));
  // The second deletion finds nothing and says so by its result, without raising.
  EXPECT_FALSE(reg.DeleteValue("Left"));
  EXPECT_EQ(ReadRegInteger(reg, "Left", 3), 3);

  // A text where a number is expected raises, as a value of the wrong type does.
  try {
    ReadRegInteger(reg, "Caption", 0);
    FAIL() << "no error";
  } catch (const EVELError& e) {
    EXPECT_EQ(e.Message(), "Invalid data type for 'Caption'");
  }
  EXPECT_THROW(ReadRegBool(reg, "Caption", false), EVELError);
  // The object's own read raises on a missing value; only the helpers put a default in its place.
  EXPECT_THROW(reg.ReadString("Missing"), EVELError);
}

TEST_F(RegistryTest, FailureToWriteReachesTheCaller) {
  // The settings "folder" is a file, so nothing can be written below it.
  std::ofstream(dir_ + "/blocker") << "x";
  SetSettingsFileName(dir_ + "/blocker/varlo.ini");
  try {
    WriteRegistryString(formsKey_, "Left", "1");
    FAIL() << "no error";
  } catch (const EVELError& e) {
    EXPECT_EQ(e.Message(), "Failed to set data for 'Left'");
  }
}

TEST_F(RegistryTest, FileNameComesFromSetterThenEnvironment) {
  EXPECT_EQ(GetSettingsFileName(), file_);
  // An empty name drops the override, so the environment variable can take effect.
  SetSettingsFileName("");
  {
    ScopedEnv env("VARLO_SETTINGS_FILE", dir_ + "/env.ini");
    EXPECT_EQ(GetSettingsFileName(), dir_ + "/env.ini");
    WriteRegistryString("Test", "Value", "1");
    EXPECT_TRUE(fs::exists(dir_ + "/env.ini"));
  }
  // The variable is removed as well, in case the machine running the tests has it set. From here
  // the name is only asked for and nothing is written, since it now points outside the temporary
  // folder.
  ScopedEnv unset("VARLO_SETTINGS_FILE", std::nullopt);
  EXPECT_EQ(GetSettingsFileName().parent_path().filename(), "Crovane");
}

TEST_F(RegistryTest, FileTypeIsRegisteredWithTheDesktopUnderTheUsersDataFolder) {
  const std::string dataHome = dir_ + "/data";
  // Desktop entries and MIME packages go below this folder, so it has to be redirected before
  // registering.
  ScopedEnv xdg("XDG_DATA_HOME", dataHome);
  // The program path holds each awkward character. Quoting turns va"rlo$1% into va\"rlo\$1%, and
  // the desktop rules then make it va\\"rlo\\$1%%.
  RegisterFileType(".vlz", "Varlo Project File", "/opt/my apps/va\"rlo$1%");
  const std::string mime = ReadBytes(dataHome + "/mime/packages/varlo-vlz.xml");
  EXPECT_NE(mime.find("<mime-type type=\"application/x-varlo-vlz\">"), std::string::npos) << mime;
  EXPECT_NE(mime.find("<comment>Varlo Project File</comment>"), std::string::npos) << mime;
  EXPECT_NE(mime.find("<glob pattern=\"*.vlz\"/>"), std::string::npos) << mime;
  const std::string desktop = ReadBytes(dataHome + "/applications/varlo-vlz.desktop");
  // Quoted for the shell-like argument rules, then each backslash doubled as
  // a desktop string, and "%" doubled so it is no field code.
  EXPECT_NE(desktop.find("\nExec=\"/opt/my apps/va\\\\\"rlo\\\\$1%%\" %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nMimeType=application/x-varlo-vlz;\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nComment=Varlo Project File\n"), std::string::npos) << desktop;

  // Without its dot the extension leads to the same files, which are written anew. The description
  // now holds characters that XML reserves and must be escaped.
  RegisterFileType("vlz", "Varlo <Project> & \"File\"", "/usr/bin/varlo");
  EXPECT_NE(ReadBytes(dataHome + "/mime/packages/varlo-vlz.xml")
                .find("<comment>Varlo &lt;Project&gt; &amp; &quot;File&quot;</comment>"),
            std::string::npos);
  // The extension becomes part of file names, so one with path parts is refused; it could
  // otherwise lead out of the data folder.
  EXPECT_EQ(ErrorOf([] { RegisterFileType("../x", "X", "/usr/bin/varlo"); }),
            "\"../x\" is no file extension that can be registered.");
}
