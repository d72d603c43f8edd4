#pragma once
// A disk that fills up, for one scope: the process may not make any file
// larger than the limit, so a write past it fails as on a full disk (EFBIG
// instead of ENOSPC, at the same place in the writer). The signal the kernel
// sends with it is ignored, as a program that checks its writes expects.
#include <csignal>
#include <sys/resource.h>

class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};
