// Logical palettes, and the system palette of a palette screen that realising maps them into.
#include <algorithm>

#include "platform/gdi/device_context.h"

using namespace crv::platform;

namespace {

// Entries 10 to 245 of the system palette are free for realised palettes.
constexpr size_t kFirstFree = 10;
constexpr size_t kEndFree = 246;
constexpr size_t kMaxEntries = 4096;

// How many entries from `start` a request for `count` of them reaches in a table of `size`. The
// caller has refused a negative start or count.
size_t EntriesReached(int start, int count, size_t size) {
  const auto first = static_cast<size_t>(start);
  return first < size ? std::min(static_cast<size_t>(count), size - first) : 0;
}

// Which free entries of the system palette realised palettes hold, and which of those belong to
// entries kept for animation, which no other palette may share.
struct SystemSlots {
  std::vector<bool> used = std::vector<bool>(256, false);
  std::vector<bool> reserved = std::vector<bool>(256, false);
  // The palette that took each entry: a tag, never followed.
  std::vector<const Palette*> owner = std::vector<const Palette*>(256, nullptr);
  uint64_t generation = 0;
};

SystemSlots& Slots() {
  SystemSlots& slots = Immortal<SystemSlots>();
  // A new screen format starts a new system palette.
  if (slots.generation != SystemPaletteGeneration()) {
    slots.used.assign(256, false);
    slots.reserved.assign(256, false);
    slots.owner.assign(256, nullptr);
    slots.generation = SystemPaletteGeneration();
  }
  return slots;
}

// A palette realised in the foreground may take every free entry, whoever held it before.
void FreeAllSlots() {
  SystemSlots& slots = Slots();
  for (size_t i = kFirstFree; i < kEndFree; ++i) {
    slots.used[i] = false;
    slots.reserved[i] = false;
    slots.owner[i] = nullptr;
  }
}

void TakeSlot(size_t index, const Palette& palette, const PALETTEENTRY& entry) {
  Slots().used[index] = true;
  Slots().owner[index] = &palette;
  Slots().reserved[index] = (entry.peFlags & PC_RESERVED) != 0;
}

template <class Result, class Body>
Result WithPalette(HPALETTE handle, Result failure, Body&& body) {
  return OrFailure([&]() -> Result {
    const auto palette = FindObject<Palette>(handle);
    return palette ? static_cast<Result>(body(*palette)) : failure;
  });
}

bool SameColor(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

bool IsPaletteScreen(const DeviceContext& dc) {
  return (dc.caps.rasterCaps & RC_PALETTE) && !SystemPalette().empty();
}

// Places one entry in the system palette; answers whether that took a new slot.
bool Realize(Palette& palette, size_t index) {
  std::vector<PALETTEENTRY>& system = SystemPalette();
  const PALETTEENTRY& entry = palette.entries[index];
  int& mapped = palette.systemIndex[index];
  if (entry.peFlags & PC_EXPLICIT) {
    mapped = (entry.peRed | entry.peGreen << 8) & 0xFF;
    return false;
  }
  if (!(entry.peFlags & (PC_NOCOLLAPSE | PC_RESERVED)))
    for (size_t i = 0; i < system.size(); ++i)
      if (SameColor(system[i], entry) &&
          (i < kFirstFree || i >= kEndFree || (Slots().used[i] && !Slots().reserved[i]))) {
        mapped = static_cast<int>(i);
        return false;
      }
  // An entry keeps the slot it had while that still shows its colour and no one else took it.
  if (mapped >= static_cast<int>(kFirstFree) && mapped < static_cast<int>(kEndFree) &&
      SameColor(system[static_cast<size_t>(mapped)], entry) &&
      (!Slots().used[static_cast<size_t>(mapped)] ||
       Slots().owner[static_cast<size_t>(mapped)] == &palette)) {
    TakeSlot(static_cast<size_t>(mapped), palette, entry);
    return false;
  }
  for (size_t i = kFirstFree; i < kEndFree; ++i)
    if (!Slots().used[i]) {
      TakeSlot(i, palette, entry);
      system[i] = {entry.peRed, entry.peGreen, entry.peBlue, 0};
      mapped = static_cast<int>(i);
      return true;
    }
  // No room: the nearest colour there is.
  mapped = -1;
  return false;
}

// Whether any entry of the system palette but `index` shows `color`.
bool SharedColor(size_t index, const PALETTEENTRY& color) {
  const std::vector<PALETTEENTRY>& system = SystemPalette();
  for (size_t i = 0; i < system.size(); ++i)
    if (i != index && SameColor(system[i], color)) return true;
  return false;
}

// An animated entry of a realised palette changes the screen's colour at once: every pixel of the
// screen that shows its slot takes the new colour. The screen keeps colours, not slots, so a
// colour that another slot shows too cannot be told apart and stays.
void AnimateSlot(size_t index, const PALETTEENTRY& entry) {
  PALETTEENTRY& slot = SystemPalette()[index];
  const PALETTEENTRY before = slot;
  slot = {entry.peRed, entry.peGreen, entry.peBlue, 0};
  if (SameColor(before, slot) || !Slots().reserved[index] || SharedColor(index, before)) return;
  const uint32_t from = PixelOf(RGB(before.peRed, before.peGreen, before.peBlue));
  const uint32_t to = PixelOf(RGB(slot.peRed, slot.peGreen, slot.peBlue));
  Bitmap& screen = *ScreenSurface();
  for (int32_t y = 0; y < screen.height; ++y) {
    uint32_t* row = screen.Row(y);
    for (int32_t x = 0; x < screen.width; ++x)
      if (row[x] == from) row[x] = to;
  }
}

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* logical) {
  if (!logical || logical->palVersion != 0x300 || logical->palNumEntries == 0 ||
      logical->palNumEntries > kMaxEntries)
    return nullptr;
  return OrFailure([&] {
    const PALETTEENTRY* first = logical->palPalEntry;
    auto palette =
        std::make_shared<Palette>(std::vector<PALETTEENTRY>(first, first + logical->palNumEntries));
    palette->systemIndex.assign(palette->entries.size(), -1);
    return AddObject<HPALETTE>(std::move(palette));
  });
}

HPALETTE SelectPalette(HDC handle, HPALETTE paletteHandle, bool forceBackground) {
  return WithDc(handle, static_cast<HPALETTE>(nullptr), [&](DeviceContext& dc) -> HPALETTE {
    auto palette = FindObject<Palette>(paletteHandle);
    if (!palette) return nullptr;
    if (dc.recorder) return dc.recorder->RecordSelect(palette) ? paletteHandle : nullptr;
    dc.state.paletteBackground = forceBackground;
    auto previous = std::exchange(dc.state.palette, std::move(palette));
    if (previous && !previous->Handle()) Objects().Add(previous);
    return previous ? reinterpret_cast<HPALETTE>(previous->Handle()) : nullptr;
  });
}

int RealizePalette(HDC handle) {
  return WithDc(handle, 0, [&](DeviceContext& dc) -> int {
    if (dc.recorder) return dc.recorder->Record(META_REALIZEPALETTE, {}) ? 1 : 0;
    if (!IsPaletteScreen(dc) || !dc.state.palette || dc.state.palette->IsStock()) return 0;
    Palette& palette = *dc.state.palette;
    palette.systemIndex.resize(palette.entries.size(), -1);
    if (!dc.state.paletteBackground) FreeAllSlots();
    int placed = 0;
    for (size_t i = 0; i < palette.entries.size(); ++i) placed += Realize(palette, i) ? 1 : 0;
    return placed;
  });
}

bool AnimatePalette(HPALETTE handle, int start, int count, const PALETTEENTRY* entries) {
  return WithPalette(handle, false, [&](Palette& palette) {
    if (!entries || start < 0 || count < 0) return false;
    const size_t reached = EntriesReached(start, count, palette.entries.size());
    for (size_t i = 0; i < reached; ++i) {
      const size_t index = static_cast<size_t>(start) + i;
      if (!(palette.entries[index].peFlags & PC_RESERVED)) continue;
      palette.entries[index] = {entries[i].peRed, entries[i].peGreen, entries[i].peBlue,
                                palette.entries[index].peFlags};
      const int mapped = index < palette.systemIndex.size() ? palette.systemIndex[index] : -1;
      if (mapped >= 0 && static_cast<size_t>(mapped) < SystemPalette().size())
        AnimateSlot(static_cast<size_t>(mapped), entries[i]);
    }
    return true;
  });
}

int SetPaletteEntries(HPALETTE handle, int start, int count, const PALETTEENTRY* entries) {
  return WithPalette(handle, 0, [&](Palette& palette) -> int {
    if (!entries || start < 0 || count < 0 || palette.IsStock()) return 0;
    const size_t set = EntriesReached(start, count, palette.entries.size());
    std::copy_n(entries, set, palette.entries.begin() + start);
    return static_cast<int>(set);
  });
}

int GetPaletteEntries(HPALETTE handle, int start, int count, PALETTEENTRY* entries) {
  return WithPalette(handle, 0, [&](Palette& palette) -> int {
    if (!entries) return static_cast<int>(palette.entries.size());
    if (start < 0 || count < 0) return 0;
    const size_t copied = EntriesReached(start, count, palette.entries.size());
    std::copy_n(palette.entries.begin() + start, copied, entries);
    return static_cast<int>(copied);
  });
}

bool ResizePalette(HPALETTE handle, int count) {
  return WithPalette(handle, false, [&](Palette& palette) {
    if (count < 1 || static_cast<size_t>(count) > kMaxEntries || palette.IsStock()) return false;
    palette.entries.resize(static_cast<size_t>(count), PALETTEENTRY{0, 0, 0, 0});
    palette.systemIndex.resize(static_cast<size_t>(count), -1);
    return true;
  });
}

int GetNearestPaletteIndex(HPALETTE handle, COLORREF color) {
  return WithPalette(handle, -1, [&](Palette& palette) {
    return static_cast<int>(palette.Nearest(color & 0xFFFFFF));
  });
}

int GetSystemPaletteEntries(HDC handle, int start, int count, PALETTEENTRY* entries) {
  return WithDc(handle, 0, [&](DeviceContext& dc) -> int {
    if (!IsPaletteScreen(dc)) return 0;
    const std::vector<PALETTEENTRY>& system = SystemPalette();
    if (!entries) return static_cast<int>(system.size());
    if (start < 0 || count < 0) return 0;
    const size_t copied = EntriesReached(start, count, system.size());
    std::copy_n(system.begin() + start, copied, entries);
    return static_cast<int>(copied);
  });
}

COLORREF GetNearestColor(HDC handle, COLORREF color) {
  return WithDc(handle, CLR_INVALID, [&](DeviceContext& dc) -> COLORREF {
    if (dc.kind == DcKind::Metafile) return CLR_INVALID;
    return ColorOf(dc.DeviceColor(color));
  });
}
