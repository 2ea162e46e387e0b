// The pages of a drawing: the sheets section (LIST "dids", kind 10) holds the sheets and the index
// of the current one; a sheet holds its page setup and its layers; a layer holds its objects.
// Sheets and layers are drawables whose attributes their objects inherit.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/matrix.h"
#include "geometry/point_rect.h"
#include "model/drawable.h"
#include "model/object_list.h"
#include "model/section.h"

namespace crv {

// The paper and its printable part, in world units; 28 bytes stored.
struct PageSetup {
  // 0 when the setup equals the default Letter setup.
  uint16_t custom = 0;
  uint16_t orientation = 1;
  int32_t width = 215900;
  int32_t height = 279400;
  LongRect printable{12700, 12700, 203200, 266700};
  friend bool operator==(const PageSetup&, const PageSetup&) = default;
};
inline constexpr PageSetup kLetterPageSetup{};

// Stores the three values and sets the custom flag by comparison with `defaults`.
void SetPageSetup(uint16_t orientation, int32_t width, int32_t height, const LongRect& printable,
                  const PageSetup& defaults, PageSetup& setup);

// The group 0x80000032 ... 0x80000033; read after its opening tag.
[[nodiscard]] bool ReadPageSetup(CRiffStream& stream, PageSetup& setup);
[[nodiscard]] bool WritePageSetup(CRiffStream& stream, const PageSetup& setup);

class CLayer final : public CDrawable {
 public:
  bool Draw(CRenderContext& context, uint16_t simplify, uint16_t drawFlags) override;
  // After the layer's opening tag.
  [[nodiscard]] bool Read(CRiffStream& stream);
  [[nodiscard]] bool Write(CRiffStream& stream) const;
  // Whether the draw flags leave the layer out.
  bool IsSkipped(uint16_t drawFlags) const;

  CObjectList& objects() { return objects_; }
  const CObjectList& objects() const { return objects_; }

 private:
  CObjectList objects_;
};

class CSheet final : public CDrawable {
 public:
  CSheet(uint16_t sheetWord = 0, uint32_t value1 = 0, uint32_t value2 = 0);
  // Copies every field and each layer.
  CSheet(const CSheet& other);
  CSheet& operator=(const CSheet&) = delete;

  bool Draw(CRenderContext& context, uint16_t simplify, uint16_t drawFlags) override;
  [[nodiscard]] bool Read(CRiffStream& stream);
  [[nodiscard]] bool Write(CRiffStream& stream) const;

  std::vector<std::unique_ptr<CLayer>>& layers() { return layers_; }
  const std::vector<std::unique_ptr<CLayer>>& layers() const { return layers_; }
  PageSetup& pageSetup() { return pageSetup_; }
  const PageSetup& pageSetup() const { return pageSetup_; }
  int16_t currentLayer() const { return currentLayer_; }
  void setCurrentLayer(int16_t index) { currentLayer_ = index; }
  const CMatrix& pageMatrix() const { return pageMatrix_; }
  bool matrixSet() const { return matrixSet_; }

 private:
  PageSetup pageSetup_;
  std::vector<std::unique_ptr<CLayer>> layers_;
  int16_t currentLayer_ = -1;
  uint16_t sheetWord_;
  uint32_t values_[6] = {};
  uint16_t matrixSet_ = 0;
  CMatrix pageMatrix_;
  int16_t sheetWord2_ = -1;
};

class CSheetSet final : public CSection {
 public:
  CSheetSet();
  // Copies the section and every sheet.
  CSheetSet(const CSheetSet& other);

  // With the stream inside the LIST: its chunk "drst".
  [[nodiscard]] bool Read(CRiffStream& stream, uint32_t listType) override;
  // The LIST "dids" and its chunk; the caller ascends out of the LIST.
  [[nodiscard]] bool Write(CRiffStream& stream) override;

  std::vector<std::unique_ptr<CSheet>>& sheets() { return sheets_; }
  const std::vector<std::unique_ptr<CSheet>>& sheets() const { return sheets_; }
  int16_t currentSheet() const { return currentSheet_; }
  void setCurrentSheet(int16_t index) { currentSheet_ = index; }
  // The current sheet, or null when the index names none.
  CSheet* CurrentSheet() const;

 private:
  std::vector<std::unique_ptr<CSheet>> sheets_;
  int16_t currentSheet_ = -1;
};

// The factory of SVC_SHEETS_SECTION.
std::unique_ptr<CSection> CreateSheetsSection(CRiffStream& stream, uint32_t listType);

size_t SheetArrayGetSize(const CSheetSet& set);
CSheet* SheetArrayGetAt(const CSheetSet& set, size_t index);
size_t LayerArrayGetSize(const CSheet& sheet);
CLayer* LayerArrayGetAt(const CSheet& sheet, size_t index);

}  // namespace crv
