// Reads an MS Access file for the program, which never runs libmdb itself:
//   varlo-access-reader catalogue FILE NAME
//   varlo-access-reader select FILE NAME STATEMENT
// NAME is how messages name the file. The answer goes to standard output in
// the form of drivers/msaccess/zMSAccessWire.h; exit code 0 with an answer,
// 1 with a refusal, 2 for a wrong command line. A crash or a hang is the
// caller's to handle: that is why this is a program of its own.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <exception>
#include <string>
#include <string_view>

#include "drivers/msaccess/zMSAccessFile.h"
#include "drivers/msaccess/zMSAccessWire.h"

namespace {

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// The address space the reader may use. A damaged file can make libmdb ask
// for memory without end; the reader then fails alone instead of taking the
// machine's memory from the program and the user's other work.
// VARLO_ACCESS_READER_MEMORY_MB sets another limit (tests use a small one).
constexpr rlim_t kDefaultMemoryLimitMB = 4096;

// gcc says a sanitizer is on by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VARLO_READER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VARLO_READER_SANITIZED 1
#endif
#endif

void LimitMemory() {
#if defined(VARLO_READER_SANITIZED)
  // The sanitizers reserve terabytes of address space for their shadow.
  return;
#else
  rlim_t megabytes = kDefaultMemoryLimitMB;
  if (const char* text = std::getenv("VARLO_ACCESS_READER_MEMORY_MB"); text != nullptr && *text != '\0')
    megabytes = static_cast<rlim_t>(std::strtoull(text, nullptr, 10));
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0) return;
  const rlim_t bytes = megabytes << 20;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < bytes) return;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_AS, &limit);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // libmdb writes warnings to standard output in places: the answer keeps a
  // descriptor of its own, and standard output goes to standard error.
  const int answer = dup(STDOUT_FILENO);
  if (answer < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 2;
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (!((mode == "catalogue" && argc == 4) || (mode == "select" && argc == 5))) {
    std::fputs("usage: varlo-access-reader catalogue FILE NAME | select FILE NAME STATEMENT\n", stderr);
    return 2;
  }
  LimitMemory();
  std::string text;
  int code = 0;
  try {
    if (mode == "catalogue")
      text = AccessCatalogueText(ReadAccessCatalogue(argv[2], argv[3]));
    else
      text = AccessSelectResultText(RunAccessSelect(argv[2], argv[3], argv[4]));
  } catch (const std::bad_alloc&) {
    text = AccessRefusalText("Reading the file needs more memory than the reader may use; the file may be damaged.");
    code = 1;
  } catch (const std::exception& error) {
    text = AccessRefusalText(error.what());
    code = 1;
  }
  return WriteAll(answer, text) ? code : 2;
}
