/*
 * Carries the program's settings between the registry and memory, where they are split between
 * ProgramOptions and the application context. Reading goes group by group and replaces each bad
 * value with its default, while writing gives up at the first failure. The start-up functions then
 * check or reset the folders that were read. Whichever function changes the packages folder also
 * copies it to the context, because GetPackagesBaseFolder looks only there. ReadApplicationOptions
 * has to run before WriteApplicationOptions, or the start values would be stored over the user's
 * settings.
 */
#include "utils/zAppOptions.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <system_error>

#include "utils/zAppContext.h"
#include "utils/zEncoding.h"
#include "utils/zError.h"
#include "utils/zFileUtils.h"
#include "utils/zFormat.h"
#include "utils/zPrompts.h"
#include "utils/zRegistry.h"
#include "utils/zStringUtils.h"

namespace {

// Built from the constant and not from the context's AppRegistryKey, so the key is right even
// before SetApplicationValues or after Clear. The group "Search" gives the program's key followed
// by "\Search".
std::string GroupKey(std::string_view group) {
  std::string key = kAppRegistryKey;
  key += '\\';
  key += group;
  return key;
}

// Exactly one "/" at the end, however many the stored value had; empty stays empty.
std::filesystem::path OneTrailingSlash(const std::filesystem::path& folder) {
  // Every slash at the end is cut before one is put back: "data///" becomes "data" and then
  // "data/". The size test leaves a lone "/" alone, which would otherwise turn into the empty path
  // that means no folder.
  std::string text = folder.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text.empty() ? std::filesystem::path() : WithTrailingSlash(text);
}

// Reads the values of one group. A value that does not read as its type is
// one failure of the group: it takes its default, the group's message is
// shown once at the end, and the values after it are still read. (Stopping
// there would leave the later values at their start values, and the close
// would write those back: one bad number would switch other options off.)
class TOptionGroupReader {
public:
  // A key that does not open is remembered instead of raised, so the caller can go through its
  // list of values as usual, get the defaults and hear of it once in Finish.
  explicit TOptionGroupReader(std::string_view group) { opened_ = registry_.OpenKey(GroupKey(group), true); }

  std::string Text(std::string_view name, std::string_view def) {
    return Read<std::string>([&] { return ReadRegString(registry_, name, def); }, std::string(def));
  }
  bool Bool(std::string_view name, bool def) {
    return Read<bool>([&] { return ReadRegBool(registry_, name, def); }, def);
  }
  int32_t Integer(std::string_view name, int32_t def) {
    return Read<int32_t>([&] { return ReadRegInteger(registry_, name, def); }, def);
  }
  std::filesystem::path Folder(std::string_view name, const std::filesystem::path& def) {
    // The default goes through the same trimming as a stored value, so both end alike.
    return OneTrailingSlash(Read<std::filesystem::path>([&] { return ReadRegPath(registry_, name, def); }, def));
  }
  // A value whose failure the group passes over without a message.
  int32_t QuietInteger(std::string_view name, int32_t def) {
    // Leaves failed_ untouched, which is what keeps this value out of the group's message.
    try {
      return ReadRegInteger(registry_, name, def);
    } catch (const std::exception&) {
      return def;
    }
  }
  std::string QuietText(std::string_view name, std::string_view def) {
    try {
      return ReadRegString(registry_, name, def);
    } catch (const std::exception&) {
      return std::string(def);
    }
  }

  // Shows the message once when anything failed, the key itself included.
  void Finish(std::string_view message) {
    if (!opened_ || failed_) ShowError(message);
  }

private:
  // Text, Bool, Integer and Folder all go through here, so they share one rule: an unopened key
  // gives the default without touching the registry, and an exception gives the default and sets
  // failed_ for Finish.
  template <class T, class F>
  T Read(F read, T def) {
    if (!opened_) return def;
    try {
      return read();
    } catch (const std::exception&) {
      failed_ = true;
      return def;
    }
  }

  TVELRegistry registry_;
  bool opened_ = false;
  bool failed_ = false;
};

// Opens the group for writing; the caller's guard reports a failure.
class TOptionGroupWriter {
public:
  explicit TOptionGroupWriter(std::string_view group) {
    // Raising in the constructor means that no writer exists without an open key, so the writes
    // that follow need no check of their own.
    if (!registry_.OpenKey(GroupKey(group), true)) throw EVELError(Fmt("Failed to open key '%s'", group));
  }
  ~TOptionGroupWriter() {
    // An exception that left a destructor would end the program, so one from CloseKey stops here.
    try {
      registry_.CloseKey();
    } catch (const std::exception&) {
      // A failure of the writes was already raised by them.
    }
  }
  TVELRegistry& operator*() { return registry_; }
  TVELRegistry* operator->() { return &registry_; }

private:
  TVELRegistry registry_;
};


// A missing default folder (the documents folder of a new user) is made: the
// logs of a run must land somewhere.
void CheckFolder(std::filesystem::path& folder, const std::filesystem::path& def, std::string_view what,
                 std::string_view defaultWhat) {
  // A folder that exists is kept as it is, whether or not it is the default.
  if (FolderExists(folder)) return;
  std::error_code ec;
  // Both sides are brought to the same ending first, so "/x/packages" and "/x/packages/" count as
  // one folder. Only a missing default is made silently; a missing folder of the user's own choice
  // leads to the message below.
  if (OneTrailingSlash(folder) == OneTrailingSlash(def)) {
    std::filesystem::create_directories(def, ec);
    if (FolderExists(def)) return;
  }
  ShowInfo(Fmt("Your %s directory \"%s\" does not exist. The %s directory will be set to the default %s \"%s\".",
               std::string(what), PathForMessage(folder), std::string(what), std::string(defaultWhat),
               PathForMessage(def)));
  folder = def;
  // The error code keeps a failure from raising: the option then names the default folder although
  // it could not be made.
  std::filesystem::create_directories(def, ec);
}

// Gives 0 to 15, or -1 for any other character, which ParseHexColor turns into its error.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TVELProgramOptions& ProgramOptions() {
  static TVELProgramOptions options;
  return options;
}

std::filesystem::path DefaultDataDirectory() { return AppContext().DataRoot() / "dbmstemplates/"; }
std::filesystem::path DefaultPackagesDirectory() { return AppContext().DataRoot() / "packages/"; }
std::filesystem::path DefaultLogFilesDirectory() { return WithTrailingSlash(GetMyDocumentsFolder()); }

void ReadApplicationOptions() {
  TVELProgramOptions& options = ProgramOptions();
  TVELAppContext& context = AppContext();
  // Stands before the first assignment, so that a call during a read-only time raises with both
  // option objects still unchanged.
  context.CheckWritable();
  {
    // Each group has a block of its own, so its registry object is gone before the next group's
    // key is opened.
    TOptionGroupReader group("Application");
    // A missing value means a first run, and while FirstRun is on WriteApplicationOptions stores
    // nothing.
    options.FirstRun = group.Bool("firstrun", true);
    options.FirstRunModel = group.Text("firstrunmodel", "online-shop.vlz");
    group.Finish("Problem reading application settings from registry.");
  }
  {
    // Defaults come from fresh objects and not from the context's present values; otherwise a
    // second read would take a missing value from the earlier one.
    const TVELApplicationOptions diagramDefaults;
    const TVELRelationshipSettings relationshipDefaults;
    TOptionGroupReader group("Options");
    options.LastDirectory = group.Folder("lastdirectory", {});
    if (IsBlankText(options.LastDirectory.string())) options.LastDirectory.clear();
    options.DataDirectory = group.Folder("datadirectory", DefaultDataDirectory());
    options.LogFilesDirectory = group.Folder("logfilesdirectory", DefaultLogFilesDirectory());
    options.PackagesDirectory = group.Folder("packagesdirectory", DefaultPackagesDirectory());
    TVELApplicationOptions& diagram = context.Options;
    diagram.DisplayGrid = group.Bool("displaygrid", diagramDefaults.DisplayGrid);
    diagram.DisplayPageDividers = group.Bool("displaypagedividers", diagramDefaults.DisplayPageDividers);
    diagram.GridSize = group.Integer("gridsize", diagramDefaults.GridSize);
    diagram.GridPointColor = group.QuietInteger("gridpointcolor", diagramDefaults.GridPointColor);
    diagram.SnapToGrid = group.Bool("snaptogrid", diagramDefaults.SnapToGrid);
    options.SortAttributes = group.Text("sortattributes", "PRU");
    options.ConfirmDeletions = group.Bool("confirmdeletions", true);
    options.AutoOpen = group.Bool("autoopen", false);
    diagram.AutoSizeEntities = group.Bool("autosizeentities", diagramDefaults.AutoSizeEntities);
    diagram.DisplayShadows = group.Bool("displayshadows", diagramDefaults.DisplayShadows);
    options.DisplaySchemaNamesInObjectBrowser = group.Bool("displayschemanamesinobjectbrowser", true);
    TVELRelationshipSettings& relationships = context.Relationships;
    relationships.FKAttributeNameTemplate =
        group.Text("fkcolumnnamegenerationoption3", relationshipDefaults.FKAttributeNameTemplate);
    // Anything but 0 becomes 1 while the number is still 32 bits wide. Stored straight into the
    // uint8_t field, 256 would turn into 0 and pick the other rule.
    relationships.NameConflictResolution = group.Integer("nameconflictresolution", 0) == 0 ? 0 : 1;
    options.LastGeneratedFile = group.Text("lastgeneratedfile", "");
    relationships.FKPropagateOnDelete = group.Bool("fkpropagateondelete", relationshipDefaults.FKPropagateOnDelete);
    relationships.AutoCreateFK = group.Bool("autocreatefk", relationshipDefaults.AutoCreateFK);
    options.Filters = group.Text("filters", "");
    options.UseAppFont = group.Bool("useappfont", false);
    // Set before the stored text is looked at, so a missing or unreadable "appfont" leaves the
    // main window's font.
    options.AppFont = context.MainWindowFont;
    const std::string fontText = group.QuietText("appfont", "");
    if (!fontText.empty()) {
      try {
        TextToFont(fontText, options.AppFont);
      } catch (const std::exception&) {
        // The parser works directly on AppFont, so the whole font is set again in case it raised
        // halfway through.
        options.AppFont = context.MainWindowFont;
      }
    }
    group.Finish("Problem reading options from registry.");
  }
  {
    TOptionGroupReader group("Search");
    options.SearchText = group.Text("text", "");
    options.ReplaceText = group.Text("replace", "");
    options.SearchCaseSensitive = group.Bool("searchcasesensitive", false);
    options.UnselectedScopeList = group.Text("unselectedscopelist", "");
    group.Finish("Problem reading search options from registry.");
  }
  {
    TOptionGroupReader group("CodeEditor");
    options.CodeEditorOptions = group.Text("codeeditoroptions", "");
    options.SyntaxStyleSettings = group.Text("syntaxstylesettings", "");
    group.Finish("Problem reading code editor options from registry.");
  }
  // The context gets the folder as read; CheckOptionFolders copies it again once it has made sure
  // that the folder exists.
  context.PackagesBaseFolder = options.PackagesDirectory;
}

// Tests neither FirstRun nor catches anything, so a caller other than WriteApplicationOptions has
// to deal with the exceptions itself.
void WriteApplicationKey() {
  const TVELProgramOptions& options = ProgramOptions();
  TOptionGroupWriter registry("Application");
  registry->WriteString("appversionnumber", kAppVersion);
  registry->WriteBool("firstrun", options.FirstRun);
  registry->WriteString("firstrunmodel", options.FirstRunModel);
  WriteRegPath(*registry, "installdir", WithTrailingSlash(AppContext().ProgramFolder()));
}

void WriteApplicationOptions() {
  const TVELProgramOptions& options = ProgramOptions();
  // FirstRun is false in a new TVELProgramOptions and gets its real value from
  // ReadApplicationOptions, so this test means something only after that read.
  if (options.FirstRun) return;
  const TVELAppContext& context = AppContext();
  // One guard spans all the groups. If a write in "Options" raises, the "Application" values and
  // the options before it are already stored, while "Search" and "CodeEditor" keep their old
  // values; nothing is rolled back.
  try {
    WriteApplicationKey();
    {
      // The block ends the writer, and with it closes the key, before the next group is opened.
      TOptionGroupWriter registry("Options");
      WriteRegPath(*registry, "lastdirectory", options.LastDirectory);
      WriteRegPath(*registry, "datadirectory", options.DataDirectory);
      WriteRegPath(*registry, "logfilesdirectory", options.LogFilesDirectory);
      WriteRegPath(*registry, "packagesdirectory", options.PackagesDirectory);
      const TVELApplicationOptions& diagram = context.Options;
      // The value names here and below must match those in ReadApplicationOptions letter for
      // letter. A name changed on one side only would bring back the default at the next start.
      registry->WriteBool("displaygrid", diagram.DisplayGrid);
      registry->WriteBool("displaypagedividers", diagram.DisplayPageDividers);
      registry->WriteInteger("gridsize", diagram.GridSize);
      registry->WriteInteger("gridpointcolor", diagram.GridPointColor);
      registry->WriteBool("snaptogrid", diagram.SnapToGrid);
      registry->WriteString("sortattributes", options.SortAttributes);
      registry->WriteBool("confirmdeletions", options.ConfirmDeletions);
      registry->WriteBool("autoopen", options.AutoOpen);
      registry->WriteBool("autosizeentities", diagram.AutoSizeEntities);
      registry->WriteBool("displayshadows", diagram.DisplayShadows);
      registry->WriteBool("displayschemanamesinobjectbrowser", options.DisplaySchemaNamesInObjectBrowser);
      const TVELRelationshipSettings& relationships = context.Relationships;
      registry->WriteString("fkcolumnnamegenerationoption3", relationships.FKAttributeNameTemplate);
      registry->WriteInteger("nameconflictresolution", relationships.NameConflictResolution);
      registry->WriteString("lastgeneratedfile", options.LastGeneratedFile);
      registry->WriteBool("fkpropagateondelete", relationships.FKPropagateOnDelete);
      registry->WriteBool("autocreatefk", relationships.AutoCreateFK);
      registry->WriteString("filters", options.Filters);
      registry->WriteBool("useappfont", options.UseAppFont);
      // Stored even while UseAppFont is off, so the chosen font is still there when the user turns
      // it on again.
      registry->WriteString("appfont", FontToText(options.AppFont));
    }
    {
      TOptionGroupWriter registry("Search");
      registry->WriteString("text", options.SearchText);
      registry->WriteString("replace", options.ReplaceText);
      registry->WriteBool("searchcasesensitive", options.SearchCaseSensitive);
      registry->WriteString("unselectedscopelist", options.UnselectedScopeList);
    }
    {
      TOptionGroupWriter registry("CodeEditor");
      registry->WriteString("codeeditoroptions", options.CodeEditorOptions);
      registry->WriteString("syntaxstylesettings", options.SyntaxStyleSettings);
    }
  } catch (const std::exception&) {
    ShowError(
        "Unable to write to the registry. Settings not stored. Please be sure you've got write access in the "
        "CURRENT_USER section of the windows registry.");
  }
}

bool CheckDefinitionsFolder() {
  // Looks below DataRoot, so an override or VARLO_DATA_DIR moves this check away from the
  // program's folder.
  if (FolderExists(AppContext().DataRoot() / "definitions")) return true;
  ShowError(
      "Unable to find the required subdirectories. This executable must be placed in Varlo's application "
      "directory.");
  return false;
}

void CheckOptionFolders() {
  AppContext().CheckWritable();
  TVELProgramOptions& options = ProgramOptions();
  // Each folder is checked by itself, so one start can show up to three messages.
  CheckFolder(options.DataDirectory, DefaultDataDirectory(), "data", "data dictionary");
  CheckFolder(options.PackagesDirectory, DefaultPackagesDirectory(), "packages", "packages directory");
  CheckFolder(options.LogFilesDirectory, DefaultLogFilesDirectory(), "log files", "log files directory");
  // CheckFolder may just have replaced the packages folder, and the context would still hold the
  // missing one.
  AppContext().PackagesBaseFolder = options.PackagesDirectory;
}

// Only the paths are set; making folders that do not exist is left to CheckOptionFolders.
void ResetOptionFolders() {
  AppContext().CheckWritable();
  TVELProgramOptions& options = ProgramOptions();
  options.DataDirectory = DefaultDataDirectory();
  options.PackagesDirectory = DefaultPackagesDirectory();
  options.LogFilesDirectory = DefaultLogFilesDirectory();
  AppContext().PackagesBaseFolder = options.PackagesDirectory;
}

// The first pair of digits lands in the lowest byte. "#FF8000" gives 255 for the first pair, 128 *
// 256 = 32768 for the second and 0 for the third, together 33023. Upper and lower case read alike.
TColor ParseHexColor(std::string_view text) {
  std::string_view digits = text;
  // Just one "#" is taken off. "##12345" still has six characters after that and fails at the
  // digit check instead of the length check.
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  if (digits.size() != 6) throw EVELConvertError(Fmt("'%s' is not a valid colour", std::string(text)));
  TColor result = 0;
  for (int pair = 0; pair < 3; ++pair) {
    const int high = HexDigit(digits[static_cast<std::size_t>(pair * 2)]);
    const int low = HexDigit(digits[static_cast<std::size_t>(pair * 2 + 1)]);
    // HexDigit's -1 has to be caught before the sum, where it would give a wrong colour without an
    // error.
    if (high < 0 || low < 0) throw EVELConvertError(Fmt("'%s' is not a valid colour", std::string(text)));
    result |= (high * 16 + low) << (8 * pair);
  }
  return result;
}
