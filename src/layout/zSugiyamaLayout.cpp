/*
 * Draws the group as a layered graph: edges run downward from layer to layer, with few crossings
 * and nodes near their neighbours. DoLayout runs the steps in a fixed order, as each reads what
 * the one before left: nodes and edges, then layers, then the order inside each layer, then
 * coordinates, which go to the controls last. Nodes owns the nodes, while edges and Layers hold
 * plain pointers to them. Edges longer than one layer are cut into chains of dummy nodes, so that
 * the later steps deal with neighbouring layers alone.
 */
#include "layout/zSugiyamaLayout.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unordered_set>

#include "diagram/dgcontrols.h"
#include "utils/zError.h"
#include "utils/zGraphicUtils.h"

namespace {

// Distance between layers and between neighbours in a layer, and the margins.
constexpr int32_t kLayerGap = 90;
constexpr int32_t kNodeGap = 30;
constexpr int32_t kTopMargin = 40;
constexpr int32_t kLeftMargin = 30;
// The room kept for a long edge where it passes through a layer.
constexpr int32_t kDummyWidth = 200;

// Removes the first edge of the list with these ends.
void RemoveFirstEdge(TEdgeList& edges, const TNode* source, const TNode* target) {
  for (auto it = edges.begin(); it != edges.end(); ++it)
    if (it->Source == source && it->Target == target) {
      // Parallel edges are separate entries, so just one may go. The loop must end here, since
      // erasing invalidates the iterator.
      edges.erase(it);
      return;
    }
}

// The sort key of a node: neighbours at positions 1 and 4 give 2.5. A node without such edges gets
// 0 and drifts to the front of its layer.
float MeanPosition(const TEdgeList& edges, bool ofSources) {
  if (edges.empty()) return 0;
  float sum = 0;
  for (const TEdge& edge : edges) sum += static_cast<float>((ofSources ? edge.Source : edge.Target)->Position);
  return sum / static_cast<float>(edges.size());
}

int32_t CentreOf(const TNode& node) { return node.X + node.Width / 2; }

}  // namespace

void TVELSugiyamaLayout::DoLayout() {
  BuildGraph();
  BuildLayers();
  ReduceCrossings();
  AssignCoordinates();
  ApplyLayout();
}

// Pass a real control: dummy nodes carry a null Control, so null would match the first of them.
TNode* TVELSugiyamaLayout::FindNode(const TDGControl* control) const {
  for (const auto& node : Nodes)
    if (node->Control == control) return node.get();
  return nullptr;
}

TNode* TVELSugiyamaLayout::AddNode(TDGControl* control, int32_t width, int32_t height) {
  auto node = std::make_unique<TNode>();
  node->Control = control;
  node->Width = width;
  node->Height = height;
  node->Index = static_cast<int32_t>(Nodes.size());
  Nodes.push_back(std::move(node));
  // The pointer stays valid while Nodes grows or is reordered, because the vector moves the owning
  // pointers and not the nodes.
  return Nodes.back().get();
}

// An edge is stored twice, with its source and with its target. Code that changes one copy must
// change the other, as the degrees and both sweep directions depend on them agreeing.
void TVELSugiyamaLayout::AddEdge(TNode* source, TNode* target) {
  source->OutEdges.push_back({source, target});
  target->InEdges.push_back({source, target});
}

void TVELSugiyamaLayout::BuildGraph() {
  std::vector<std::pair<const TDGControl*, TNode*>> byControl;
  for (TDGControl* control : GroupControls()) byControl.emplace_back(control, AddNode(control, control->Width, control->Height));
  auto nodeOf = [&](const TDGControl* control) -> TNode* {
    // A connector end that is not attached.
    if (control == nullptr) return nullptr;
    for (const auto& [c, node] : byControl)
      if (c == control) return node;
    return nullptr;
  };
  std::vector<TDGConnector*> connectors;
  // A connector between two entities turns up at both of them; the set lets it become one edge.
  std::unordered_set<const TDGConnector*> seen;
  for (TDGControl* control : GroupControls()) {
    // A connector counts when at least one of its ends is an entity of the group; one between two
    // other controls puts no edge into the graph.
    if (dynamic_cast<TDGEntityControl*>(control) == nullptr) continue;
    std::vector<TDGConnector*> own;
    Panel->GetConnectorsOf(control, own);
    for (TDGConnector* connector : own)
      if (seen.insert(connector).second) connectors.push_back(connector);
  }
  for (TDGConnector* connector : connectors) {
    TNode* from = nodeOf(connector->FromControl);
    TNode* to = nodeOf(connector->ToControl);
    // Drops connectors that leave the group, and loops on one node. A loop would keep its node's
    // in-degree above zero in TopologicalSort, and BreakCyclesPass does not look for cycles of one
    // node.
    if (from != nullptr && to != nullptr && from != to) AddEdge(from, to);
  }
}

// ---------------------------------------------------------------- layers

void TVELSugiyamaLayout::BuildLayers() {
  // Layers can be numbered once no cycle is left, and the dummies need those numbers. Layers is
  // filled after that, so that it contains the dummies too.
  BreakCycles();
  AssignLayers();
  InsertDummyNodes();
  Layers.clear();
  for (const auto& node : Nodes) {
    // Their layer number is 0 and would pile them all up in the top row; they are spread out
    // below.
    if (node->EdgeCount() == 0) continue;
    if (Layers.size() <= static_cast<std::size_t>(node->Layer)) Layers.resize(static_cast<std::size_t>(node->Layer) + 1);
    Layers[static_cast<std::size_t>(node->Layer)].push_back(node.get());
  }
  // Unconnected controls fill up the smallest layers, so that they do not
  // stretch the diagram in one long row.
  for (const auto& node : Nodes) {
    if (node->EdgeCount() != 0) continue;
    TNodeList* smallest = nullptr;
    for (TNodeList& layer : Layers)
      if (layer.size() < static_cast<std::size_t>(kMaxLayerWidth) && (smallest == nullptr || layer.size() < smallest->size()))
        smallest = &layer;
    // No layer exists yet or all are full, so a new one is opened at the bottom. Among equally
    // small layers the strict comparison above picks the topmost.
    if (smallest == nullptr) {
      Layers.emplace_back();
      smallest = &Layers.back();
    }
    smallest->push_back(node.get());
  }
}

// A pass turns one edge in each cyclic component, which may leave other cycles in it or close a
// new one, so passes repeat until one finds nothing. The limit ends the work on a graph that does
// not settle.
void TVELSugiyamaLayout::BreakCycles() {
  for (int pass = 1;; ++pass) {
    const int components = BreakCyclesPass();
    if (pass > kMaxCycleBreakingPasses) throw EVELError("Layout failed.");
    if (components == 0) break;
  }
}

// Finds the strongly connected components with Tarjan's algorithm, reverses one edge in each that
// has more than one node, and returns how many there were. The calls vector stands in for
// recursion, so a long path cannot exhaust the call stack. For A to B to C and back to A, visited
// in that order with indices 1 to 3, C takes low link 1 from A, hands it up through B, and A
// closes a component of three.
int TVELSugiyamaLayout::BreakCyclesPass() {
  const std::size_t count = Nodes.size();
  // The search uses Index as the number of a node's record, so it has to match the position in
  // Nodes.
  for (std::size_t i = 0; i < count; ++i) Nodes[i]->Index = static_cast<int32_t>(i);
  // The root (index count) reaches every node in Nodes order; it is no node
  // of its own, and its edges enter no node's in-edges.
  struct TRecord {
    bool Visited = false;
    bool Finished = false;
    int32_t Index = 0;
    int32_t LowLink = 0;
  };
  std::vector<TRecord> records(count + 1);
  std::vector<std::size_t> stack;
  struct TFrame {
    std::size_t Node;
    std::size_t NextEdge = 0;
    // The child whose search just ended, to take its low link.
    std::size_t Child = SIZE_MAX;
  };
  std::vector<TFrame> calls;
  int32_t counter = 0;
  int components = 0;
  auto targetOf = [&](std::size_t node, std::size_t edge) -> std::size_t {
    // The root's edge number is itself the number of the node it leads to.
    if (node == count) return edge;
    return static_cast<std::size_t>(Nodes[node]->OutEdges[edge].Target->Index);
  };
  auto edgeCount = [&](std::size_t node) -> std::size_t {
    return node == count ? count : Nodes[node]->OutEdges.size();
  };
  auto visit = [&](std::size_t v) {
    stack.push_back(v);
    records[v].Index = records[v].LowLink = counter++;
    records[v].Visited = true;
    calls.push_back({v});
  };

  visit(count);
  while (!calls.empty()) {
    TFrame& frame = calls.back();
    const std::size_t v = frame.Node;
    if (frame.Child != SIZE_MAX) {
      // The child's search is over, so whatever it could reach counts for this node as well.
      records[v].LowLink = std::min(records[v].LowLink, records[frame.Child].LowLink);
      frame.Child = SIZE_MAX;
    }
    if (frame.NextEdge < edgeCount(v)) {
      const std::size_t w = targetOf(v, frame.NextEdge++);
      // The node belongs to a component already closed, and its low link must not flow into this
      // one.
      if (records[w].Finished) continue;
      if (!records[w].Visited) {
        // Must be set before the visit: that pushes onto calls and may move the frame this
        // reference points to.
        frame.Child = w;
        visit(w);
      } else {
        // The target is still on the stack, so this edge leads back into a component that is open.
        records[v].LowLink = std::min(records[v].LowLink, records[w].Index);
      }
      continue;
    }
    calls.pop_back();
    // A lower link means the node belongs to a component whose first node is further down the
    // stack, which will collect it.
    if (records[v].LowLink != records[v].Index) continue;
    std::vector<TNode*> component;
    for (;;) {
      const std::size_t w = stack.back();
      stack.pop_back();
      records[w].Finished = true;
      if (w != count) component.push_back(Nodes[w].get());
      if (w == v) break;
    }
    // Loops were dropped in BuildGraph, so a single node has no cycle.
    if (component.size() > 1) {
      ++components;
      // Changing edges during the search is possible here because all members are finished and no
      // open frame is still stepping through their edges.
      ReverseOneEdge(component);
    }
  }
  return components;
}

// Scores each edge inside the component by the in-degrees of both ends less the out-degree of its
// source, plus 50 when it is the source's sole outgoing edge. With in-degrees 2 and 1 and
// out-degree 1 that is 2 + 1 - 1 + 50 = 52; with out-degree 3 it is 0. Of equal scores the first
// found wins.
void TVELSugiyamaLayout::ReverseOneEdge(const std::vector<TNode*>& component) {
  std::unordered_set<const TNode*> members(component.begin(), component.end());
  TNode* bestSource = nullptr;
  std::size_t bestEdge = 0;
  int64_t bestScore = -1;
  TNode* firstSource = nullptr;
  std::size_t firstEdge = 0;
  for (TNode* u : component) {
    const int64_t outDegree = static_cast<int64_t>(u->OutEdges.size());
    for (std::size_t e = 0; e < u->OutEdges.size(); ++e) {
      const TNode* t = u->OutEdges[e].Target;
      if (members.count(t) == 0) continue;
      if (firstSource == nullptr) {
        firstSource = u;
        firstEdge = e;
      }
      int64_t score = static_cast<int64_t>(t->InEdges.size()) + static_cast<int64_t>(u->InEdges.size()) - outDegree;
      if (outDegree == 1) score += 50;
      if (score > bestScore) {
        bestScore = score;
        bestSource = u;
        bestEdge = e;
      }
    }
  }
  // Without a candidate above -1, the first edge inside the component: an
  // edge leaving it would break no cycle.
  if (bestSource == nullptr) {
    bestSource = firstSource;
    bestEdge = firstEdge;
  }
  if (bestSource == nullptr) return;
  TNode* u = bestSource;
  // Fetched before the erase below, after which bestEdge names a different entry or none.
  TNode* t = u->OutEdges[bestEdge].Target;
  RemoveFirstEdge(t->InEdges, u, t);
  u->OutEdges.erase(u->OutEdges.begin() + static_cast<std::ptrdiff_t>(bestEdge));
  // The turned edge affects the layering alone; the connector on the diagram keeps its ends.
  AddEdge(t, u);
}

// Reorders Nodes so that the source of an edge comes before its target. A node is numbered once
// all its incoming edges have been used up. With edges A to C and B to C, the stack starts as A,
// B, so B gets 1, A gets 2 and C gets 3.
void TVELSugiyamaLayout::TopologicalSort() {
  const std::size_t count = Nodes.size();
  for (std::size_t i = 0; i < count; ++i) Nodes[i]->Index = static_cast<int32_t>(i);
  std::vector<int32_t> inDegree(count);
  // Numbers start at 1, so that 0 can mean not numbered yet.
  std::vector<int32_t> order(count, 0);
  for (std::size_t i = 0; i < count; ++i) inDegree[i] = static_cast<int32_t>(Nodes[i]->InEdges.size());
  std::vector<TNode*> stack;
  for (std::size_t i = 0; i < count; ++i)
    if (inDegree[i] == 0) stack.push_back(Nodes[i].get());
  int32_t next = 0;
  while (!stack.empty()) {
    TNode* node = stack.back();
    stack.pop_back();
    order[static_cast<std::size_t>(node->Index)] = ++next;
    for (const TEdge& edge : node->OutEdges) {
      const auto t = static_cast<std::size_t>(edge.Target->Index);
      if (--inDegree[t] == 0 && order[t] == 0) stack.push_back(edge.Target);
    }
  }
  // Nodes left in a cycle (none after BreakCycles) go last, in their order.
  for (std::size_t i = 0; i < count; ++i)
    if (order[i] == 0) order[i] = ++next;
  std::vector<std::unique_ptr<TNode>> sorted(count);
  // The numbers are a permutation of 1 to count, so each slot is filled exactly once.
  for (std::size_t i = 0; i < count; ++i) sorted[static_cast<std::size_t>(order[i] - 1)] = std::move(Nodes[i]);
  Nodes = std::move(sorted);
  // Index must follow the new positions.
  for (std::size_t i = 0; i < count; ++i) Nodes[i]->Index = static_cast<int32_t>(i);
}

void TVELSugiyamaLayout::AssignLayers() {
  // With sources ahead of their targets, one pass is enough: a source's layer is final when its
  // target looks at it. A node ends up one below its deepest source, so with A to B, B to C and A
  // to C, node C lands on layer 2.
  TopologicalSort();
  for (const auto& node : Nodes) node->Layer = 0;
  for (const auto& node : Nodes)
    for (const TEdge& edge : node->InEdges)
      if (edge.Source->Layer >= node->Layer) node->Layer = edge.Source->Layer + 1;
}

void TVELSugiyamaLayout::InsertDummyNodes() {
  // Fixed before the loop because dummies are appended to Nodes; their own edges span one layer
  // and need no cutting.
  const std::size_t originals = Nodes.size();
  for (std::size_t i = 0; i < originals; ++i) {
    TNode* u = Nodes[i].get();
    for (std::size_t e = 0; e < u->OutEdges.size(); ++e) {
      TNode* t = u->OutEdges[e].Target;
      // From layer 0 to layer 3 the span is 3, giving dummies on layers 1 and 2.
      const int32_t span = t->Layer - u->Layer;
      if (span <= 1) continue;
      std::vector<TNode*> chain;
      for (int32_t k = 1; k < span; ++k) {
        TNode* dummy = AddNode(nullptr, kDummyWidth, 0);
        dummy->Dummy = true;
        dummy->Layer = u->Layer + k;
        if (!chain.empty()) AddEdge(chain.back(), dummy);
        chain.push_back(dummy);
      }
      TNode* first = chain.front();
      TNode* last = chain.back();
      for (TEdge& edge : t->InEdges)
        if (edge.Source == u) {
          // The entry is redirected in place and the search stops, so a parallel edge from the
          // same source keeps its own entry for its own chain.
          edge.Source = last;
          break;
        }
      // The long edge's two entries now serve as the ends of the chain, so just their counterparts
      // at the last and the first dummy are added; AddEdge would store the ends twice.
      last->OutEdges.push_back({last, t});
      u->OutEdges[e].Target = first;
      first->InEdges.push_back({u, first});
    }
  }
}

// ---------------------------------------------------------------- crossings

int64_t TVELSugiyamaLayout::CountCrossings(const TNodeList& upper, const TNodeList& lower) {
  if (upper.empty() || lower.empty()) return 0;
  // The two layers interleaved: lower node k at 2k, upper node k at 2k + 1.
  for (std::size_t k = 0; k < lower.size(); ++k) lower[k]->MergedPosition = static_cast<int32_t>(2 * k);
  for (std::size_t k = 0; k < upper.size(); ++k) upper[k]->MergedPosition = static_cast<int32_t>(2 * k + 1);
  std::vector<std::pair<int32_t, int32_t>> edges;
  for (std::size_t k = 0; k < upper.size(); ++k)
    for (const TEdge& edge : upper[k]->OutEdges) {
      const int32_t merged = edge.Target->MergedPosition;
      // Odd values belong to the upper layer, so such a target is not in the lower one.
      if (merged < 0 || merged % 2 != 0) continue;
      const auto position = static_cast<std::size_t>(merged / 2);
      // The value may be left from counting another pair of layers, so the node at that position
      // has to be the target itself.
      if (position < lower.size() && lower[position] == edge.Target)
        edges.emplace_back(static_cast<int32_t>(k), static_cast<int32_t>(position));
    }
  // Ordered by the upper end, then the lower one, a crossing is a later edge
  // whose lower end lies strictly left of an earlier one's; counted with a
  // Fenwick tree over the lower positions.
  std::sort(edges.begin(), edges.end());
  // One slot more than there are positions, because the tree counts from 1.
  std::vector<int64_t> tree(lower.size() + 1, 0);
  int64_t crossings = 0;
  int64_t seen = 0;
  for (const auto& [up, low] : edges) {
    int64_t atOrLeft = 0;
    // The expression i & (~i + 1) is the lowest set bit of i, 2 for 6, so the walk goes 6, 4, 0
    // and adds up the lower ends at or left of this one.
    for (std::size_t i = static_cast<std::size_t>(low) + 1; i > 0; i -= i & (~i + 1)) atOrLeft += tree[i];
    // Of the edges seen, those not at or left end strictly to the right and cross this one: after
    // (0,1), the edge (1,0) finds 1 - 0 = 1. Edges that share an end add nothing.
    crossings += seen - atOrLeft;
    for (std::size_t i = static_cast<std::size_t>(low) + 1; i < tree.size(); i += i & (~i + 1)) ++tree[i];
    ++seen;
  }
  return crossings;
}

int64_t TVELSugiyamaLayout::TotalCrossings() const {
  int64_t total = 0;
  // Neighbouring pairs suffice, since the dummies leave no edge that skips a layer. Writing i + 1
  // avoids the underflow of size() - 1 when there are no layers.
  for (std::size_t i = 0; i + 1 < Layers.size(); ++i) total += CountCrossings(Layers[i], Layers[i + 1]);
  return total;
}

void TVELSugiyamaLayout::SortLayerByKey(TNodeList& layer) {
  // Equal keys keep their order, so that a sweep repeats its result.
  std::stable_sort(layer.begin(), layer.end(), [](const TNode* a, const TNode* b) { return a->Key < b->Key; });
  // The next layer in the sweep reads these positions for its means, so they must be current
  // before it is sorted.
  for (std::size_t k = 0; k < layer.size(); ++k) layer[k]->Position = static_cast<int32_t>(k);
}

void TVELSugiyamaLayout::ReduceCrossings() {
  if (Layers.empty()) return;
  for (TNodeList& layer : Layers)
    for (std::size_t k = 0; k < layer.size(); ++k) layer[k]->Position = static_cast<int32_t>(k);
  // Holds the positions of the best order so far, by place in Nodes, because a later sweep can
  // make things worse.
  std::vector<int32_t> best(Nodes.size());
  int64_t smallest = std::numeric_limits<int32_t>::max();
  auto keepWhenBetter = [&] {
    const int64_t total = TotalCrossings();
    if (total >= smallest) return;
    smallest = total;
    for (std::size_t i = 0; i < Nodes.size(); ++i) best[i] = Nodes[i]->Position;
  };
  for (int pass = 1;; ++pass) {
    // Downward, each layer is ordered by the mean position of its sources in the layer above; the
    // top layer stays as it is.
    for (std::size_t l = 1; l < Layers.size(); ++l) {
      for (TNode* node : Layers[l]) node->Key = MeanPosition(node->InEdges, true);
      SortLayerByKey(Layers[l]);
    }
    keepWhenBetter();
    if (smallest == 0) break;
    // Upward from the last layer but one to the top, ordered by targets: four layers give 2, 1, 0.
    // With a single layer the loop does not run.
    for (std::size_t l = Layers.size() - 1; l-- > 0;) {
      for (TNode* node : Layers[l]) node->Key = MeanPosition(node->OutEdges, false);
      SortLayerByKey(Layers[l]);
    }
    keepWhenBetter();
    if (pass > kMaxCrossingPasses || smallest == 0) break;
  }
  // Brings back the best positions and then sorts the layers to match, since the last sweep need
  // not have been the best one.
  for (std::size_t i = 0; i < Nodes.size(); ++i) Nodes[i]->Position = best[i];
  for (TNodeList& layer : Layers)
    std::stable_sort(layer.begin(), layer.end(), [](const TNode* a, const TNode* b) { return a->Position < b->Position; });
}

// ---------------------------------------------------------------- coordinates

void TVELSugiyamaLayout::AssignCoordinates() {
  AssignY();
  AssignX();
}

void TVELSugiyamaLayout::AssignY() {
  int32_t y = kTopMargin;
  for (const TNodeList& layer : Layers) {
    // A layer is as high as its tallest node. With heights 60 and 100 in the first layer both
    // nodes get Y 40, and the next layer starts at 40 + 100 + 90 = 230.
    int32_t height = 0;
    for (TNode* node : layer) {
      node->Y = y;
      height = std::max(height, node->Height);
    }
    y += height + kLayerGap;
  }
}

void TVELSugiyamaLayout::AssignX() {
  for (const TNodeList& layer : Layers) {
    // Packs each layer from the left margin at the smallest gap. The balancing below then shifts
    // nodes without changing their order, so the crossings found earlier stay the same.
    int32_t x = kLeftMargin;
    for (TNode* node : layer) {
      node->X = x;
      x += node->Width + kNodeGap;
    }
  }
  int64_t smallest = std::numeric_limits<int64_t>::max();
  for (int pass = 1; pass <= kMaxBalancingPasses; ++pass) {
    int64_t total = 0;
    for (const TNodeList& layer : Layers) {
      const std::size_t n = layer.size();
      std::vector<float> force(n, 0);
      for (std::size_t k = 0; k < n; ++k) {
        const TNode& node = *layer[k];
        // Keeps force 0, and spares a division by zero below.
        if (node.EdgeCount() == 0) continue;
        const int32_t centre = CentreOf(node);
        int64_t pull = 0;
        for (const TEdge& edge : node.InEdges) pull += CentreOf(*edge.Source) - centre;
        for (const TEdge& edge : node.OutEdges) pull += CentreOf(*edge.Target) - centre;
        total += std::llabs(pull);
        // The mean distance to the neighbours' centres: from centre 100 to 160 and 200 the pull is
        // 160 and the force 80.
        force[k] = static_cast<float>(pull) / static_cast<float>(node.EdgeCount());
      }
      // Neighbours that touch and pull the same way (each no harder than the
      // one before it) move together as one block.
      for (std::size_t first = 0; first < n;) {
        // Falling forces also join a node pulled right with a touching one pulled left. With
        // forces 40 and -20 both move by the mean of 10 instead of blocking each other.
        std::size_t last = first;
        while (last + 1 < n && force[last + 1] <= force[last] &&
               layer[last + 1]->X - (layer[last]->X + layer[last]->Width) <= kNodeGap)
          ++last;
        float sum = 0;
        for (std::size_t k = first; k <= last; ++k) sum += force[k];
        const float mean = sum * (1.0f / static_cast<float>(last - first + 1));
        int64_t move = 0;
        if (mean > 0) {
          move = HalfToEven(static_cast<double>(mean));
          // The block may close up to the next node but must keep the gap; the last block of a
          // layer has no limit on the right.
          if (last + 1 < n)
            move = std::min<int64_t>(move, layer[last + 1]->X - (layer[last]->X + layer[last]->Width + kNodeGap));
        } else if (mean < 0) {
          // The room on the left ends at the margin, or at the gap after the previous node. With
          // room 50 and a mean of -80 the block moves by -50.
          int64_t room = first == 0 ? layer[first]->X - kLeftMargin
                                    : layer[first]->X - (layer[first - 1]->X + layer[first - 1]->Width + kNodeGap);
          move = -std::min<int64_t>(HalfToEven(static_cast<double>(-mean)), room);
        }
        for (std::size_t k = first; k <= last; ++k) layer[k]->X += static_cast<int32_t>(move);
        first = last + 1;
      }
    }
    // The total pull no longer falls, so further passes would just swing back and forth. It is
    // summed while the layers move, so later layers already see the new places of earlier ones.
    if (total >= smallest) break;
    smallest = total;
    if (total == 0) break;
  }
}

void TVELSugiyamaLayout::ApplyLayout() {
  for (const auto& node : Nodes) {
    // Dummies have done their work by keeping room for long edges; there is no control to move.
    if (node->Dummy || node->Control == nullptr) continue;
    node->Control->Invalidate();
    node->Control->Left = node->X;
    node->Control->Top = node->Y;
    node->Control->Invalidate();
  }
  // Comes last, when the controls have their new places, because the connectors' routes belong to
  // the old ones.
  ResetConnectorRouting(*Panel);
}
