#pragma once
// The hierarchical layout: the group as a DOT graph laid out by Graphviz's
// "dot" engine through the bridge library beside the program, the node
// positions read back from Graphviz's "plain" output.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout/zAutoLayout.h"

// The bridge's file name; it is looked for in the program's folder only.
inline constexpr const char* kGraphVizBridgeFileName = "libnodewick.so";

class TVELGraphVizLayout : public TVELAutoLayout {
public:
  using TLayoutGraphFunction = int (*)(const char* engine, const char* dotText, char** result);
  using TDeleteOutputGraphFunction = void (*)(char* buffer);

  // "Top to bottom", "Left to right", "Bottom to top" or "Right to left".
  std::string Direction;

  explicit TVELGraphVizLayout(TDGPanel* panel) : TVELAutoLayout(panel) {}
  ~TVELGraphVizLayout() override;

  // Loads the bridge, lays the group out and unloads the bridge again, also
  // when something fails.
  void DoLayout() override;

  bool LoadBridgeLibrary();
  void UnloadBridgeLibrary();
  void BuildDotText(std::vector<std::string>& lines) const;
  // Moves the controls named by the node lines (centres become left and top
  // edges, rounded halves to even); other lines are ignored.
  void ApplyPlainOutput(std::string_view text);

  static std::string NodeName(const TDGObject& shape);
  static std::string EdgeName(const TDGObject& shape);
  static std::string NodeLine(const TDGControl& control);
  std::string EdgeLine(const TDGConnector& connector) const;
  // The blank-separated fields of a trimmed line.
  static std::vector<std::string> SplitFields(std::string_view line);

private:
  void* libraryHandle_ = nullptr;
  TLayoutGraphFunction layoutGraph_ = nullptr;
  TDeleteOutputGraphFunction deleteOutputGraph_ = nullptr;
  std::string loadError_;
};
