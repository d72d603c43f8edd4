#include "bridge/zNodewick.h"

#include <cstdio>
#include <cstring>

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>

// The descriptors of the plug-ins linked in; Graphviz finds them by these
// names in the table handed to gvContextPlugins, so no plug-in configuration
// file is read and no plug-in is loaded on demand.
extern "C" {
extern gvplugin_library_t gvplugin_dot_layout_LTX_library;
extern gvplugin_library_t gvplugin_neato_layout_LTX_library;
extern gvplugin_library_t gvplugin_core_LTX_library;

__attribute__((visibility("default"))) lt_symlist_t lt_preloaded_symbols[] = {
    {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
    {"gvplugin_neato_layout_LTX_library", &gvplugin_neato_layout_LTX_library},
    {"gvplugin_core_LTX_library", &gvplugin_core_LTX_library},
    {nullptr, nullptr},
};
}

namespace {

// Graphviz keeps its highest error level for the whole process, so a failed
// call would taint every later one; errors are counted per call instead.
// Graphviz hands the handler "Error" or "Warning", then ": ", then the text.
int errorCount = 0;

int CountGraphvizMessage(char* text) {
  if (std::strcmp(text, "Error") == 0) ++errorCount;
  std::fputs(text, stderr);
  return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int LayoutGraph(const char* engine, const char* dotText,
                                                                  char** result) {
  if (engine == nullptr || dotText == nullptr || result == nullptr) return -1;
  agreseterrors();
  errorCount = 0;
  const agusererrf previousHandler = agseterrf(CountGraphvizMessage);

  int status = 0;
  char* buffer = nullptr;
  GVC_t* context = gvContextPlugins(lt_preloaded_symbols, 0);
  Agraph_t* graph = context != nullptr ? agmemread(dotText) : nullptr;
  if (context == nullptr) {
    status = 1;
  } else if (graph == nullptr) {
    status = 2;
  } else if (gvLayout(context, graph, engine) != 0) {
    status = 3;
  } else {
    unsigned int length = 0;
    if (gvRenderData(context, graph, "plain", &buffer, &length) != 0 || buffer == nullptr) status = 4;
    gvFreeLayout(context, graph);
  }
  if (graph != nullptr) agclose(graph);
  if (context != nullptr && gvFreeContext(context) != 0 && status == 0) status = 5;
  // Some failures (an edge longer than Graphviz's limit beside an overwide
  // node) are only reported while the layout goes on to the end.
  if (status == 0 && errorCount > 0) status = 6;
  agseterrf(previousHandler);

  if (status == 0)
    *result = buffer;
  else
    gvFreeRenderData(buffer);
  return status;
}

extern "C" __attribute__((visibility("default"))) void DeleteOutputGraph(char* buffer) {
  if (buffer != nullptr) gvFreeRenderData(buffer);
}
