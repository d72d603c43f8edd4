#pragma once
// The layered layout after the Sugiyama scheme: the connections between the
// group's entities become a directed graph (from control to to control),
// cycles are broken by reversing edges, every node takes the layer of the
// longest path that reaches it, long edges become chains of dummy nodes, the
// order within each layer follows barycentre sweeps that keep the order with
// the fewest crossings, and x positions are balanced by moving blocks of
// nodes towards their neighbours.
#include <cstdint>
#include <memory>
#include <vector>

#include "layout/zAutoLayout.h"

struct TNode;

// One edge u -> t exists twice: in u's OutEdges and in t's InEdges.
struct TEdge {
  TNode* Source = nullptr;
  TNode* Target = nullptr;
};
using TEdgeList = std::vector<TEdge>;

struct TNode {
  // Position in Nodes, renumbered by the topological sort.
  int32_t Index = 0;
  TEdgeList InEdges;
  TEdgeList OutEdges;
  int32_t Layer = 0;
  // Place within its layer.
  int32_t Position = 0;
  int32_t MergedPosition = 0;
  // Barycentre.
  float Key = 0;
  bool Dummy = false;
  // Left and top edge.
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Height = 0;
  int32_t Width = 0;
  // None for dummies; not owned.
  TDGControl* Control = nullptr;

  int32_t EdgeCount() const { return static_cast<int32_t>(InEdges.size() + OutEdges.size()); }
};
using TNodeList = std::vector<TNode*>;

class TVELSugiyamaLayout : public TVELAutoLayout {
public:
  static constexpr int32_t kMaxLayerWidth = 16;
  static constexpr int kMaxCycleBreakingPasses = 300;
  static constexpr int kMaxCrossingPasses = 20;
  static constexpr int kMaxBalancingPasses = 30;

  // Every node, dummies included, owned.
  std::vector<std::unique_ptr<TNode>> Nodes;
  // The nodes of each layer in order; not owned.
  std::vector<TNodeList> Layers;

  explicit TVELSugiyamaLayout(TDGPanel* panel) : TVELAutoLayout(panel) {}

  void DoLayout() override;
  virtual void BuildGraph();
  virtual void ApplyLayout();

  TNode* FindNode(const TDGControl* control) const;
  TNode* AddNode(TDGControl* control, int32_t width, int32_t height);
  static void AddEdge(TNode* source, TNode* target);

  void BuildLayers();
  void BreakCycles();
  void TopologicalSort();
  void AssignLayers();
  void InsertDummyNodes();
  void ReduceCrossings();
  void AssignCoordinates();
  void AssignY();
  void AssignX();
  int64_t TotalCrossings() const;
  // Pairs of edges between the two adjacent layers whose ends lie in opposite
  // orders; edges with a common end do not cross.
  static int64_t CountCrossings(const TNodeList& upper, const TNodeList& lower);

private:
  // One pass of Tarjan's search from a root joined to every node; reverses one
  // edge in each cycle found and returns how many were found.
  int BreakCyclesPass();
  void ReverseOneEdge(const std::vector<TNode*>& component);
  void SortLayerByKey(TNodeList& layer);
};
