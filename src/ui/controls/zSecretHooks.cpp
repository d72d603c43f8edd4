/*
 * Keeps secrets under a key and a name and offers them to the program through three callbacks in
 * the application context. Store hands a value to the backend and holds it in runOnly_ if the
 * backend fails; Lookup asks runOnly_ first and then the backend, and Forget clears both. The
 * keychain backend makes each asynchronous job a blocking call with a time limit; built without
 * the keychain library, it refuses everything, so values last only as long as the hooks object.
 * The callbacks capture that object, so Uninstall has to run before it is destroyed.
 */
#include "ui/controls/zSecretHooks.h"

#include <QEventLoop>
#include <QTimer>

#include "repository/zRepositorySettings.h"
#include "ui/controls/zUIApplication.h"
#include "utils/zAppContext.h"

#ifdef VARLO_HAVE_QTKEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {

// Entries are filed under this name; with another one, those already kept would no longer be
// found.
constexpr const char* kSecretService = "Varlo for Zavuradir";

// The repository connection's password is kept per target id, so switching
// the repository's database type and back finds it again.
std::string SecretEntryName(std::string_view key, std::string_view name) {
  std::string entry(key);
  // For the repository key the entry reads key\id\name, for others key\name. The id is read on
  // each call, so a value is found only while the id it was stored under is current.
  if (key == RepositoryDatabaseKey()) entry += "\\" + ReadRepositoryDBID();
  return entry + "\\" + std::string(name);
}

#ifdef VARLO_HAVE_QTKEYCHAIN

// What a finished job reported; shared with the job's slot, which may run
// after the wait gave up.
struct TKeychainOutcome {
  // Stays false if the wait times out; Ok and NotFound are then false too, which callers treat as
  // a failure.
  bool Finished = false;
  bool Ok = false;
  bool NotFound = false;
  std::string Text;
};

class TKeychainSecretBackend : public IVELSecretBackend {
public:
  explicit TKeychainSecretBackend(int timeout) : timeout_(timeout) {}

  // True with an empty value means that no entry exists. On an error or a timeout it returns false
  // and leaves value as it was.
  bool Read(const std::string& entry, std::string& value) override {
    auto* job = new QKeychain::ReadPasswordJob(QString::fromLatin1(kSecretService));
    job->setKey(QString::fromStdString(entry));
    const auto outcome = Await(job);
    if (outcome->Ok) value = outcome->Text;
    // A missing entry is an answer: nothing was kept.
    if (outcome->NotFound) value.clear();
    return outcome->Ok || outcome->NotFound;
  }
  bool Write(const std::string& entry, const std::string& value) override {
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kSecretService));
    job->setKey(QString::fromStdString(entry));
    job->setTextData(QString::fromStdString(value));
    return Await(job)->Ok;
  }
  bool Remove(const std::string& entry) override {
    auto* job = new QKeychain::DeletePasswordJob(QString::fromLatin1(kSecretService));
    job->setKey(QString::fromStdString(entry));
    const auto outcome = Await(job);
    // A missing entry counts as removed, since the result is the same.
    return outcome->Ok || outcome->NotFound;
  }

private:
  // The job deletes itself when it finishes, also after a wait that gave up;
  // it never falls back to an unprotected file.
  std::shared_ptr<TKeychainOutcome> Await(QKeychain::Job* job) {
    auto outcome = std::make_shared<TKeychainOutcome>();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    // With the loop as context the connection ends when Await returns, so a job that finishes late
    // cannot call into the destroyed loop.
    QObject::connect(job, &QKeychain::Job::finished, &loop, GuardedSlot([outcome, &loop](QKeychain::Job* done) {
                       outcome->Finished = true;
                       outcome->Ok = done->error() == QKeychain::NoError;
                       outcome->NotFound = done->error() == QKeychain::EntryNotFound;
                       if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                         outcome->Text = read->textData().toStdString();
                       loop.quit();
                     }));
    QTimer::singleShot(timeout_, &loop, GuardedSlot([&loop] { loop.quit(); }));
    job->start();
    // If the job finished within start(), quit() came before exec() and had no effect, so entering
    // the loop would wait for the timer. User input is held back, which keeps the user from
    // starting another action in the middle of this call.
    if (!outcome->Finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
  }

  int timeout_;
};

#else

// Each refusal sends the hooks to their fallback: Store keeps the value in memory, and Lookup
// finds only what is there.
class TKeychainSecretBackend : public IVELSecretBackend {
public:
  explicit TKeychainSecretBackend(int) {}
  bool Read(const std::string&, std::string&) override { return false; }
  bool Write(const std::string&, const std::string&) override { return false; }
  bool Remove(const std::string&) override { return false; }
};

#endif

}  // namespace

TVELSecretHooks::TVELSecretHooks(std::unique_ptr<IVELSecretBackend> backend) : backend_(std::move(backend)) {}

TVELSecretHooks::~TVELSecretHooks() = default;

std::string TVELSecretHooks::Lookup(std::string_view key, std::string_view name) {
  const std::string entry = SecretEntryName(key, name);
  // An entry is here only if its last write to the backend failed, so it is newer than anything
  // the backend may still hold.
  if (const auto kept = runOnly_.find(entry); kept != runOnly_.end()) return kept->second;
  std::string value;
  if (backend_ && backend_->Read(entry, value)) return value;
  return {};
}

// Returns false when the value is held for this run only. An empty value is not stored but forgets
// the entry, and that counts as success.
bool TVELSecretHooks::Store(std::string_view key, std::string_view name, std::string_view value) {
  if (value.empty()) {
    Forget(key, name);
    return true;
  }
  const std::string entry = SecretEntryName(key, name);
  if (backend_ && backend_->Write(entry, std::string(value))) {
    // An older copy left by a failed write would otherwise hide the new value from Lookup.
    runOnly_.erase(entry);
    return true;
  }
  runOnly_[entry] = std::string(value);
  return false;
}

void TVELSecretHooks::Forget(std::string_view key, std::string_view name) {
  const std::string entry = SecretEntryName(key, name);
  runOnly_.erase(entry);
  // The result is ignored, so a caller does not learn whether the backend removed the entry.
  if (backend_) backend_->Remove(entry);
}

void TVELSecretHooks::Install() {
  TVELAppContext& app = AppContext();
  app.SecretLookup = [this](std::string_view key, std::string_view name) { return Lookup(key, name); };
  app.SecretStore = [this](std::string_view key, std::string_view name, std::string_view value) {
    return Store(key, name, value);
  };
  app.SecretForget = [this](std::string_view key, std::string_view name) { Forget(key, name); };
}

void TVELSecretHooks::Uninstall() {
  TVELAppContext& app = AppContext();
  app.SecretLookup = nullptr;
  app.SecretStore = nullptr;
  app.SecretForget = nullptr;
}

// The limit applies to each single read, write or removal.
std::unique_ptr<IVELSecretBackend> MakeKeychainSecretBackend(int timeoutMilliseconds) {
  return std::make_unique<TKeychainSecretBackend>(timeoutMilliseconds);
}

bool KeychainAvailable() {
#ifdef VARLO_HAVE_QTKEYCHAIN
  // Tells only how the program was built, not whether a keychain service answers at run time.
  return true;
#else
  return false;
#endif
}
