/*
 * Checks lists of graphic elements and the paths built from them. The first half runs list
 * operations: queries, flattening, refitting, transforms, polygon conversion and writing to a
 * stream. The second half adds elements to a path, which sorts them into figures, and turns the
 * figures back into elements as polygons or Bezier outlines. Much of it concerns failure: what has
 * already been changed stays changed, and the caller learns of it only through the returned false.
 */
#include "geometry/elements/element_list.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "geometry/elements/path_list.h"
#include "geometry/transforms/object_transform.h"

namespace crv {
namespace {

using Points = std::vector<LongPoint>;
using Kind = GraphicElementKind;

Points PointsOf(const PointArray& a) { return {a.begin(), a.end()}; }

CGraphicElement Polyline(Points points, bool closed = false) {
  return InitPointElement(Kind::Polyline, points, closed, 0, 0);
}

// Takes the elements by value and moves them into the list in order. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value.
CElementList ListOf(std::vector<CGraphicElement> elements) {
  CElementList list;
  for (auto& e : elements) EXPECT_TRUE(AppendElement(std::move(e), list));
  return list;
}

TEST(ElementLists, Queries) {
  const CGraphicElement open = Polyline({{0, 0}, {10, 0}});
  EXPECT_FALSE(ElementListIsFillable(CElementList()));
  // One open line encloses nothing, but two open lines count as fillable, and so does a single
  // closed one.
  EXPECT_FALSE(ElementListIsFillable(ListOf({open})));
  EXPECT_TRUE(ElementListIsFillable(ListOf({open, open})));
  EXPECT_TRUE(ElementListIsFillable(ListOf({Polyline({{0, 0}, {1, 1}, {0, 1}}, true)})));
  const CGraphicElement ellipse = InitRectElement(Kind::Ellipse, {0, 0, 10, 10});
  const CGraphicElement bezier =
      InitPointElement(Kind::Bezier, Points{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, false, 3, 0);
  EXPECT_TRUE(ElementListAllCurved(ListOf({ellipse, bezier})));
  EXPECT_FALSE(ElementListAllCurved(ListOf({ellipse, InitRectElement(Kind::Rect, {0, 0, 1, 1})})));
  ElementEnds ends;
  GetElementListEnds(ends, ListOf({ellipse, ellipse}));
  // Ellipses have no ends, so a list of them reports none. In the next list the open line supplies
  // them, though it is not the first element.
  EXPECT_EQ(ends, kNoEnds);
  GetElementListEnds(ends, ListOf({ellipse, open}));
  EXPECT_EQ(ends.endPoint, (LongPoint{10, 0}));
}

TEST(ElementLists, OperationsStopAtTheFirstFailure) {
  const CGraphicElement bezier =
      InitPointElement(Kind::Bezier, Points{{0, 0}, {0, 90}, {90, 90}, {90, 0}}, false, 3, 0);
  CElementList list = ListOf({bezier, Polyline({{0, 0}, {5, 5}}), bezier});
  // The polyline in the middle cannot be flattened as a Bezier and stops the run. The first
  // element is already converted by then and is not turned back, and the third is never reached.
  EXPECT_FALSE(FlattenBezierElements(1, false, false, list));
  EXPECT_EQ(list[0].kind, Kind::Polyline);
  EXPECT_EQ(list[2].kind, Kind::Bezier);
  InlineElementList one;
  InitInlineElementList(one);
  ASSERT_TRUE(SetPolylineElement(one.element(), Points{{1, 2}, {3, 4}}, false));
  // The element was filled in through one.element(), and the list shows it without an append.
  EXPECT_EQ(one.list.size(), 1u);
  LongRect bounds = kEmptyLongRect;
  ElementListBounds(bounds, one.list);
  EXPECT_EQ(bounds, (LongRect{1, 2, 3, 4}));
  // Freeing also empties the list, so the element is no longer reachable through it.
  FreeInlineElementList(one);
  EXPECT_TRUE(one.list.empty());
  CElementList copy;
  AssignElementList(list, copy);
  EXPECT_EQ(copy, list);
}

TEST(ElementLists, PolyPolygonsHoldEachElementsPoints) {
  const CElementList list =
      ListOf({InitRectElement(Kind::Rect, {0, 0, 10, 5}), Polyline({{1, 1}, {5, 5}})});
  CPolyPolygon pp;
  ASSERT_TRUE(ElementListToPolyPolygon(pp, list));
  ASSERT_EQ(pp.size(), 2u);
  // Four corners and the first one again to close the outline.
  EXPECT_EQ(pp.subpolygons[0].size(), 5u);
  EXPECT_EQ(list[0].kind, Kind::Rect);
  CGraphicElement odd;
  // A kind that neither the polygon conversion nor the edge walk accepts; both must return false
  // and not pass it over.
  odd.kind = static_cast<Kind>(8);
  CPolyPolygon failed;
  EXPECT_FALSE(ElementListToPolyPolygon(failed, ListOf({odd})));
  std::vector<LongPoint> walked;
  EXPECT_TRUE(WalkElementListEdgesSimple(
      [&](int32_t x, int32_t y) {
        walked.push_back({x, y});
        return true;
      },
      ListOf({Polyline({{0, 0}, {3, 0}})})));
  EXPECT_EQ(walked.front(), (LongPoint{0, 0}));
  EXPECT_EQ(walked.back(), (LongPoint{3, 0}));
  EXPECT_FALSE(WalkElementEdgesSimple([](int32_t, int32_t) { return true; }, odd));
}

TEST(ElementLists, RefittingTurnsPointsIntoCurves) {
  Points wave;
  // A zigzag of 41 points, 100 units apart, with heights alternating between 0 and 30.
  for (int i = 0; i <= 40; ++i) wave.push_back({i * 100, i % 2 == 0 ? 0 : 30});
  CElementList list = ListOf({Polyline(wave)});
  // Set to a recognisable value to show that refitting replaces the points and the kind but keeps
  // this field.
  list[0].spare = 3;
  ASSERT_TRUE(RefitElementCurves(10, 800, list));
  EXPECT_EQ(list[0].kind, Kind::Bezier);
  EXPECT_EQ(list[0].segmentPoints, 3);
  EXPECT_EQ(list[0].spare, 3);
  // The number of cubics is left open; only the 3k + 1 form and the two exact ends are required.
  EXPECT_EQ(list[0].points.size() % 3, 1u);
  EXPECT_EQ(list[0].points.front(), wave.front());
  EXPECT_EQ(list[0].points.back(), wave.back());
}

TEST(ElementLists, ObjectTransformsMoveEveryElement) {
  CElementList list = ListOf(
      {Polyline({{0, 0}, {10, 0}, {10, 10}}), InitRectElement(Kind::Ellipse, {0, 0, 10, 10})});
  CObjectTransform transform;
  // Doubles and then shifts by 5, so (10, 0) becomes (2 · 10 + 5, 5) = (25, 5).
  transform.matrix = {2, 0, 0, 2, 5, 5};
  TransformElementListBy(transform, true, true, list);
  // Without envelopes nothing is refitted.
  EXPECT_EQ(list[0].kind, Kind::Polyline);
  EXPECT_EQ(PointsOf(list[0].points), (Points{{5, 5}, {25, 5}, {25, 25}}));
  // The ellipse stays an ellipse: its rectangle is transformed, and no points are made.
  EXPECT_EQ(list[1].rect, (LongRect{5, 5, 25, 25}));
}

TEST(ElementLists, WritingStopsAtTheFirstFailure) {
  class FailingWriter final : public ByteStream {
   public:
    explicit FailingWriter(size_t room) : room_(room) {}
    bool Read(void*, size_t) override { return false; }
    bool Write(const void*, size_t count) override {
      // A write is refused as a whole and leaves both counts as they were, so written_ adds up
      // only complete writes.
      if (count > room_) return false;
      room_ -= count;
      written_ += count;
      return true;
    }
    size_t written_ = 0;

   private:
    size_t room_;
  };
  const CElementList list =
      ListOf({Polyline({{0, 0}, {1, 1}}), Polyline({{0, 0}, {1, 1}}), Polyline({{0, 0}, {1, 1}})});
  const uint32_t one = ElementStreamSize(list[0]);
  // Room for the 2 bytes ahead of the elements, the whole first element and 10 bytes more, which
  // is not enough for the second.
  FailingWriter writer(2 + one + 10);
  EXPECT_FALSE(WriteElementList(writer, list));
  EXPECT_LE(writer.written_, 2 + one + 10);
  // Together the two limits show that the first element went out whole and that writing ended
  // within the second.
  EXPECT_GE(writer.written_, 2 + one);
}

CPathList ThreeElementPath() {
  CPathList path = InitPathList(kPathClosedElementsApart, 0);
  // The closed ellipse stands between two open lines that meet at (10, 0), so the path has to set
  // it apart and still keep the lines together.
  const CElementList list =
      ListOf({Polyline({{0, 0}, {10, 0}}), InitRectElement(Kind::Ellipse, {0, 0, 100, 50}),
              Polyline({{10, 0}, {10, 10}})});
  EXPECT_TRUE(AddElementsToPath(list, nullptr, path));
  return path;
}

TEST(PathLists, FiguresNestAndClosedElementsStandApart) {
  CPathList path = InitPathList(kPathClosedElementsApart, 0);
  EXPECT_EQ(path.depth, 1);
  // A new path already has one figure open, before anything is added.
  EXPECT_EQ(path.figureCount(), 1u);
  EXPECT_EQ(path.figureNesting, 1);
  ASSERT_TRUE(BeginPathFigure(false, path));
  EXPECT_EQ(path.figureNesting, 2);
  // Beginning a figure here raises the nesting but adds no second figure, as the first is still
  // empty.
  EXPECT_EQ(path.figureCount(), 1u);
  EXPECT_EQ(EndPathFigure(path), 1);
  EXPECT_EQ(path.currentFigure, 0);
  EXPECT_EQ(EndPathFigure(path), 0);
  // The return value is the nesting that remains. A call too many stays at 0 and does not go
  // negative.
  EXPECT_EQ(EndPathFigure(path), 0);

  const CPathList three = ThreeElementPath();
  ASSERT_EQ(three.figureCount(), 2u);
  EXPECT_EQ(three.figures[0].entries.size(), 2u);
  EXPECT_EQ(three.figures[1].entries.size(), 1u);
  // The ellipse got a figure of its own, yet the current figure is still the first, which is how
  // the second line could join the first one.
  EXPECT_EQ(three.currentFigure, 0);
  // The cast is needed because the | of two 16-bit values is an int, and the braced list must have
  // one type.
  for (const uint16_t mode :
       {kPathClosedElementsApart, uint16_t(kPathClosedElementsApart | kPathCloseFirstFigure)}) {
    CPathList copy = three;
    copy.modeWord = mode;
    CElementList filled;
    ASSERT_TRUE(PathToElementList(filled, false, true, 1, copy));
    ASSERT_EQ(filled.size(), 2u);
    // The lines are closed only when the mode asks for it; the ellipse is closed under both modes.
    EXPECT_EQ(filled[0].closed, (mode & kPathCloseFirstFigure) != 0);
    EXPECT_TRUE(filled[1].closed);
  }
}

TEST(PathLists, FiguresBecomePolygonsAndOutlines) {
  const auto figure_of = [](std::vector<CGraphicElement> elements) {
    PathFigure figure;
    for (const auto& e : elements) EXPECT_TRUE(AddElementToPath(e, nullptr, figure));
    return figure;
  };
  CGraphicElement out;
  ASSERT_TRUE(FigureToPolygonElement(out, true, false, 1,
                                     figure_of({Polyline({{0, 0}, {10, 0}, {10, 10}})})));
  // Closing repeats the first point at the end.
  EXPECT_EQ(PointsOf(out.points), (Points{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
  EXPECT_TRUE(out.closed);
  CGraphicElement line;
  ASSERT_TRUE(
      FigureToPolygonElement(line, true, false, 1, figure_of({Polyline({{0, 0}, {10, 0}})})));
  // Two points enclose no area, so the same flags leave the line open and add nothing.
  EXPECT_FALSE(line.closed);
  EXPECT_EQ(line.points.size(), 2u);
  CGraphicElement untouched;
  ASSERT_TRUE(FigureToPolygonElement(untouched, true, false, 1,
                                     figure_of({Polyline({{3, 3}, {3, 3}, {3, 3}})})));
  // Points that all coincide give success without output, so callers must look at the points and
  // not only at the result.
  EXPECT_TRUE(untouched.points.empty());

  CGraphicElement outline;
  ASSERT_TRUE(FigureToBezierElement(
      outline, true, false,
      figure_of({InitPointElement(Kind::Bezier, Points{{0, 0}, {10, 5}, {20, 5}, {30, 0}}, false, 3,
                                  0)})));
  EXPECT_EQ(outline.kind, Kind::Bezier);
  // The closing line is added as a cubic from (30, 0) to (0, 0), with its control points at the
  // thirds, 20 and 10.
  EXPECT_EQ(PointsOf(outline.points),
            (Points{{0, 0}, {10, 5}, {20, 5}, {30, 0}, {20, 0}, {10, 0}, {0, 0}}));
  const CGraphicElement first =
      InitPointElement(Kind::Bezier, Points{{0, 0}, {1, 2}, {3, 2}, {4, 0}}, false, 3, 0);
  const CGraphicElement second =
      InitPointElement(Kind::Bezier, Points{{9, 9}, {8, 8}, {7, 7}, {6, 6}}, false, 3, 0);
  CGraphicElement joined;
  ASSERT_TRUE(FigureToBezierElement(joined, false, false, figure_of({first, second})));
  // The gap from (4, 0) to (9, 9) is bridged by a cubic whose two control points both rest on its
  // start, so 4 + 2 + 4 = 10 points make three segments.
  EXPECT_EQ(
      PointsOf(joined.points),
      (Points{{0, 0}, {1, 2}, {3, 2}, {4, 0}, {4, 0}, {4, 0}, {9, 9}, {8, 8}, {7, 7}, {6, 6}}));
}

TEST(PathLists, AFullListFailsTheConversion) {
  // A list that cannot take another element must not drop the figure silently.
  CElementList full;
  // Fills the list to 65535 elements, the most it takes, and the next line confirms that one more
  // is refused.
  full.elements.resize(std::numeric_limits<uint16_t>::max());
  ASSERT_FALSE(AppendElement(Polyline({{0, 0}, {1, 1}}), full));
  for (const bool outline : {false, true}) {
    CElementList list = full;
    EXPECT_FALSE(PathToElementList(list, outline, true, 1, ThreeElementPath()));
    // The failed conversion must leave the list at its old length, for polygons and for outlines.
    EXPECT_EQ(list.size(), full.size());
  }
}

TEST(PathLists, PendingMatricesApplyOnce) {
  CPathList path = InitPathList(kPathClosedElementsApart, 0);
  const CMatrix shift{1, 0, 0, 1, 100, 0};
  const CElementList list = ListOf({Polyline({{0, 0}, {10, 0}})});
  ASSERT_TRUE(AddElementsToPath(list, &shift, path));
  CElementList applied;
  ASSERT_TRUE(PathToElementList(applied, false, true, 1, path));
  // The conversion applies the stored matrix to its own output and leaves the path as it was;
  // otherwise the calls below would move the points a second time.
  EXPECT_EQ(applied[0].points.front(), (LongPoint{100, 0}));
  ApplyPathMatrices(path);
  // The first call moved the matrix into the points and cleared it, so this one changes nothing: x
  // stays 100 and does not become 200.
  ApplyPathMatrices(path);
  EXPECT_EQ(path.figures[0].entries[0].element.points.front(), (LongPoint{100, 0}));
  EXPECT_FALSE(path.figures[0].entries[0].matrix);
  FreePathList(path);
  // A freed path has no figure at all, unlike a new one, which starts with one.
  EXPECT_EQ(path.figureCount(), 0u);
}

}  // namespace
}  // namespace crv
