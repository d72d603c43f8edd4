#pragma once
// Where kept passwords live: the system keychain (QtKeychain), one entry per
// settings key and name, and, when the keychain refuses or does not answer in
// time, a map in memory for this run only. Nothing here ever touches the
// settings store. The main window installs the hooks into the application
// context; tests give them a backend of their own.
#include <map>
#include <memory>
#include <string>
#include <string_view>

class IVELSecretBackend {
public:
  virtual ~IVELSecretBackend() = default;
  // False when the store refused or did not answer; value untouched then.
  virtual bool Read(const std::string& entry, std::string& value) = 0;
  virtual bool Write(const std::string& entry, const std::string& value) = 0;
  virtual bool Remove(const std::string& entry) = 0;
};

class TVELSecretHooks {
public:
  explicit TVELSecretHooks(std::unique_ptr<IVELSecretBackend> backend);
  ~TVELSecretHooks();

  std::string Lookup(std::string_view key, std::string_view name);
  // An empty value forgets. False when the backend refused: the value is
  // then kept in memory and lost when the program ends.
  bool Store(std::string_view key, std::string_view name, std::string_view value);
  void Forget(std::string_view key, std::string_view name);

  // Fills SecretLookup, SecretStore and SecretForget of the application
  // context with these hooks; Uninstall clears the three again.
  void Install();
  static void Uninstall();

private:
  std::unique_ptr<IVELSecretBackend> backend_;
  std::map<std::string, std::string> runOnly_;
};

// The system keychain through QtKeychain, each job awaited for at most the
// timeout with user input held back; without QtKeychain in the build, a
// backend that refuses everything.
std::unique_ptr<IVELSecretBackend> MakeKeychainSecretBackend(int timeoutMilliseconds = 5000);
// Whether the build has QtKeychain.
bool KeychainAvailable();
