/*
 * Gives the fuzz targets one private scratch folder, a one-time process setup, a runner that
 * absorbs refusals, and the framing that packs several files into one input. The folder is made on
 * first use and shared by the setup, which points home, settings and temporary paths into it, and
 * by the helpers that write files and folders. Splitting and building parts work on bytes alone
 * and touch none of that state.
 */
#include "zFuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <fstream>
#include <stdexcept>

#include "drivers/zRegisterDrivers.h"
#include "utils/zAppContext.h"
#include "utils/zError.h"
#include "zFixedMetricsCanvas.h"

namespace fs = std::filesystem;

namespace {

struct TFuzzScratch {
  fs::path Dir;
  TFuzzScratch() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/varlo-fuzz.XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer; afterwards
    // pattern holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create the fuzz scratch folder");
    Dir = pattern;
  }
  ~TFuzzScratch() {
    std::error_code error;
    // The error code overload keeps a failed removal from throwing out of the destructor, which
    // would end the process.
    fs::remove_all(Dir, error);
  }
};

TFuzzScratch& Scratch() {
  // Built on the first call, so TMPDIR is read before FuzzSetUp overwrites it, and the path stays
  // fixed after that.
  static TFuzzScratch scratch;
  return scratch;
}

}  // namespace

const fs::path& FuzzScratchDir() { return Scratch().Dir; }

void FuzzSetUp() {
  static const bool done = [] {
    const fs::path home = FuzzScratchDir() / "home";
    fs::create_directories(home / "config");
    fs::create_directories(home / "data");
    fs::create_directories(home / "tmp");
    // Set before Qt first reads them: settings and temporary folders of a
    // run stay inside the scratch folder.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("TMPDIR", (home / "tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    AppContext().SetDataRootOverride(fs::path(VARLO_SOURCE_DIR) / "data/");
    AppContext().ScratchCanvasFactory = []() -> std::unique_ptr<TCanvas> {
      return std::make_unique<TFixedMetricsCanvas>(7, 13);
    };
    RegisterDBDrivers();
    return true;
  }();
  (void)done;
}

fs::path FuzzWriteFile(const fs::path& name, std::string_view bytes) {
  // Only the file is created: a sub-folder in the name must already exist, or the write throws.
  const fs::path file = name.is_absolute() ? name : FuzzScratchDir() / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

fs::path FuzzFreshFolder(std::string_view name) {
  const fs::path folder = FuzzScratchDir() / name;
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  return folder;
}

void FuzzRun(const std::function<void()>& reader) {
  // VARLO_FUZZ_NAME_FAULTS=1 lists every refusal that is not the program's
  // own error: a library's words ("stoi", "vector::_M_range_check") tell a
  // user nothing about the file.
  static const bool nameFaults = std::getenv("VARLO_FUZZ_NAME_FAULTS") != nullptr;
  try {
    reader();
  } catch (const EVELError&) {
  } catch (const std::exception& error) {
    if (nameFaults) std::fprintf(stderr, "not the program's own error: %s: %s\n", typeid(error).name(), error.what());
  }
}

std::vector<TFuzzPart> FuzzParts(std::string_view input) {
  std::vector<TFuzzPart> parts;
  while (input.size() >= 3) {
    const auto tag = static_cast<uint8_t>(input[0]);
    // Length bytes 01 02 give 1 + 2 * 256 = 513; with only 10 bytes left, the part takes those 10
    // and the loop ends.
    const std::size_t length = static_cast<uint8_t>(input[1]) | (static_cast<std::size_t>(static_cast<uint8_t>(input[2])) << 8);
    input.remove_prefix(3);
    const std::size_t taken = std::min(length, input.size());
    // The part views the caller's buffer, which must outlive it.
    parts.push_back({tag, input.substr(0, taken)});
    input.remove_prefix(taken);
  }
  return parts;
}

std::string FuzzPart(uint8_t tag, std::string_view bytes) {
  if (bytes.size() > 0xFFFF) throw std::length_error("a fuzz part holds at most 65535 bytes");
  std::string part(1, static_cast<char>(tag));
  part += static_cast<char>(bytes.size() & 0xFF);
  part += static_cast<char>(bytes.size() >> 8);
  part += bytes;
  return part;
}
