// The path that a rendering context collects while a path is open: figures of elements, each
// element with the matrix still to be applied to it, and the conversion of each figure into one
// element (a Bezier outline or a flattened polygon) when the path is used.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/elements/element.h"
#include "geometry/elements/element_list.h"
#include "geometry/matrix.h"

namespace crv {

// Bits of `modeWord`; the others belong to the rendering context.
inline constexpr uint16_t kPathCloseFirstFigure = 0x01;  // the context paints the interior too
inline constexpr uint16_t kPathClosedElementsApart = 0x02;

struct PathEntry {
  CGraphicElement element;
  // The matrix still to be applied to the element.
  std::optional<CMatrix> matrix;
};

struct PathFigure {
  // `currentFigure` and `figureNesting` of the path when this figure was begun.
  uint16_t parentFigure = 0;
  uint16_t parentNesting = 0;
  std::vector<PathEntry> entries;
};

struct CPathList {
  // Nonzero: the finished path becomes the clip. Only the rendering context reads it.
  uint16_t clipWord = 0;
  uint16_t modeWord = 0;
  // Begun figures and nestings still open; 0 when the path is complete.
  uint16_t depth = 0;
  // How many times the current figure has been begun without being ended.
  uint16_t figureNesting = 0;
  uint16_t currentFigure = 0;
  std::vector<PathFigure> figures;

  size_t figureCount() const { return figures.size(); }
};

// A path with its first figure begun: depth 1.
CPathList InitPathList(uint16_t mode_word, uint16_t clip_word);
void FreePathList(CPathList& path);
void FreePathFigure(PathFigure& figure);

// With `new_figure` clear on a path that has a figure, nests the current figure once more.
[[nodiscard]] bool BeginPathFigure(bool new_figure, CPathList& path);
// The depth that remains.
uint16_t EndPathFigure(CPathList& path);

// Adds a copy of the element, and of the matrix when one is given.
[[nodiscard]] bool AddElementToPath(const CGraphicElement& e, const CMatrix* m, PathFigure& figure);
// With `kPathClosedElementsApart`, a closed element lands alone in a figure of its own.
[[nodiscard]] bool AddElementToCurrentFigure(const CGraphicElement& e, const CMatrix* m,
                                             CPathList& path);
[[nodiscard]] bool AddElementsToPath(const CElementList& list, const CMatrix* m, CPathList& path);
[[nodiscard]] bool AddElementListToFigure(const CElementList& list, const CMatrix* m,
                                          PathFigure& figure);

void ApplyEntryMatrix(PathEntry& entry);
void ApplyFigureMatrices(PathFigure& figure);
void ApplyPathMatrices(CPathList& path);

// Appends one element per figure that has entries: its Bezier outline with `outline`, else its
// polygon flattened with `tolerance`. Every figure but the first is closed; the first only with
// `kPathCloseFirstFigure`. `apply_matrices` transforms copies by the pending matrices.
[[nodiscard]] bool PathToElementList(CElementList& list, bool outline, bool apply_matrices,
                                     int32_t tolerance, const CPathList& path);
[[nodiscard]] bool FigureToBezierElement(CGraphicElement& out, bool close, bool apply_matrices,
                                         const PathFigure& figure);
[[nodiscard]] bool FigureToPolygonElement(CGraphicElement& out, bool close, bool apply_matrices,
                                          int32_t tolerance, const PathFigure& figure);

}  // namespace crv
