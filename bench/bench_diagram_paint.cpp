// One full frame of a large diagram: 1,000 entity boxes of 8 attributes, each
// joined to the one before it, painted offscreen into a 1920 x 1080 image.
// "Whole" fits the diagram into the frame (every shape painted, tiny text);
// "Viewport" paints the top-left corner at 100 % (the shapes outside are
// skipped by the clip test). Goal: at most 16 ms per full frame.
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "diagram/dgConnectors.h"
#include "diagram/dgcontrols.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "utils/zQtCanvas.h"
#include "zBenchSupport.h"

namespace {

// Model and panel are two halves of one picture: each entity or relationship lists its shape in
// DiagramShapes, and the shape points back through ModelObject. The model is declared first, so it
// is destroyed last and outlives the panel whose shapes refer to it.
struct TPaintFixture {
  std::unique_ptr<TVELDataDictionary> model = std::make_unique<TVELDataDictionary>();
  TDGPanel panel;

  explicit TPaintFixture(bool gradient) {
    model->SetTargetDBMS("postgresql9");
    panel.DiagramWidth = 13600;
    panel.DiagramHeight = 11600;
    TVELEntity* previous = nullptr;
    TDGEntityControl* previousBox = nullptr;
    for (int e = 0; e < 1000; ++e) {
      auto* entity = model->AddObject<TVELEntity>(false);
      entity->SetID(model->NewID());
      entity->SetName("TABLE_" + std::to_string(e));
      std::vector<TVELAttribute*> columns;
      for (int c = 0; c < 8; ++c) {
        auto* column = entity->AddChild<TVELAttribute>(false);
        column->SetName("COLUMN_" + std::to_string(c));
        // Columns 0 and 7 are integers because the foreign key below pairs column 0 of the parent
        // with column 7 of the child.
        column->DataType->SetPropertyValue("DataType", c == 0 || c == 7 ? "INTEGER" : "VARCHAR");
        columns.push_back(column);
      }
      columns[0]->SetNotNull(true);
      entity->AddToPrimaryKey(*columns[0]);
      TVELRelationship* relationship = nullptr;
      // Table 0 has no predecessor, so 1,000 tables give 999 relationships and as many connectors.
      if (previous != nullptr) {
        relationship = model->AddObject<TVELRelationship>(false);
        relationship->SetID(model->NewID());
        relationship->UseNameTemplate = false;
        relationship->SetName("FK_" + std::to_string(e));
        relationship->ParentObjectID = previous->ID;
        relationship->ChildObjectID = entity->ID;
        relationship->AddPair(previous->GetAttribute(0)->ID, columns[7]->ID);
      }
      auto* box = panel.CreateObject<TDGEntityControl>();
      box->ModelObject = entity;
      entity->DiagramShapes.push_back(box);
      box->Gradient = gradient ? 1 : 0;
      box->Brush = TBrush{bsSolid, clWhite};
      box->Pen = TPen{psSolid, 1, pmCopy, clBlack};
      // Forty boxes to a row: box 85 stands in column 5 of row 2, at Left 30 + 5 * 170 = 880 and
      // Top 30 + 2 * 220 = 470.
      box->Left = 30 + (e % 40) * 170;
      box->Top = 30 + (e / 40) * 220;
      box->Changed();
      if (relationship != nullptr) {
        auto* line = panel.CreateObject<TDGRelationshipConnector>();
        line->ModelObject = relationship;
        relationship->DiagramShapes.push_back(line);
        line->FromControl = previousBox;
        line->ToControl = box;
        line->Changed();
      }
      previous = entity;
      previousBox = box;
    }
  }
  // The release comes while the model objects that the shapes point to still exist.
  ~TPaintFixture() { panel.Release(); }
};

void PaintFrame(benchmark::State& state, bool whole) {
  EnsureBenchApplication();
  TPaintFixture fixture(state.range(0) != 0);
  QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  const int32_t usedWidth = fixture.panel.GetMaxRight(false, true);
  const int32_t usedHeight = fixture.panel.GetMaxBottom(false, true);
  // Zoom is a whole percentage, and the smaller ratio wins so that both dimensions fit. A used
  // area of 6800 by 5500 would give 28 and 19, hence 19; integer division rounds down, which keeps
  // the scaled diagram within the frame.
  const int32_t zoom = whole ? std::min(1920 * 100 / usedWidth, 1080 * 100 / usedHeight) : 100;
  const TRect clip{0, 0, 1920, 1080};
  for (auto _ : state) {
    image.fill(Qt::white);
    // A new canvas for each frame puts its setup and teardown into the measured time, along with
    // the fill; the fixture and the image are built once, outside the loop.
    TQtCanvas canvas(image);
    fixture.panel.PaintObjects(canvas, clip, zoom, true, false, true, true, 0, 0);
  }
  state.counters["zoom"] = zoom;
}

void BM_PaintWholeDiagram(benchmark::State& state) { PaintFrame(state, true); }
void BM_PaintViewport(benchmark::State& state) { PaintFrame(state, false); }

}  // namespace

// Argument: gradient fill off (0) or on (1), as the "UseGradient" preference sets it.
BENCHMARK(BM_PaintWholeDiagram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintViewport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
