// The orthogonal connector between two boxes: its route, its end and label
// rectangles, its hit region, segment dragging, painting and its elements.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "diagram/dgSelection.h"
#include "diagram/dgbase.h"
#include "elements/zXMLUtils.h"
#include "utils/zCaseFold.h"
#include "utils/zNumberText.h"
#include "utils/zStringUtils.h"

namespace {

// Ends sit this far from the boxes' outlines when a route must go round them.
constexpr int32_t kBandBefore = 20;
// Together with kBandBefore this makes a band open at both ends, so a line placed exactly 20
// before a box or 19 past its end counts as outside.
constexpr int32_t kBandAfter = 19;
// The sum of the two bands. With a gap of at least 40 the halfway line clears both boxes: for a
// box ending at 150 and one starting at 190 it is 170, past 169 and not above 170.
constexpr int32_t kGap = 39;
// An automatic route is kept while both end segments are longer than this; otherwise Reroute
// centres it again.
constexpr int32_t kMinEndSegment = 10;
constexpr int32_t kEndRectLength = 22;
constexpr int32_t kEndRectHalfWidth = 7;

// True when a line at value would run through the box or too close to it. For start 100 and size
// 50 the values 81 to 168 are inside, while 80 and 169 are outside.
bool InOpenBand(int32_t value, int32_t start, int32_t size) {
  return start - kBandBefore < value && value < start + size + kBandAfter;
}

// a ends more than kGap units before b begins.
bool GapBefore(int32_t aStart, int32_t aSize, int32_t bStart) { return aStart + aSize + kGap < bStart; }

// Turns an offset inside a box into ten-thousandths of its size, so an end keeps its relative
// place when the box is resized: 30 of 120 gives 2500. The clamp pins offsets beyond the box to
// its edge, and the 64-bit product avoids overflow for large offsets.
int32_t FractionOf(int32_t offset, int32_t size) {
  if (size == 0) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(HalfToEven(static_cast<int64_t>(offset) * 10000, size), 0, 10000));
}

// The reverse of FractionOf: 2500 of a size of 120 gives 30 again.
int32_t PartOf(int32_t size, int32_t fraction) {
  return static_cast<int32_t>(HalfToEven(static_cast<int64_t>(size) * fraction, 10000));
}

// The orientation of a segment is stored in its second point, so b decides which axis is measured.
int32_t SegmentLength(const TDGPoint& a, const TDGPoint& b) {
  return b.Horizontal ? std::abs(b.X - a.X) : std::abs(b.Y - a.Y);
}

// Order of a and b does not matter. A value equal to either end fails, as does everything when a
// equals b.
bool StrictlyBetween(int32_t value, int32_t a, int32_t b) {
  return std::min(a, b) < value && value < std::max(a, b);
}

TRect Inflate(const TRect& r, int32_t d) { return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; }

TRect Shift(const TRect& r, int32_t dx, int32_t dy) { return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

}  // namespace

TDGConnector::TDGConnector(TDGPanel* panel) : TDGObject(panel) {
  Pen.Width = 1;
  Pen.Color = clBlack;
}

std::string TDGConnector::RoutingToText(uint8_t routing) {
  switch (routing) {
    case drtLeftRight: return "DRTLEFTRIGHT";
    case drtTopBottom: return "DRTTOPBOTTOM";
    default: return "DRTAUTOROUTING";
  }
}

// Missing or unknown text falls back to automatic routing, which is also the value SaveProperties
// leaves out.
uint8_t TDGConnector::RoutingFromText(std::string_view text) {
  if (SameText(text, "DRTLEFTRIGHT")) return drtLeftRight;
  if (SameText(text, "DRTTOPBOTTOM")) return drtTopBottom;
  return drtAutoRouting;
}

// ---------------------------------------------------------------- geometry

void TDGConnector::Changed() {
  // With ChangesEnabled off, points and fractions can be set one after another without a reroute
  // on half-set data.
  if (!ChangesEnabled || FromControl == nullptr || ToControl == nullptr) return;
  // Marks the old area before the points move; the call at the end marks the new one. Without the
  // first, the old line would stay on screen.
  Invalidate();
  EnsurePoints();
  // Orientations must be set before the ends are placed, because UpdateEndPoints reads them, and
  // Reroute then measures segments from those ends. The rectangles come last, since they derive
  // from the final points.
  ChooseOrientation();
  UpdateEndPoints();
  Reroute();
  UpdateAllRects();
  Invalidate();
}

// Tops the route up to its minimum of four points, or five for a box joined to itself. Surplus
// points are kept. Points are held by pointer, so GrabbedStart and GrabbedEnd survive the vector
// growing.
void TDGConnector::EnsurePoints() {
  const std::size_t wanted = IsSelfConnector() ? 5 : 4;
  bool appended = false;
  while (Points.size() < wanted) {
    Points.push_back(std::make_unique<TDGPoint>());
    appended = true;
  }
  // Fixed is not saved with the points, so it is set again here. UpdateEndPoints relies on it to
  // keep the last point on its box.
  Points.front()->Fixed = true;
  Points.back()->Fixed = true;
  // The standard loop is laid out just when points were missing, so a loaded or dragged loop keeps
  // its shape.
  if (IsSelfConnector() && appended) SetSelfLoopPoints();
}

// Leaves the top centre upwards and comes back to the middle of the right side. A box at 100,100
// of 80 by 60 gives (140,100), (140,60), (220,60), (220,130), (180,130).
void TDGConnector::SetSelfLoopPoints() {
  if (!IsSelfConnector() || Points.size() != 5) return;
  const TDGControl& b = *FromControl;
  const int32_t r = b.Left + b.Width;
  const int32_t c = b.Left + b.Width / 2;
  const int32_t m = b.Top + b.Height / 2;
  const TPoint loop[5] = {{c, b.Top}, {c, b.Top - 40}, {r + 40, b.Top - 40}, {r + 40, m}, {r, m}};
  for (std::size_t i = 0; i < 5; ++i) {
    P(i).X = loop[i].X;
    P(i).Y = loop[i].Y;
  }
}

// The value goes to the first point and then alternates. Since a point describes the segment
// arriving at it, passing false makes the first drawn segment horizontal, and passing true makes
// it vertical.
void TDGConnector::SetOrientations(bool value) {
  for (auto& point : Points) {
    point->Horizontal = value;
    value = !value;
  }
}

void TDGConnector::ChooseOrientation() {
  if (Points.empty() || FromControl == nullptr || ToControl == nullptr) return;
  if (IsSelfConnector()) {
    // Gives vertical, horizontal, vertical, horizontal segments, which matches the loop of
    // SetSelfLoopPoints.
    SetOrientations(true);
    return;
  }
  switch (Routing) {
    case drtLeftRight: SetOrientations(false); return;
    case drtTopBottom: SetOrientations(true); return;
    default: break;
  }
  const TDGControl* upper = FromControl->Top < ToControl->Top ? FromControl : ToControl;
  const TDGControl* other = upper == FromControl ? ToControl : FromControl;
  // Boxes that share some height are joined sideways, others from top to bottom. With tops at 0
  // and 50, an upper box 60 high starts the route horizontally and one 40 high starts it
  // vertically.
  const bool overlap = upper->Top <= other->Top && other->Top <= upper->Top + upper->Height;
  SetOrientations(!overlap);
}

// Puts both ends on the boxes' outlines from the stored fractions, then pulls the inner points
// into line. It reads the inner points to choose the sides, so it must run again whenever Reroute
// moves the middle segment.
void TDGConnector::UpdateEndPoints() {
  if (Points.size() < 2 || FromControl == nullptr || ToControl == nullptr) return;
  const TDGControl& f = *FromControl;
  const TDGControl& t = *ToControl;
  TDGPoint& p0 = *Points.front();
  TDGPoint& pn = *Points.back();
  const TDGPoint& p1 = P(1);
  const TDGPoint& pm = P(Points.size() - 2);
  p0.X = f.Left + PartOf(f.Width, FromRelativeX);
  p0.Y = f.Top + PartOf(f.Height, FromRelativeY);
  pn.X = t.Left + PartOf(t.Width, ToRelativeX);
  pn.Y = t.Top + PartOf(t.Height, ToRelativeY);
  if (Routing == drtLeftRight) {
    // Both ends compare with p1.X because the vertical middle segment has that X throughout. Here
    // the ends sit on the outline itself, hence the minus one at the right edge.
    p0.X = p1.X < f.Left ? f.Left : f.Left + f.Width - 1;
    pn.X = p1.X < t.Left ? t.Left : t.Left + t.Width - 1;
  } else if (Routing == drtTopBottom) {
    p0.Y = p1.Y < f.Top ? f.Top : f.Top + f.Height - 1;
    pn.Y = p1.Y < t.Top ? t.Top : t.Top + t.Height - 1;
  } else {
    // The outlines inflated by one unit: the ends sit just outside them.
    if (IsSelfConnector()) p0.Y = p1.Y > f.Top ? f.Top + f.Height : f.Top - 1;
    else if (p1.Horizontal) p0.X = p0.X < pn.X ? f.Left + f.Width : f.Left - 1;
    else p0.Y = p0.Y < pn.Y ? f.Top + f.Height : f.Top - 1;
    // A loop ends on the right side while its last inner point lies right of the box, otherwise on
    // the left. This is how a loop changes sides after Reroute moves that point.
    if (IsSelfConnector()) pn.X = f.Left + f.Width < pm.X ? t.Left + t.Width : t.Left - 1;
    else if (pn.Horizontal) pn.X = pn.X < p0.X ? t.Left + t.Width : t.Left - 1;
    else pn.Y = pn.Y < p0.Y ? t.Top + t.Height : t.Top - 1;
  }
  // Restores right angles. A free point takes the shared coordinate from the one before it; the
  // fixed last point passes its own back instead. Orientations alternate, so that backward change
  // slides the earlier point along its previous segment and leaves that segment straight.
  for (std::size_t i = 1; i < Points.size(); ++i) {
    TDGPoint& a = P(i - 1);
    TDGPoint& b = P(i);
    if (b.Horizontal) {
      if (b.Fixed) a.Y = b.Y;
      else b.Y = a.Y;
    } else {
      if (b.Fixed) a.X = b.X;
      else b.X = a.X;
    }
  }
}

// Works on each axis separately: halfway across the gap if the boxes are apart there, otherwise
// the middle between the centres. Spans 0 to 100 and 160 to 200 give 130.
TPoint TDGConnector::GetMiddlePoint() const {
  if (FromControl == nullptr || ToControl == nullptr) return {};
  const TDGControl& f = *FromControl;
  const TDGControl& t = *ToControl;
  const TPoint centres = GetMidPoint(f.GetCenter().X, f.GetCenter().Y, t.GetCenter().X, t.GetCenter().Y);
  auto middle = [](int32_t fStart, int32_t fSize, int32_t tStart, int32_t tSize, int32_t overlap) {
    if (fStart + fSize < tStart) return fStart + fSize + (tStart - (fStart + fSize)) / 2;
    if (tStart + tSize < fStart) return tStart + tSize + (fStart - (tStart + tSize)) / 2;
    return overlap;
  };
  return {middle(f.Left, f.Width, t.Left, t.Width, centres.X), middle(f.Top, f.Height, t.Top, t.Height, centres.Y)};
}

// Moves the inner segments off the boxes and leaves a route that is still good alone, so that
// positions the user dragged survive. It expects orientations and ends to be current, and calls
// UpdateEndPoints itself after a move.
void TDGConnector::Reroute() {
  if (Points.size() < 4 || FromControl == nullptr || ToControl == nullptr) return;
  const TDGControl& f = *FromControl;
  const TDGControl& t = *ToControl;
  TDGPoint& p0 = *Points.front();
  TDGPoint& pn = *Points.back();
  TDGPoint& p1 = P(1);
  TDGPoint& p2 = P(2);
  if (IsSelfConnector()) {
    TDGPoint& p3 = P(3);
    // The loop's upper segment may not run through the box or above the diagram's edge. It goes 20
    // above the box, or to 0 if there is less room.
    if (InOpenBand(p1.Y, f.Top, f.Height) || p1.Y < 0) {
      p1.Y = std::max(0, f.Top - kBandBefore);
      p2.Y = p1.Y;
      UpdateEndPoints();
    }
    // A vertical loop segment that comes too close to the box jumps to its left, and the following
    // UpdateEndPoints brings the end over to the left side. The standard loop, 40 out on the
    // right, is not affected.
    if (InOpenBand(p3.X, f.Left, f.Width) || p3.X < 0) {
      p3.X = std::max(0, f.Left - kBandBefore);
      p2.X = p3.X;
      UpdateEndPoints();
    }
    return;
  }
  if (Routing == drtAutoRouting) {
    const TDGPoint& pm = P(Points.size() - 2);
    bool keep = SegmentLength(p0, p1) > kMinEndSegment && SegmentLength(pm, pn) > kMinEndSegment;
    // The inner point must lie strictly between the ends, or the route would double back. The axis
    // on which p0 and p1 agree is skipped, as the first segment does not move along it.
    if (keep && p0.X != p1.X) keep = StrictlyBetween(p1.X, p0.X, pn.X);
    if (keep && p0.Y != p1.Y) keep = StrictlyBetween(p1.Y, p0.Y, pn.Y);
    if (keep) return;
    const TPoint middle = GetMiddlePoint();
    // Both coordinates are set without regard to orientation. UpdateEndPoints then overwrites the
    // one that belongs to the end segments, so just the middle segment's position remains.
    p1.X = p2.X = middle.X;
    p1.Y = p2.Y = middle.Y;
    UpdateEndPoints();
    return;
  }
  // Left-right keeps a vertical middle segment on X, top-bottom a horizontal one on Y.
  const bool onX = Routing == drtLeftRight;
  // From here on both fixed routings share one calculation along a single axis: X for left-right,
  // Y for top-bottom.
  const int32_t fStart = onX ? f.Left : f.Top, fSize = onX ? f.Width : f.Height;
  const int32_t tStart = onX ? t.Left : t.Top, tSize = onX ? t.Width : t.Height;
  int32_t& middle = onX ? p1.X : p1.Y;
  const int32_t before = middle;
  if (InOpenBand(middle, fStart, fSize)) {
    // Goes before the from box if that is first or the other box is well clear of it, else before
    // the other box. With from at 100, a box at 60 of size 30 gives 40, while one at 0 of size 50
    // gives 80.
    middle = (fStart < tStart || GapBefore(tStart, tSize, fStart)) ? fStart - kBandBefore : tStart - kBandBefore;
  } else if (InOpenBand(middle, tStart, tSize)) {
    middle = (tStart < fStart || GapBefore(fStart, fSize, tStart)) ? tStart - kBandBefore : fStart - kBandBefore;
  }
  // There is no room before the boxes, so the line goes into the gap between them, or past the
  // farther end when the gap is too small. Spans 10 to 60 and 15 to 45 give 60 + 19 = 79.
  if (middle < 0) {
    if (GapBefore(fStart, fSize, tStart) || GapBefore(tStart, tSize, fStart)) {
      const TPoint m = GetMiddlePoint();
      middle = onX ? m.X : m.Y;
    } else {
      middle = fStart + fSize >= tStart + tSize ? fStart + fSize + kBandAfter : tStart + tSize + kBandAfter;
    }
  }
  int32_t& follower = onX ? p2.X : p2.Y;
  // Also true when just the second inner point was out of line, as after a load or a switch of
  // routing.
  const bool moved = middle != before || follower != middle;
  follower = middle;
  if (moved) UpdateEndPoints();
}

void TDGConnector::SetRouting(uint8_t value) {
  if (Routing == value) return;
  // Must come before the points change, so that the area of the old route is repainted.
  Invalidate();
  Routing = value;
  Panel->Selection().Remove(this);
  // A fixed routing gets a fresh starting line here, because the old inner points may belong to
  // the other axis. Automatic routing needs none: Reroute, called through Changed, tests the old
  // points and centres them if they do not fit.
  if (Points.size() >= 3 && FromControl != nullptr && ToControl != nullptr &&
      (value == drtLeftRight || value == drtTopBottom)) {
    const TDGControl& f = *FromControl;
    const TDGControl& t = *ToControl;
    const bool onX = value == drtLeftRight;
    const int32_t fStart = onX ? f.Left : f.Top, fSize = onX ? f.Width : f.Height;
    const int32_t tStart = onX ? t.Left : t.Top, tSize = onX ? t.Width : t.Height;
    int32_t position;
    if (GapBefore(fStart, fSize, tStart) || GapBefore(tStart, tSize, fStart)) {
      const TPoint m = GetMiddlePoint();
      position = onX ? m.X : m.Y;
    } else {
      // This may be negative for a box near the edge; Reroute then finds another place.
      position = (tStart < fStart ? tStart : fStart) - kBandBefore;
    }
    (onX ? P(1).X : P(1).Y) = position;
    (onX ? P(2).X : P(2).Y) = position;
  }
  Changed();
}

bool TDGConnector::StartsHorizontal() const { return Points.size() >= 4 && P(1).Horizontal; }

// Lays the whole route on one line through the middle of the span the two boxes share, if they
// have one. A box joined to itself has five points and is left alone.
void StraightenConnector(TDGConnector& c) {
  if (c.Points.size() != 4 || c.FromControl == nullptr || c.ToControl == nullptr) return;
  const TDGControl& f = *c.FromControl;
  const TDGControl& t = *c.ToControl;
  c.Invalidate();
  const bool overlapX = t.Left < f.Left + f.Width && f.Left < t.Left + t.Width;
  const bool overlapY = t.Top < f.Top + f.Height && f.Top < t.Top + t.Height;
  // Left-right ends lie on the left or right sides, so boxes overlapping in X leave no straight
  // run between facing sides; the same holds for top-bottom and Y. Such connectors change to
  // automatic routing first.
  if ((c.Routing == drtLeftRight && overlapX) || (c.Routing == drtTopBottom && overlapY)) c.SetRouting(drtAutoRouting);
  // Brings the orientations up to date before StartsHorizontal is read.
  c.Changed();
  const bool horizontal = c.StartsHorizontal();
  const int32_t fStart = horizontal ? f.Top : f.Left, fSize = horizontal ? f.Height : f.Width;
  const int32_t tStart = horizontal ? t.Top : t.Left, tSize = horizontal ? t.Height : t.Width;
  // The shared span runs from the later start to the earlier end. For boxes at 100 of size 60 and
  // 140 of size 80 it is 140 to 160, so the line is at 150.
  const int32_t a = std::max(fStart, tStart);
  const int32_t last = std::min(fStart + fSize, tStart + tSize);
  // Without a shared span the connector keeps the ordinary route that Changed has just given it.
  if (last < a) return;
  const int32_t line = a + (last - a) / 2;
  for (auto& point : c.Points) (horizontal ? point->Y : point->X) = line;
  if (horizontal) {
    // Changed recomputes the ends from these fractions, so without them the line would bend again.
    // In the example of 150 they are 8333 and 1250, which both lead back to 150.
    c.FromRelativeY = FractionOf(line - f.Top, f.Height);
    c.ToRelativeY = FractionOf(line - t.Top, t.Height);
  } else {
    c.FromRelativeX = FractionOf(line - f.Left, f.Width);
    c.ToRelativeX = FractionOf(line - t.Left, t.Width);
  }
  c.UpdateFromEndRect();
  c.UpdateToEndRect();
  c.UpdateLetterRect();
  c.UpdateCaptionRect();
  c.UpdateToLabelRect();
  c.UpdateNameLabelRect();
  c.Invalidate();
  TDGSelection& selection = c.Panel->Selection();
  if (selection.Contains(&c)) {
    selection.Remove(&c);
    selection.Add(&c);
  }
  c.Changed();
}

// A control other than FromControl gets the to side, and a box joined to itself gets the from
// side.
uint8_t GetConnectorEndSide(const TDGConnector& connector, const TDGControl* control) {
  return connector.FromControl == control ? connector.FromSide : connector.ToSide;
}

void TDGConnector::MoveBy(int32_t dx, int32_t dy) { MoveByUnits(Panel->ToUnits(dx), Panel->ToUnits(dy)); }

// Shifts the points and rectangles without rerouting and leaves the fractions alone. The next
// Changed places the ends from the boxes again, so the boxes have to move along for the shift to
// last.
void TDGConnector::MoveByUnits(int32_t dx, int32_t dy) {
  Invalidate();
  for (auto& point : Points) {
    point->X += dx;
    point->Y += dy;
  }
  UpdateAllRects();
  Invalidate();
}

int32_t TDGConnector::GetMinX() const {
  // Without points the minimum stays above what GetMaxX returns, so callers must expect an
  // inverted range.
  int32_t result = INT32_MAX;
  for (const auto& point : Points) result = std::min(result, point->X);
  return result;
}

int32_t TDGConnector::GetMaxX() const {
  int32_t result = -INT32_MAX;
  for (const auto& point : Points) result = std::max(result, point->X);
  return result;
}

int32_t TDGConnector::GetMinY() const {
  int32_t result = INT32_MAX;
  for (const auto& point : Points) result = std::min(result, point->Y);
  return result;
}

int32_t TDGConnector::GetMaxY() const {
  int32_t result = -INT32_MAX;
  for (const auto& point : Points) result = std::max(result, point->Y);
  return result;
}

void TDGConnector::SetCaptionStyle(uint8_t value) {
  if (CaptionStyle == value) return;
  Invalidate();
  CaptionStyle = value;
  Invalidate();
}

void TDGConnector::SetHidden(bool value) {
  if (Hidden == value) return;
  // One Invalidate is enough, as the region does not depend on Hidden.
  Hidden = value;
  Invalidate();
}

// ---------------------------------------------------------------- end and label rectangles

void TDGConnector::UpdateAllRects() {
  UpdateFromEndRect();
  UpdateToEndRect();
  UpdateLetterRect();
  UpdateCaptionRect();
  UpdateToLabelRect();
  UpdateNameLabelRect();
}

void TDGConnector::UpdateLabelRects() {
  UpdateCaptionRect();
  UpdateToLabelRect();
  UpdateNameLabelRect();
}

// The rectangle covers the last 22 units of the line outside the box, and side names the edge of
// the box that the line meets. An end at (200,50) reached from (150,50) gives X 178 to 200, Y 43
// to 57 and the left side.
void TDGConnector::EndRectOf(const TDGPoint& end, const TDGPoint& neighbour, bool horizontal, uint8_t& side,
                             TRect& rect) {
  if (horizontal) {
    side = end.X >= neighbour.X ? dgsLeft : dgsRight;
    const int32_t far = end.X >= neighbour.X ? end.X - kEndRectLength : end.X + kEndRectLength;
    rect = NormalizeRect({end.X, end.Y - kEndRectHalfWidth, far, end.Y + kEndRectHalfWidth});
  } else {
    side = end.Y >= neighbour.Y ? dgsTop : dgsBottom;
    const int32_t far = end.Y >= neighbour.Y ? end.Y - kEndRectLength : end.Y + kEndRectLength;
    rect = NormalizeRect({end.X - kEndRectHalfWidth, end.Y, end.X + kEndRectHalfWidth, far});
  }
}

// The from end goes by the second point's orientation, the to end by its own.
void TDGConnector::UpdateFromEndRect() {
  if (Points.size() >= 2) EndRectOf(P(0), P(1), P(1).Horizontal, FromSide, FromEndRect);
}

void TDGConnector::UpdateToEndRect() {
  if (Points.size() >= 2)
    EndRectOf(*Points.back(), P(Points.size() - 2), Points.back()->Horizontal, ToSide, ToEndRect);
}

TSize TDGConnector::MeasureLabel(std::string_view text) const {
  return ::MeasureText(Panel->MeasureCanvas(), Font, text);
}

// Centres the text on the segment from a to b, above a horizontal line but across a vertical one,
// with a margin of 2. A text of 40 by 12 on the line from (100,80) to (200,80) gives 128, 66, 172,
// 82.
TRect TDGConnector::LabelRect(std::string_view text, const TDGPoint& a, const TDGPoint& b) const {
  const TSize size = MeasureLabel(text);
  TRect r;
  if (b.Horizontal) {
    r.Top = a.Y - size.Height;
    r.Left = std::min(a.X, b.X) + std::abs(a.X - b.X) / 2 - size.Width / 2;
  } else {
    r.Left = a.X - size.Width / 2;
    r.Top = std::min(a.Y, b.Y) + std::abs(a.Y - b.Y) / 2 - size.Height / 2;
  }
  r.Right = r.Left + size.Width;
  r.Bottom = r.Top + size.Height;
  return Inflate(r, 2);
}

void TDGConnector::UpdateCaptionRect() {
  if (Points.size() >= 2) CaptionRect = LabelRect(CaptionText, P(0), P(1));
}

void TDGConnector::UpdateToLabelRect() {
  if (Points.size() >= 2) ToLabelRect = LabelRect(ToLabelText, P(Points.size() - 2), P(Points.size() - 1));
}

void TDGConnector::UpdateNameLabelRect() {
  // Picks the middle segment: with four points, and also with five, it is the one between the
  // second and third.
  const std::size_t k = Points.size() / 2;
  if (Points.size() >= 2) NameLabelRect = LabelRect(NameLabelText, P(k - 1), P(k));
}

void TDGConnector::UpdateLetterRect() {
  if (Points.size() < 2) return;
  const TDGPoint& l = *Points.back();
  const TDGPoint& q = P(Points.size() - 2);
  const TSize size = MeasureLabel(LetterText);
  const int32_t w = size.Width, h = size.Height;
  TRect r;
  if (l.Horizontal) {
    // The letter stands beside the to end, on the side the line comes from: 8 units back along the
    // line and 4 below it.
    r = l.X >= q.X ? TRect{l.X - w - 8, l.Y + 4, l.X - 8, l.Y + 4 + h} : TRect{l.X + 8, l.Y + 4, l.X + w + 8, l.Y + 4 + h};
  } else {
    r = l.Y >= q.Y ? TRect{l.X + 8, l.Y - h - 2, l.X + w + 8, l.Y - 2} : TRect{l.X + 8, l.Y + 2, l.X + w + 8, l.Y + 2 + h};
  }
  LetterRect = NormalizeRect(r);
}

// ---------------------------------------------------------------- region and hits

std::vector<TRect> TDGConnector::SegmentBands() const {
  std::vector<TRect> bands;
  for (std::size_t i = 1; i < Points.size(); ++i) {
    const TDGPoint& a = P(i - 1);
    const TDGPoint& b = P(i);
    if (b.Horizontal) bands.push_back(NormalizeRect({b.X, b.Y - 7, a.X, b.Y + 7}));
    else bands.push_back(NormalizeRect({b.X - 7, b.Y, b.X + 7, a.Y}));
  }
  return bands;
}

TDGRegion TDGConnector::GetRegion() const {
  TDGRegion region;
  const int32_t zoom = Panel->Zoom;
  const int32_t dx = -Panel->PaintOffsetX, dy = -Panel->PaintOffsetY;
  // The margin is added after scaling, so it stays at 2 pixels whatever the zoom, and the paint
  // offset is taken off last to give client coordinates.
  for (const TRect& band : SegmentBands()) region.Add(Shift(Inflate(ScaleRect(band, zoom), 2), dx, dy));
  for (const TRect* r : {&FromEndRect, &ToEndRect, &LetterRect, &CaptionRect, &ToLabelRect, &NameLabelRect})
    region.Add(Shift(ScaleRect(*r, zoom), dx, dy));
  return region;
}

bool TDGConnector::ContainsPoint(int32_t x, int32_t y) const {
  // The point comes in zoomed but without the paint offset, while the region already has it taken
  // off.
  return GetRegion().Contains(x - Panel->PaintOffsetX, y - Panel->PaintOffsetY);
}

bool TDGConnector::IntersectsRect(const TRect& rect, bool clipTest) const {
  return !clipTest || GetRegion().Intersects(Inflate(rect, 3));
}

void TDGConnector::Invalidate() {
  if (Panel->View() == nullptr) return;
  for (const TRect& r : GetRegion().Rects) Panel->InvalidateClientRect(r);
}

void TDGConnector::HitSegment(int32_t x, int32_t y) {
  DragDirection = 0;
  const std::vector<TRect> bands = SegmentBands();
  for (std::size_t i = 1; i < Points.size(); ++i) {
    // Set before the test, so after a miss these still hold the last segment. DragDirection 0 is
    // what tells that nothing was hit. Where bands overlap at a corner, the earlier segment wins.
    GrabbedStart = Points[i - 1].get();
    GrabbedEnd = Points[i].get();
    if (PointInRect(x, y, Inflate(ScaleRect(bands[i - 1], Panel->Zoom), 2))) {
      DragDirection = GrabbedEnd->Horizontal ? 1 : 2;
      return;
    }
  }
}

void TDGConnector::DragSegment(int32_t x, int32_t y) {
  if (DragDirection == 0 || GrabbedStart == nullptr || GrabbedEnd == nullptr || FromControl == nullptr ||
      ToControl == nullptr)
    return;
  const bool vertical = DragDirection == 1;  // a horizontal segment moves up and down
  const int32_t value = Panel->ToUnits(vertical ? y : x);
  if (value == (vertical ? GrabbedStart->Y : GrabbedStart->X)) return;
  Invalidate();
  int32_t& start = vertical ? GrabbedStart->Y : GrabbedStart->X;
  // Lines may not be dragged to negative coordinates. Both points of the segment get the same
  // value, which keeps it straight.
  start = std::max(0, value);
  (vertical ? GrabbedEnd->Y : GrabbedEnd->X) = start;
  const TDGPoint* first = Points.front().get();
  const TDGPoint* last = Points.back().get();
  const TDGControl& f = *FromControl;
  const TDGControl& t = *ToControl;
  // Changed places the ends from the fractions, so a dragged end segment must be stored there or
  // it would jump back. In a box at 100 of height 200, dragging to 150 stores 2500, while 350 is
  // clamped to 10000 and the end returns to 300.
  if (GrabbedStart == first || GrabbedEnd == first) {
    if (vertical) FromRelativeY = FractionOf(first->Y - f.Top, f.Height);
    else FromRelativeX = FractionOf(first->X - f.Left, f.Width);
  } else if (GrabbedStart == last || GrabbedEnd == last) {
    if (vertical) ToRelativeY = FractionOf(last->Y - t.Top, t.Height);
    else ToRelativeX = FractionOf(last->X - t.Left, t.Width);
  }
  // For a middle segment no fraction changes, and Reroute decides whether the dragged position may
  // stay.
  Changed();
}

// ---------------------------------------------------------------- painting

void TDGConnector::DrawSegment(TCanvas& canvas, TPoint a, TPoint b) {
  canvas.Pen = Pen;
  if (Dimmed) canvas.Pen.Color = GetDimmedPenColor();
  // The device leaves out a line's last point: one more pixel draws both ends.
  if (a.Y == b.Y) canvas.DrawLine(std::min(a.X, b.X), a.Y, std::max(a.X, b.X) + 1, a.Y);
  else canvas.DrawLine(a.X, std::min(a.Y, b.Y), b.X, std::max(a.Y, b.Y) + 1);
}

void TDGConnector::PaintTo(TCanvas& canvas, int32_t scale, int32_t offsetX, int32_t offsetY) {
  if (Hidden) return;
  Panel->SaveCanvasTools(canvas);
  try {
    // Scaling whole points, not lengths, gives neighbouring segments the same rounded corner, so
    // they meet without a gap.
    auto place = [&](const TDGPoint& p) {
      return TPoint{MulDiv(p.X, scale, 100) - offsetX, MulDiv(p.Y, scale, 100) - offsetY};
    };
    for (std::size_t i = 1; i < Points.size(); ++i) DrawSegment(canvas, place(P(i - 1)), place(P(i)));
    DrawEndSymbols(canvas, scale, offsetX, offsetY);
    DrawLabels(canvas, scale, offsetX, offsetY);
  } catch (...) {
    // The canvas tools are put back on failure too, before the exception goes on to the caller.
    Panel->RestoreCanvasTools(canvas);
    throw;
  }
  Panel->RestoreCanvasTools(canvas);
}

void TDGConnector::PaintClipped(TCanvas& canvas, const TRect& clip, int32_t scale, int32_t offsetX, int32_t offsetY,
                                bool clipTest) {
  // The test uses the panel's own zoom and paint offsets, not the arguments, so clipTest fits just
  // when both agree.
  if (IntersectsRect(clip, clipTest)) PaintTo(canvas, scale, offsetX, offsetY);
}

void TDGConnector::DrawEndSymbols(TCanvas& canvas, int32_t scale, int32_t offsetX, int32_t offsetY) {
  if (Points.size() < 2) return;
  const TPenStyle saved = canvas.Pen.Style;
  // The marks are drawn solid even on a dashed line; the style is put back afterwards.
  canvas.Pen.Style = psSolid;
  // The order draws the bar over the crow's foot.
  static constexpr std::pair<TDGEndSymbols, int32_t> kMarks[] = {
      {dgesCrowsFoot, 1}, {dgesBar, 3}, {dgesOpenCircle, 2}, {dgesFilledDot, 4}, {dgesHollowDiamond, 5}};
  // An end may carry several marks at once, since symbols is a set of bits. They are drawn in
  // table order, not in bit order.
  auto drawEnd = [&](TDGEndSymbols symbols, const TRect& rect, uint8_t side) {
    for (const auto& [bit, mark] : kMarks)
      if (symbols & bit) DrawConnectorEndMark(canvas, rect, mark, side, offsetX, offsetY, scale);
  };
  drawEnd(FromSymbols, FromEndRect, FromSide);
  drawEnd(ToSymbols, ToEndRect, ToSide);
  canvas.Pen.Style = saved;
}

void TDGConnector::DrawLabels(TCanvas& canvas, int32_t scale, int32_t offsetX, int32_t offsetY) {
  canvas.Font = Font;
  ScaleFontSize(canvas.Font, scale);
  const std::pair<const std::string*, const TRect*> labels[] = {
      {&CaptionText, &CaptionRect}, {&ToLabelText, &ToLabelRect}, {&NameLabelText, &NameLabelRect},
      {&LetterText, &LetterRect}};
  for (const auto& [text, rect] : labels) {
    // An empty label still has a small rectangle from its margin, so the text decides, not the
    // rectangle.
    if (text->empty()) continue;
    TRect r = Shift(ScaleRect(*rect, scale), -offsetX, -offsetY);
    canvas.DrawText(*text, r, 0);
  }
}

// ---------------------------------------------------------------- elements

void TDGConnector::SaveProperties(std::string& text) const {
  AppendValueToXML(text, "ID", IntToStr(GetModelID()));
  AppendValueToXML(text, "DIAGRAMID", IntToStr(Panel->DiagramID));
  AppendValueToXML(text, "FONT", FontToText(Font));
  AppendValueToXML(text, "PEN", PenToText(Pen));
  AppendValueToXML(text, "HIDDEN", BoolToDigit(Hidden));
  AppendValueToXML(text, "FROMRELATIVEX", IntToStr(FromRelativeX));
  AppendValueToXML(text, "FROMRELATIVEY", IntToStr(FromRelativeY));
  AppendValueToXML(text, "TORELATIVEX", IntToStr(ToRelativeX));
  AppendValueToXML(text, "TORELATIVEY", IntToStr(ToRelativeY));
  // Written just when it differs from the default that LoadProperties assumes.
  if (Routing != drtAutoRouting) AppendValueToXML(text, "ROUTING", RoutingToText(Routing));
  AppendXMLStartTag(text, "POINTS");
  // Orientation and Fixed are not stored, as Changed works them out again. ReadWrittenPoints
  // expects exactly this layout; if it changes, loading falls back to the element search.
  for (const auto& point : Points) {
    AppendXMLStartTag(text, "POINT");
    AppendValueToXML(text, "X", IntToStr(point->X));
    AppendValueToXML(text, "Y", IntToStr(point->Y));
    AppendXMLEndTag(text, "POINT");
  }
  AppendXMLEndTag(text, "POINTS");
}

void TDGConnector::LoadProperties(std::string_view text) {
  WithChangesOff(*this, [&] {
    const std::string font = ReadLeafFromXML("FONT", text);
    // Text without a font leaf keeps the present font, and the pen is treated likewise.
    if (!font.empty()) ApplyFontText(font, Font);
    const std::string pen = ReadLeafFromXML("PEN", text);
    if (!pen.empty()) TextToPen(pen, Pen);
    Hidden = TextToBool(ReadLeafFromXML("HIDDEN", text, "0"));
    // A missing fraction becomes 5000, the middle of the box, whereas one that is not a number
    // becomes 0.
    FromRelativeX = StrToIntDef(ReadLeafFromXML("FROMRELATIVEX", text, "5000"), 0);
    FromRelativeY = StrToIntDef(ReadLeafFromXML("FROMRELATIVEY", text, "5000"), 0);
    ToRelativeX = StrToIntDef(ReadLeafFromXML("TORELATIVEX", text, "5000"), 0);
    ToRelativeY = StrToIntDef(ReadLeafFromXML("TORELATIVEY", text, "5000"), 0);
    Routing = RoutingFromText(ReadLeafFromXML("ROUTING", text, "DRTAUTOROUTING"));
    // These point into Points, so they must be reset before the points are destroyed, or a later
    // drag would use freed memory.
    GrabbedStart = GrabbedEnd = nullptr;
    DragDirection = 0;
    Points.clear();
    // Views into the shape's text, so that an index over the text answers the
    // points' leaves.
    LoadPoints(ReadRawLeafViewFromXML("POINTS", text));
  });
}

namespace {

// Reads "<T>" integer "</T>" at at, the integer as this program writes it,
// and moves at past it; false for anything else.
bool ReadWrittenCoordinate(std::string_view text, std::size_t& at, char tag, int32_t& value) {
  // Works on a copy of the position, so that at and value change just on success. The size checks
  // come first and keep the indexing inside the text; at must not exceed its size.
  std::size_t i = at;
  if (text.size() - i < 3 || text[i] != '<' || text[i + 1] != tag || text[i + 2] != '>') return false;
  i += 3;
  int32_t number = 0;
  if (!ReadWrittenInt(text, i, number)) return false;
  if (text.size() - i < 4 || text[i] != '<' || text[i + 1] != '/' || text[i + 2] != tag || text[i + 3] != '>')
    return false;
  at = i + 4;
  value = number;
  return true;
}

bool SkipWritten(std::string_view text, std::size_t& at, std::string_view part) {
  // At the end of the text substr gives an empty view, so a non-empty part simply fails to match.
  if (text.substr(at, part.size()) != part) return false;
  at += part.size();
  return true;
}

// The points of a POINTS body exactly as SaveProperties writes them, read in
// one pass; false (points unchanged) when the text is in any other form, for
// which the element search decides.
bool ReadWrittenPoints(std::string_view text, std::vector<std::unique_ptr<TDGPoint>>& points) {
  // Collects into its own vector, so that a mismatch halfway leaves the caller's points as they
  // were.
  std::vector<TDGPoint> read;
  std::size_t at = 0;
  while (at < text.size()) {
    TDGPoint point;
    // The line break before a point is optional, so the result is ignored. One left over after the
    // last point makes the pass fail, and the element search reads the body.
    SkipWritten(text, at, "\r\n");
    if (!SkipWritten(text, at, "<POINT>\r\n") || !ReadWrittenCoordinate(text, at, 'X', point.X) ||
        !SkipWritten(text, at, "\r\n") || !ReadWrittenCoordinate(text, at, 'Y', point.Y) ||
        !SkipWritten(text, at, "\r\n</POINT>"))
      return false;
    read.push_back(point);
  }
  for (const TDGPoint& point : read) points.push_back(std::make_unique<TDGPoint>(point));
  return true;
}

}  // namespace

void TDGConnector::LoadPoints(std::string_view text) {
  // An empty body counts as read, with no points; EnsurePoints adds the missing ones later.
  if (ReadWrittenPoints(text, Points)) return;
  long long position = 0;
  std::string_view element;
  while (GetNextElementFromXML("POINT", position, text, element)) {
    auto point = std::make_unique<TDGPoint>();
    // A point without this leaf gets coordinate 1.
    point->X = StrToInt(ReadLeafFromXML("X", element, "1"));
    point->Y = StrToInt(ReadLeafFromXML("Y", element, "1"));
    Points.push_back(std::move(point));
  }
}
