#pragma once
// The application-wide values, reached through one object rather than globals
// spread over units. The program entry fills it before anything reads it;
// batch mode and tests fill only what they need.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "utils/zCanvas.h"

class QObject;
class TVELProject;
class TVELDiagram;
class TTargetDatabases;
class TVELUndoList;

// The registry key below which options, window positions and settings live.
inline constexpr const char* kAppRegistryKey = "SOFTWARE\\Crovane\\Varlo for Zavuradir V10";
inline constexpr const char* kAppProductName = "Varlo for Zavuradir";
inline constexpr const char* kAppVersion = "V10.0.2";
// The maker folder above the per-user product folder.
inline constexpr const char* kAppMakerFolder = "Crovane";

// Options that new diagrams and entity shapes take over; the values here are
// the defaults used when the settings hold none.
struct TVELApplicationOptions {
  bool DisplayGrid = false;
  bool DisplayPageDividers = true;
  int32_t GridSize = 30;
  int32_t GridPointColor = 0;
  bool SnapToGrid = false;
  bool AutoSizeEntities = true;
  bool DisplayShadows = true;
};

// How relationships treat the foreign-key attributes of their child; the
// application options load them from the settings store.
struct TVELRelationshipSettings {
  bool AutoCreateFK = true;
  bool FKPropagateOnDelete = true;
  // 0 reuses a child attribute that bears the key attribute's name, 1 always
  // creates a new attribute under a unique name.
  uint8_t NameConflictResolution = 0;
  std::string FKAttributeNameTemplate = "%columnname%";
};

class TVELAppContext {
public:
  // Empty until SetApplicationValues; cleared by Clear at program end.
  std::string AppProductName;
  std::string AppVersion;
  std::string AppRegistryKey;
  // Set by CreateApplicationDataFolders (zFileUtils). The product folder is a
  // name (engine text); the data folder a path.
  std::string AppProductFolder;
  std::filesystem::path AppDataFolder;

  std::string HelpBaseAddress;
  TVELApplicationOptions Options;
  // The main window's font, which new text areas, group boxes and stamps take.
  // Fixed rather than read from the window, so that a batch save and a save
  // from the window measure their shapes alike.
  TFont MainWindowFont{"Arial", 8, 0, fpDefault, clWindowText};
  TVELRelationshipSettings Relationships;
  // The base folder of the attribute packages, from the "packagesdirectory"
  // option; empty means packages/ below the data root.
  std::filesystem::path PackagesBaseFolder;

  // Not owned: the project list owns projects, a project its diagrams.
  TVELProject* ActiveProject = nullptr;
  TVELDiagram* ActiveDiagram = nullptr;
  // The program-wide catalogue of targets; the main window owns it.
  TTargetDatabases* TargetDatabases = nullptr;
  // The program's one undo list; the main window owns it, tests make their own.
  TVELUndoList* UndoList = nullptr;
  // Makes the canvas that text is measured on away from any surface
  // (CreateScratchCanvas); empty means the offscreen Qt canvas.
  std::function<std::unique_ptr<TCanvas>()> ScratchCanvasFactory;

  // The main window, owner and centre of every dialog; none in batch mode and
  // before it exists, when dialogs neither load their place nor centre. A
  // QObject here so the engine needs no widgets; the windows cast it back.
  QObject* MainWindow = nullptr;
  // Shows a help topic; unset, the windows open "<topic>.html" of the help
  // folder beside the program when it is there.
  std::function<void(std::string_view topic)> HelpHook;
  // Runs a dialog modally and returns its result; unset, the dialog's own
  // modal loop. Tests act on the dialog here and close it instead of blocking.
  std::function<int(QObject* dialog)> RunModalHook;
  // Looks up a secret the user asked to keep (a connection password) by the
  // settings key it belongs to and its value name. Unset, as in batch mode
  // and tests, no secret is kept: passwords never go to the settings store.
  std::function<std::string(std::string_view key, std::string_view name)> SecretLookup;
  // Keeps and forgets such a secret. Unset, nothing is kept; the hooks decide
  // where (the system keychain, else memory for this run) and never write to
  // the settings store. False from SecretStore: it is kept for this run only.
  std::function<bool(std::string_view key, std::string_view name, std::string_view value)> SecretStore;
  std::function<void(std::string_view key, std::string_view name)> SecretForget;
  // Opens an existing file with the program the desktop associates with it,
  // in the given working folder; false when none could. Unset, the desktop's
  // own handler opens it. Tests set one that fails or records.
  std::function<bool(const std::filesystem::path& file, const std::filesystem::path& workingFolder)> ShellOpener;

  // Product name, version and registry key as the program sets them at start.
  void SetApplicationValues();
  void Clear();

  // The folder of the running executable, with a trailing "/"; the override
  // when set (a test points the libraries beside the program elsewhere).
  std::filesystem::path ProgramFolder() const;
  void SetProgramFolderOverride(const std::filesystem::path& folder);
  const std::filesystem::path& ProgramFolderOverride() const { return programFolderOverride_; }
  // Root of the data folders (definitions/, packages/, sample models/ ...),
  // with a trailing "/": the override when set, else VARLO_DATA_DIR, else the
  // program folder. Tests point it at fixtures instead of copying files.
  std::filesystem::path DataRoot() const;
  void SetDataRootOverride(const std::filesystem::path& folder);
  const std::filesystem::path& DataRootOverride() const { return dataRootOverride_; }
  // PackagesBaseFolder, else packages/ below the data root; with a trailing "/".
  std::filesystem::path GetPackagesBaseFolder() const;

  // While a load reads objects on several threads, the readers may look at
  // the settings here without a lock, and a handler the load calls meanwhile
  // (its progress) could change them: for that time the engine's writers of
  // these values raise instead. The members stay public fields, so this guards the
  // writers that go through the functions below and TPropagationSwitch, not
  // every assignment.
  // A scope given no context marks nothing.
  class TReadOnlyScope {
  public:
    explicit TReadOnlyScope(TVELAppContext* context) : context_(context) {
      if (context_ != nullptr) context_->readOnly_.fetch_add(1);
    }
    ~TReadOnlyScope() { End(); }
    TReadOnlyScope(const TReadOnlyScope&) = delete;
    TReadOnlyScope& operator=(const TReadOnlyScope&) = delete;
    // Ends the read-only time before the scope does.
    void End() {
      if (context_ != nullptr) context_->readOnly_.fetch_sub(1);
      context_ = nullptr;
    }

  private:
    TVELAppContext* context_;
  };
  bool IsReadOnly() const { return readOnly_.load() > 0; }
  // Raises EVELError while a TReadOnlyScope is open.
  void CheckWritable() const;

private:
  std::atomic<int> readOnly_{0};
  std::filesystem::path dataRootOverride_;
  std::filesystem::path programFolderOverride_;
};

TVELAppContext& AppContext();
