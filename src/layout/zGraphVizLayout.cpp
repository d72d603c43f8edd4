/*
 * Turns the group into DOT text, has the bridge library run Graphviz's dot engine on it, and moves
 * the controls to the positions that come back. DoLayout drives the whole path: load the library,
 * build the text, call the bridge, copy and hand back its buffer, apply the result, unload. A
 * node's name carries the model ID of its control, and that ID is what leads from an output line
 * back to the control. The two function pointers are usable just while the library handle is open,
 * so all three are set and cleared together.
 */
#include "layout/zGraphVizLayout.h"

#include <dlfcn.h>

#include <algorithm>
#include <limits>

#include "utils/zAppContext.h"
#include "utils/zCaseFold.h"
#include "utils/zError.h"
#include "utils/zGraphicUtils.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// The direction is lowered but the part is not, so callers must pass the part in lower case.
bool DirectionHas(const std::string& direction, std::string_view part) {
  return LowerCase(direction).find(part) != std::string::npos;
}

// Positions come back in units; anything beyond the coordinate range is
// held at its end rather than wrapped.
int32_t ToCoordinate(double value) {
  const int64_t rounded = HalfToEven(value);
  return static_cast<int32_t>(std::clamp<int64_t>(rounded, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Undoes NodeName: "n12" becomes "12", ready for StrToInt.
std::string WithoutLetterN(std::string_view field) {
  std::string result;
  for (char c : field)
    if (c != 'n' && c != 'N') result += c;
  return result;
}

}  // namespace

// Matters when LoadBridgeLibrary was called directly; after DoLayout the handle is already null
// and nothing happens.
TVELGraphVizLayout::~TVELGraphVizLayout() { UnloadBridgeLibrary(); }

bool TVELGraphVizLayout::LoadBridgeLibrary() {
  if (libraryHandle_ != nullptr) return true;
  const std::filesystem::path file = AppContext().ProgramFolder() / kGraphVizBridgeFileName;
  // Only an absolute path: a bare name would be searched for along the
  // library path, and whatever answers there would run in the program.
  if (!file.is_absolute()) {
    loadError_ = "the program folder is unknown";
    return false;
  }
  // Clears an older error, so that a message read below belongs to this load.
  dlerror();
  // RTLD_NOW makes an unresolved function fail here instead of in the middle of a layout;
  // RTLD_LOCAL keeps the library's symbols from being used by libraries loaded later.
  libraryHandle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (libraryHandle_ == nullptr) {
    const char* error = dlerror();
    loadError_ = error != nullptr ? error : file.string();
    return false;
  }
  layoutGraph_ = reinterpret_cast<TLayoutGraphFunction>(dlsym(libraryHandle_, "LayoutGraph"));
  deleteOutputGraph_ = reinterpret_cast<TDeleteOutputGraphFunction>(dlsym(libraryHandle_, "DeleteOutputGraph"));
  if (layoutGraph_ == nullptr || deleteOutputGraph_ == nullptr) {
    const char* error = dlerror();
    // The message is copied before unloading, because dlclose may replace the text dlerror
    // returned.
    loadError_ = error != nullptr ? error : "a function of the library is missing";
    UnloadBridgeLibrary();
    return false;
  }
  return true;
}

void TVELGraphVizLayout::UnloadBridgeLibrary() {
  if (libraryHandle_ != nullptr) dlclose(libraryHandle_);
  // Cleared so that a second call does nothing and the next load starts afresh.
  libraryHandle_ = nullptr;
  layoutGraph_ = nullptr;
  deleteOutputGraph_ = nullptr;
}

void TVELGraphVizLayout::DoLayout() {
  // The destructor runs on each way out, the exceptions below included, so the library does not
  // stay loaded after a failure.
  struct TUnload {
    TVELGraphVizLayout& Layout;
    ~TUnload() { Layout.UnloadBridgeLibrary(); }
  } unload{*this};
  if (!LoadBridgeLibrary())
    throw EVELError("Function not available: Could not initialize GraphViz library (" + loadError_ + ")");

  std::vector<std::string> lines;
  BuildDotText(lines);
  std::string dot;
  for (const std::string& line : lines) dot += line + "\r\n";

  char* output = nullptr;
  const int status = layoutGraph_("dot", dot.c_str(), &output);
  // The text is copied before the buffer goes back to the bridge, and the buffer goes back before
  // the status is checked, so that throwing does not leak it.
  const std::string text = output != nullptr ? std::string(output) : std::string();
  deleteOutputGraph_(output);
  // Graphviz reports some failures (an edge too long beside an overwide
  // node) only in the status, while still returning overlapping positions.
  if (status != 0 || output == nullptr)
    throw EVELError("Graphviz could not lay out the diagram (status " + IntToStr(status) + ").");
  ApplyPlainOutput(text);
}

// ---------------------------------------------------------------- DOT text

std::string TVELGraphVizLayout::NodeName(const TDGObject& shape) { return "n" + IntToStr(shape.GetModelID()); }

std::string TVELGraphVizLayout::EdgeName(const TDGObject& shape) { return "e" + IntToStr(shape.GetModelID()); }

// A control of 100 by 60 is written as width=180,height=150. The sums are made in 64 bits, so a
// very large size cannot overflow.
std::string TVELGraphVizLayout::NodeLine(const TDGControl& control) {
  // The margins keep Graphviz's boxes apart by more than its own spacing.
  return "\"" + NodeName(control) + "\" [shape=box,width=" + IntToStr(static_cast<int64_t>(control.Width) + 80) +
         ",height=" + IntToStr(static_cast<int64_t>(control.Height) + 90) + "];";
}

// Both ends of the connector must be set, since they are dereferenced unchecked.
std::string TVELGraphVizLayout::EdgeLine(const TDGConnector& connector) const {
  std::string from = NodeName(*connector.FromControl);
  std::string to = NodeName(*connector.ToControl);
  // The reversed directions keep the rankdir of their forward twin and turn the edges round
  // instead: "Right to left" contains "left" and so gets LR, and its swapped edges put the target
  // on the left.
  if (DirectionHas(Direction, "right to") || DirectionHas(Direction, "bottom to")) std::swap(from, to);
  return "\"" + from + "\" -> \"" + to + "\" [label=\"" + EdgeName(connector) + "\"];";
}

void TVELGraphVizLayout::BuildDotText(std::vector<std::string>& lines) const {
  lines.push_back("digraph G {");
  // Makes dot keep a node's outgoing edges in the order they are written, so the order of the
  // connectors affects the picture.
  lines.push_back("  ordering=out;");
  lines.push_back(DirectionHas(Direction, "left") ? " rankdir=LR;" : " rankdir=TB;");
  for (const TDGControl* control : GroupControls()) lines.push_back(NodeLine(*control));
  for (const TDGConnector* connector : GetGroupConnectors()) lines.push_back(EdgeLine(*connector));
  lines.push_back("}");
}

// ---------------------------------------------------------------- plain output

std::vector<std::string> TVELGraphVizLayout::SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  std::string_view rest = TrimView(line);
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) {
      fields.emplace_back(rest);
      break;
    }
    fields.emplace_back(rest.substr(0, blank));
    // Trimming the rest swallows runs of blanks, so no empty field arises: "node  n12 1.5 2" gives
    // four fields. Quotes are not understood, which suits names without blanks.
    rest = TrimView(rest.substr(blank + 1));
  }
  return fields;
}

void TVELGraphVizLayout::ApplyPlainOutput(std::string_view text) {
  const TStringList lines = SplitLines(text);
  // The first line is the graph's own ("graph scale width height").
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Passes over the edge lines and the closing "stop" line.
    if (line.size() < 4 || !SameText(std::string_view(line).substr(0, 4), "node")) continue;
    const std::vector<std::string> fields = SplitFields(line);
    // The keyword, the name, x and y are needed; later fields are not read.
    if (fields.size() < 4) throw EVELConvertError("Graphviz gave an incomplete node line: " + line);
    const int32_t id = StrToInt(WithoutLetterN(fields[1]));
    auto* control = dynamic_cast<TDGControl*>(Panel->FindObjectByID(id));
    // Null both for an unknown ID and for an object that is no control.
    if (control == nullptr) continue;
    const double x = StrToFloatAnySeparator(fields[2]);
    const double y = StrToFloatAnySeparator(fields[3]);
    // Invalidated before and after the move, so that both the old and the new place are redrawn.
    control->Invalidate();
    control->Left = ToCoordinate(x);
    control->Top = ToCoordinate(y);
    control->Invalidate();
  }
}
