// Reads an MS Access file for the program, which never runs libmdb itself:
//   varlo-access-reader catalogue FILE NAME
//   varlo-access-reader select FILE NAME STATEMENT
// NAME is how messages name the file. The answer goes to standard output in
// the form of drivers/msaccess/zMSAccessWire.h; exit code 0 with an answer,
// 1 with a refusal, 2 for a wrong command line. A crash or a hang is the
// caller's to handle: that is why this is a program of its own.
#include <unistd.h>

#include <cstdio>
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
  std::string text;
  int code = 0;
  try {
    if (mode == "catalogue")
      text = AccessCatalogueText(ReadAccessCatalogue(argv[2], argv[3]));
    else
      text = AccessSelectResultText(RunAccessSelect(argv[2], argv[3], argv[4]));
  } catch (const std::exception& error) {
    text = AccessRefusalText(error.what());
    code = 1;
  }
  return WriteAll(answer, text) ? code : 2;
}
