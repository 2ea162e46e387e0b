/*
 * Hands out the current sheet and layer, creating one when the set or sheet is empty or when the
 * next is asked for. The cursor holds plain pointers to objects that the set owns, which stay put
 * as the vectors grow.
 */
#include "model/sheet_cursor.h"

namespace crv {

CSheet* CSheetCursor::AppendSheet() {
  sheets_->sheets().push_back(std::make_unique<CSheet>());
  return sheets_->sheets().back().get();
}

CLayer* CSheetCursor::AppendLayer(CSheet& sheet) {
  sheet.layers().push_back(std::make_unique<CLayer>());
  return sheet.layers().back().get();
}

CSheet* CSheetCursor::CurrentSheet() {
  if (sheet_) return sheet_;
  if (!owner_ || !sheets_) return nullptr;
  sheet_ = sheets_->sheets().empty() ? AppendSheet() : sheets_->sheets().front().get();
  return sheet_;
}

CLayer* CSheetCursor::CurrentLayer() {
  if (layer_) return layer_;
  CSheet* sheet = CurrentSheet();
  if (!sheet) return nullptr;
  layer_ = sheet->layers().empty() ? AppendLayer(*sheet) : sheet->layers().front().get();
  return layer_;
}

CSheet* CSheetCursor::NextSheet(bool append) {
  // Without a current sheet this yields the first one, whatever append says.
  if (!sheet_) return CurrentSheet();
  layer_ = nullptr;
  sheet_ = append ? AppendSheet() : nullptr;
  return sheet_;
}

CLayer* CSheetCursor::NextLayer(bool append) {
  if (!layer_) return CurrentLayer();
  // A current layer implies a current sheet: CurrentLayer sets both, and NextSheet clears the
  // layer first.
  layer_ = append ? AppendLayer(*sheet_) : nullptr;
  return layer_;
}

}  // namespace crv
