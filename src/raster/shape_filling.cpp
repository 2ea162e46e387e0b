/*
 * Fills polygons by linking a span source to sinks that gather its output. `SpansToRects` scans
 * the shape and feeds each span to a rectangle list, which either calls the caller back or passes
 * its rectangles on to the chain list that joins them into closed outlines. Each stage holds back
 * unfinished output, so a fill ends by flushing the stages in the order the data takes. The public
 * functions differ only in how they bring their input into a list of point views; points and sinks
 * are borrowed and must live until the fill returns.
 */
#include "raster/shape_filling.h"

#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "raster/polygon_filler.h"
#include "raster/span_chains.h"
#include "raster/span_rects.h"

namespace crv {
namespace {

using SubPolygonViews = std::span<const std::span<const LongPoint>>;

class RectsToCallback final : public CSpanRectList {
 public:
  explicit RectsToCallback(SpanRectCallback callback) : callback_(callback) {}

 protected:
  bool EmitRect(const LongRect& rect) override { return callback_(rect); }

 private:
  SpanRectCallback callback_;
};

class ChainsToCallback final : public CSpanChainList {
 public:
  explicit ChainsToCallback(PolygonCallback callback)
      : CSpanChainList(false), callback_(callback) {}

 protected:
  bool EmitPolygon(std::span<const LongPoint> points) override {
    const bool taken = callback_(points);
    // Once set it stays set, because `CSpanChainList::Flush` drops the result of the pairs it
    // emits; a refusal there can be learned only from this flag.
    refused_ = refused_ || !taken;
    return taken;
  }

 public:
  // Whether an outline was refused, also one that left at the final flush.
  bool refused() const { return refused_; }

 private:
  PolygonCallback callback_;
  bool refused_ = false;
};

class RectsToChains final : public CSpanRectList {
 public:
  explicit RectsToChains(CSpanChainList& chains) : chains_(chains) {}

 protected:
  // The limit matters only when no pair matches and the pair table is full: a pair whose exclusive
  // bottom is less than it is emitted to free its slot. For a rectangle on row 5 alone, a pair
  // last extended on row 3 has bottom 4 and leaves, while one from row 4 has bottom 5 and stays.
  bool EmitRect(const LongRect& rect) override { return chains_.AddSpan(rect, rect.bottom); }

 private:
  CSpanChainList& chains_;
};

class SpansToRects final : public CPolygonFiller {
 public:
  SpansToRects(const FillMode& mode, CSpanRectList& rects)
      : CPolygonFiller(mode.winding, mode.halfOpen), rects_(rects) {
    // Both rows are inclusive, so the clip's bottom row is still scanned; its left and right are
    // not used.
    if (mode.clip) SetClipRows(mode.clip->top, mode.clip->bottom);
  }

 protected:
  bool EmitSpan(int32_t left, int32_t right, int32_t y) override {
    return rects_.AddSpan(left, right, y);
  }

 private:
  CSpanRectList& rects_;
};

bool FillSpans(SpanRectCallback callback, FillMode mode, SubPolygonViews subPolygons) {
  RectsToCallback rects(callback);
  SpansToRects filler(mode, rects);
  const bool filled = filler.FillPolyPolygon(subPolygons);
  // `Flush` stands first so that it runs even after a failed fill; in the other order `&&` would
  // skip it.
  return rects.Flush() && filled;
}

// The filler feeds the rectangles, which feed the chains; all three live in one block.
struct PolygonPipeline {
  // Members are built in declaration order, and each stage keeps a reference to the one before it,
  // so the order must stay and the block must not be copied or moved.
  PolygonPipeline(PolygonCallback callback, FillMode mode)
      : chains(callback), rects(chains), filler(mode, rects) {}
  ChainsToCallback chains;
  RectsToChains rects;
  SpansToRects filler;
};

bool FillPolygons(PolygonCallback callback, FillMode mode, SubPolygonViews subPolygons) {
  const std::unique_ptr<PolygonPipeline> pipeline(new (std::nothrow)
                                                      PolygonPipeline(callback, mode));
  if (!pipeline) return false;
  const bool filled = pipeline->filler.FillPolyPolygon(subPolygons);
  // Rectangles go first, since flushing them can still add spans to the chains. `refused()` is
  // read last, after the chains have handed out their remaining outlines.
  const bool flushed = pipeline->rects.Flush();
  pipeline->chains.Flush();
  return filled && flushed && !pipeline->chains.refused();
}

// The views point into `pp`, which must outlive them.
std::vector<std::span<const LongPoint>> Views(const CPolyPolygon& pp) {
  return {pp.subpolygons.begin(), pp.subpolygons.end()};
}

}  // namespace

bool FillPolyPolygonSpans(SpanRectCallback callback, FillMode mode, const CPolyPolygon& pp) {
  return FillSpans(callback, mode, Views(pp));
}

bool FillPolyPolygonAsPolygons(PolygonCallback callback, FillMode mode, const CPolyPolygon& pp) {
  return FillPolygons(callback, mode, Views(pp));
}

// The first point need not be repeated at the end: the filler wraps from the last index to the
// first, so three points give three edges.
bool FillPolygonSpans(SpanRectCallback callback, FillMode mode, std::span<const LongPoint> points) {
  const std::span<const LongPoint> one[] = {points};
  return FillSpans(callback, mode, one);
}

bool FillPolygonAsPolygons(PolygonCallback callback, FillMode mode,
                           std::span<const LongPoint> points) {
  const std::span<const LongPoint> one[] = {points};
  return FillPolygons(callback, mode, one);
}

namespace {

// Runs `fill` on the points of the element, flattened first when it is not a polyline.
template <class Fill>
bool WithFlatElement(const CGraphicElement& e, Fill fill) {
  // Declared out here because `flat` may point into it while `fill` runs.
  std::optional<CGraphicElement> copy;
  const CGraphicElement* flat = FlatElementOf(e, copy);
  return flat && fill(flat->points.points());
}

}  // namespace

bool FillElementListSpans(SpanRectCallback callback, FillMode mode, const CElementList& list) {
  CPolyPolygon pp;
  // The callback is not called when the conversion fails.
  return ElementListToPolyPolygon(pp, list) && FillPolyPolygonSpans(callback, mode, pp);
}

bool FillElementListPainter(PolygonCallback callback, FillMode mode, const CElementList& list) {
  CPolyPolygon pp;
  return ElementListToPolyPolygon(pp, list) && FillPolyPolygonAsPolygons(callback, mode, pp);
}

bool FillElementSpans(SpanRectCallback callback, FillMode mode, const CGraphicElement& e) {
  return WithFlatElement(e, [&](std::span<const LongPoint> points) {
    return FillPolygonSpans(callback, mode, points);
  });
}

bool FillElementAsPolygons(PolygonCallback callback, FillMode mode, const CGraphicElement& e) {
  return WithFlatElement(e, [&](std::span<const LongPoint> points) {
    return FillPolygonAsPolygons(callback, mode, points);
  });
}

}  // namespace crv
