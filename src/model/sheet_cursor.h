// The cursor with which an importer builds sheets and layers: it makes the first of each on
// demand and moves on to new ones.
#pragma once

#include "model/document.h"
#include "model/sheets.h"

namespace crv {

class CSheetCursor {
 public:
  // Without an owner nothing is created.
  CSheetCursor(CDrawingDocument* owner, CSheetSet* sheets) : owner_(owner), sheets_(sheets) {}

  CSheet* CurrentSheet();
  CLayer* CurrentLayer();
  // With `append`, a new sheet (layer) becomes current; without, the current one is forgotten.
  CSheet* NextSheet(bool append);
  CLayer* NextLayer(bool append);

 private:
  CSheet* AppendSheet();
  CLayer* AppendLayer(CSheet& sheet);

  CDrawingDocument* owner_;
  CSheetSet* sheets_;
  CSheet* sheet_ = nullptr;
  CLayer* layer_ = nullptr;
};

}  // namespace crv
