#pragma once
// A file the system refuses to write, also to root, who may write any file
// whatever its mode: the file is made read-only (mode 0444, its folder open
// for reading), and TFileChecksAsOrdinaryUser makes this thread's file
// checks those of an ordinary user while it lives, so files opened then are
// opened as that user could.
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

class TFileChecksAsOrdinaryUser {
public:
  TFileChecksAsOrdinaryUser() {
    if (geteuid() != 0) return;
    previous_ = setfsuid(kNobody);
    active_ = true;
  }
  ~TFileChecksAsOrdinaryUser() {
    if (active_) setfsuid(static_cast<uid_t>(previous_));
  }
  TFileChecksAsOrdinaryUser(const TFileChecksAsOrdinaryUser&) = delete;
  TFileChecksAsOrdinaryUser& operator=(const TFileChecksAsOrdinaryUser&) = delete;

private:
  static constexpr uid_t kNobody = 65534;
  int previous_ = 0;
  bool active_ = false;
};

// The file read-only and its folder open to everyone for reading; true when
// the file can then no longer be opened for writing under the scope above.
inline bool WriteProtect(const std::filesystem::path& file) {
  chmod(file.parent_path().c_str(), 0755);
  chmod(file.c_str(), 0444);
  TFileChecksAsOrdinaryUser scope;
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  ::close(fd);
  return false;
}
