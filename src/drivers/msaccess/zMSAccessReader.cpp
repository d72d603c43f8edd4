#include "drivers/msaccess/zMSAccessReader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "drivers/msaccess/zMSAccessWire.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "utils/zFormat.h"

extern char** environ;

const char* const kAccessReaderName = "varlo-access-reader";

namespace {

std::mutex readerSettingsMutex;
std::filesystem::path readerOverride;
std::chrono::milliseconds readerTimeout{120000};

// An answer larger than this is no catalogue or result this program can
// hold: the reader is stopped rather than the memory filled.
constexpr std::size_t kReaderAnswerLimit = std::size_t{1} << 30;

bool IsExecutableFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

struct TReaderRun {
  std::string Answer;
  int ExitStatus = -1;  // the exit code, or -1 when the reader did not exit
  int Signal = 0;       // the signal that ended it, or 0
  bool TimedOut = false;
  bool TooLarge = false;
};

class TFileDescriptor {
public:
  explicit TFileDescriptor(int fd = -1) : fd_(fd) {}
  ~TFileDescriptor() { Close(); }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

private:
  int fd_;
};

void WaitForReader(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

TReaderRun RunReader(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout) {
  const std::filesystem::path program = AccessReaderProgram();
  int pipeEnds[2];
  // Close-on-exec: no other child started meanwhile keeps the pipe open.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw EVELError(std::strerror(errno));
  TFileDescriptor readEnd(pipeEnds[0]), writeEnd(pipeEnds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
  // Nobody reads libmdb's warnings, and on some damaged files they never
  // end: a reader caught in a loop wrote millions of lines a minute.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The reader starts with every signal at its default and none blocked,
  // whatever this program set for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string programText = program.string();
  std::vector<std::string> texts = arguments;
  std::vector<char*> argv{programText.data()};
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) throw EVELError(Fmt("%s cannot be started: %s", kAccessReaderName, std::strerror(spawned)));
  writeEnd.Close();

  TReaderRun run;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto remaining = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max<long long>(0, left.count());
  };
  char buffer[65536];
  for (;;) {
    const long long left = remaining();
    if (left == 0) {
      run.TimedOut = true;
      break;
    }
    pollfd wanted{readEnd.Get(), POLLIN, 0};
    const int ready = poll(&wanted, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t got = read(readEnd.Get(), buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    run.Answer.append(buffer, static_cast<std::size_t>(got));
    if (run.Answer.size() > kReaderAnswerLimit) {
      run.TooLarge = true;
      break;
    }
  }
  readEnd.Close();

  int status = 0;
  if (!run.TimedOut && !run.TooLarge) {
    // The pipe is closed: the reader ends now, or hangs without its output.
    for (;;) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) break;
      if (done < 0 && errno != EINTR) return run;
      if (remaining() == 0) {
        run.TimedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (run.TimedOut || run.TooLarge) {
    kill(pid, SIGKILL);
    WaitForReader(pid, status);
    return run;
  }
  if (WIFEXITED(status)) run.ExitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);
  return run;
}

// Why the reader gave no answer, or nothing when it gave one.
std::string ReaderFailure(const TReaderRun& run, std::chrono::milliseconds timeout) {
  if (run.TimedOut)
    return Fmt("%s gave no answer within %d seconds.", kAccessReaderName,
               static_cast<long long>((timeout.count() + 999) / 1000));
  if (run.TooLarge) return Fmt("%s answered with more than %d MB.", kAccessReaderName, kReaderAnswerLimit >> 20);
  if (run.Signal != 0)
    return Fmt("%s stopped on signal %d (%s): the file may be damaged.", kAccessReaderName, run.Signal,
               strsignal(run.Signal));
  if (run.ExitStatus != 0 && run.ExitStatus != 1)
    return Fmt("%s ended with exit code %d.", kAccessReaderName, run.ExitStatus);
  return {};
}

}  // namespace

std::filesystem::path AccessReaderProgram() {
  {
    std::lock_guard lock(readerSettingsMutex);
    if (!readerOverride.empty()) return readerOverride;
  }
  std::vector<std::filesystem::path> candidates;
  std::error_code error;
  const std::filesystem::path running = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) candidates.push_back(running.parent_path() / kAccessReaderName);
  candidates.push_back(AppContext().ProgramFolder() / kAccessReaderName);
#ifdef VARLO_BUILD_BIN_DIR
  candidates.push_back(std::filesystem::path(VARLO_BUILD_BIN_DIR) / kAccessReaderName);
#endif
  for (const std::filesystem::path& candidate : candidates)
    if (IsExecutableFile(candidate)) return candidate;
  throw EVELError(Fmt("%s, which reads MS Access files, is not installed beside the program.", kAccessReaderName));
}

void SetAccessReaderProgram(const std::filesystem::path& program) {
  std::lock_guard lock(readerSettingsMutex);
  readerOverride = program;
}

void SetAccessReaderTimeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(readerSettingsMutex);
  readerTimeout = timeout;
}

std::chrono::milliseconds AccessReaderBudget(std::uintmax_t fileBytes) {
  // Reading is far faster than a megabyte a second; a damaged file that sends
  // libmdb round a page list for ever is refused within seconds, not minutes.
  constexpr std::uintmax_t kBytesPerSecond = std::uintmax_t{4} << 20;
  return std::chrono::seconds(5 + fileBytes / kBytesPerSecond);
}

std::chrono::milliseconds AccessReaderTimeout() {
  std::lock_guard lock(readerSettingsMutex);
  return readerTimeout;
}

namespace {

// Runs the reader and reads its answer with `read`. Whatever goes wrong is
// raised after the sentence naming the file, except a refusal the reader
// worded itself, which is raised as it is: the reader names the file in it.
template <class T, class R>
T AskReader(const std::vector<std::string>& arguments, std::string_view engineFileName, R read) {
  const std::string failure = CannotOpenAccessText(engineFileName);
  TReaderRun run;
  try {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(arguments.at(1), error);
    const std::chrono::milliseconds timeout = std::min(AccessReaderTimeout(), AccessReaderBudget(error ? 0 : size));
    run = RunReader(arguments, timeout);
    const std::string reason = ReaderFailure(run, timeout);
    if (!reason.empty()) throw EVELError(reason);
  } catch (const EVELError& e) {
    throw EVELError(failure + " " + e.Message());
  }
  std::string refusal;
  if (run.ExitStatus == 1 && AccessRefusal(run.Answer, refusal)) throw EVELError(refusal);
  try {
    T answer = read(run.Answer);
    if (run.ExitStatus != 0) throw EVELError(Fmt("%s ended with exit code %d.", kAccessReaderName, run.ExitStatus));
    return answer;
  } catch (const EVELError& e) {
    throw EVELError(failure + " " + e.Message());
  }
}

}  // namespace

TAccessCatalogue ReadAccessCatalogueApart(const std::filesystem::path& file, std::string_view engineFileName) {
  return AskReader<TAccessCatalogue>({"catalogue", file.string(), std::string(engineFileName)}, engineFileName,
                                     AccessCatalogueFromText);
}

TAccessSelectResult RunAccessSelectApart(const std::filesystem::path& file, std::string_view engineFileName,
                                         std::string_view statement) {
  return AskReader<TAccessSelectResult>(
      {"select", file.string(), std::string(engineFileName), std::string(statement)}, engineFileName,
      AccessSelectResultFromText);
}
