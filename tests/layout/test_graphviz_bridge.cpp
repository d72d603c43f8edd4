// The Graphviz bridge library as the program loads it: by path, one call,
// unloaded again.
#include <dlfcn.h>

#include <cstdio>
#include <set>

#include <gtest/gtest.h>

#include "layout/zGraphVizLayout.h"
#include "utils/zAppContext.h"

namespace {

// Opens the bridge with the dynamic loader, resolves its two functions and checks what they return
// for small DOT graphs. TBridge holds the handle; Run makes one call, copies the result and gives
// the buffer back, so its callers see only a status and a string. Run calls through the resolved
// pointers, so Loaded has to be true before it is used. The cases cover the exported symbols, the
// coordinates of a two-node graph, failed calls followed by good ones, and loading again after
// closing.
const char* const kBridgeDot =
    "digraph G {\r\n  ordering=out;\r\n rankdir=TB;\r\n\"n2\" [shape=box,width=180,height=190];\r\n"
    "\"n3\" [shape=box,width=180,height=190];\r\n\"n2\" -> \"n3\" [label=\"e5\"];\r\n}\r\n";

// Two children 980 inches wide under one parent: the edges between them grow
// beyond Graphviz's limit.
const char* const kOverwideDot =
    "digraph G {\r\n  ordering=out;\r\n rankdir=TB;\r\n\"n4\" [shape=box,width=180,height=190];\r\n"
    "\"n2\" [shape=box,width=980,height=190];\r\n\"n3\" [shape=box,width=980,height=190];\r\n"
    "\"n4\" -> \"n2\" [label=\"e5\"];\r\n\"n4\" -> \"n3\" [label=\"e6\"];\r\n}\r\n";

std::filesystem::path BridgePath() { return AppContext().ProgramFolder() / kGraphVizBridgeFileName; }

// The bridge loaded as the layout client loads it, for the test's length.
class TBridge {
public:
  TVELGraphVizLayout::TLayoutGraphFunction LayoutGraph = nullptr;
  TVELGraphVizLayout::TDeleteOutputGraphFunction DeleteOutputGraph = nullptr;

  TBridge() {
    // RTLD_NOW resolves the library's undefined functions here, so a missing one shows as a null
    // handle and not in the middle of a call.
    handle_ = dlopen(BridgePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) return;
    LayoutGraph = reinterpret_cast<TVELGraphVizLayout::TLayoutGraphFunction>(dlsym(handle_, "LayoutGraph"));
    DeleteOutputGraph =
        reinterpret_cast<TVELGraphVizLayout::TDeleteOutputGraphFunction>(dlsym(handle_, "DeleteOutputGraph"));
  }
  ~TBridge() {
    // The resolved pointers must not be used after this; Run returns a std::string, so its result
    // outlives the library.
    if (handle_ != nullptr) dlclose(handle_);
  }
  TBridge(const TBridge&) = delete;
  TBridge& operator=(const TBridge&) = delete;
  bool Loaded() const { return LayoutGraph != nullptr && DeleteOutputGraph != nullptr; }

  // The status and the plain text of one call; the text is "untouched" when
  // the result pointer kept its value.
  std::pair<int, std::string> Run(const char* engine, const char* dot) {
    // The address of this byte is neither null nor a buffer the library could allocate, so an
    // untouched result can be told from one set to null.
    static char sentinel = 0;
    char* output = &sentinel;
    const int status = LayoutGraph(engine, dot, &output);
    // Returns before DeleteOutputGraph, which must not be given the address of a static byte.
    if (output == &sentinel) return {status, "untouched"};
    std::string text = output != nullptr ? output : "(null)";
    DeleteOutputGraph(output);
    return {status, text};
  }

private:
  void* handle_ = nullptr;
};

std::string LoadCallUnload() {
  TBridge bridge;
  return bridge.Loaded() ? bridge.Run("dot", kBridgeDot).second : "not loaded";
}

}  // namespace

TEST(GraphVizBridge, ExportsTheThreeNamesOfTheContractOnly) {
  const std::string command = "nm -D --defined-only '" + BridgePath().string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // nm prints address, type and name, so "0000 T LayoutGraph" gives "LayoutGraph"; a line
    // without a blank is kept whole.
    const std::size_t blank = text.rfind(' ');
    names.insert(blank == std::string::npos ? text : text.substr(blank + 1));
  }
  ASSERT_EQ(pclose(pipe), 0) << "nm failed on " << BridgePath();
  // Version nodes of the linker are not ours.
  std::erase_if(names, [](const std::string& name) { return name.find("@@") != std::string::npos; });
  EXPECT_EQ(names, (std::set<std::string>{"DeleteOutputGraph", "LayoutGraph", "lt_preloaded_symbols"}));
}

TEST(GraphVizBridge, LaysOutWithThePreloadedPlugins) {
  TBridge bridge;
  ASSERT_TRUE(bridge.Loaded()) << dlerror();
  const auto [status, text] = bridge.Run("dot", kBridgeDot);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text.rfind("graph 1 180 380.73\n", 0), 0u) << text;
  // Graphviz counts y upwards from the bottom: n2 has its centre at 285.73, which is 380.73 less
  // half its height of 190, so it touches the top edge and n3, at 95, the bottom.
  EXPECT_NE(text.find("\nnode n2 90 285.73 180 190 "), std::string::npos) << text;
  EXPECT_NE(text.find("\nnode n3 90 95 180 190 "), std::string::npos) << text;
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 5), "stop\n");
}

TEST(GraphVizBridge, FailuresLeaveTheResultAloneAndDoNotTaintTheNextCall) {
  TBridge bridge;
  ASSERT_TRUE(bridge.Loaded()) << dlerror();
  const std::string good = bridge.Run("dot", kBridgeDot).second;
  struct Case {
    const char* name;
    const char* engine;
    const char* dot;
  } cases[] = {
      {"bad DOT", "dot", "digraph G { \"n2\" -> "},
      {"no such engine", "nosuchengine", kBridgeDot},
      {"overwide nodes", "dot", kOverwideDot},
  };
  for (const Case& c : cases) {
    const auto [status, text] = bridge.Run(c.engine, c.dot);
    EXPECT_NE(status, 0) << c.name;
    EXPECT_EQ(text, "untouched") << c.name;
    const auto [after, again] = bridge.Run("dot", kBridgeDot);
    EXPECT_EQ(after, 0) << c.name;
    EXPECT_EQ(again, good) << c.name;
  }
  EXPECT_NE(bridge.LayoutGraph("dot", nullptr, nullptr), 0);
  bridge.DeleteOutputGraph(nullptr);
}

TEST(GraphVizBridge, RepeatedLoadsGiveTheSameLayout) {
  const std::string first = LoadCallUnload();
  // Also rules out "not loaded", which would otherwise compare equal on all three runs.
  EXPECT_NE(first.find("node n2 90 285.73"), std::string::npos) << first;
  EXPECT_EQ(LoadCallUnload(), first);
  EXPECT_EQ(LoadCallUnload(), first);
}
