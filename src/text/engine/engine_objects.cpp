#include "text/engine/engine_objects.h"

#include "text/engine/region/span_region.h"

namespace crv {

TextFrame::TextFrame() = default;
TextFrame::~TextFrame() = default;

int16_t InitEngineObject(EngineObjectHeader& object, uint16_t kind, uint16_t size) {
  if (kind > 4) return TE_ERR_BAD_ARG;
  object.magic[0] = kMagicLow;
  object.magic[1] = kMagicHigh;
  object.kind = kind;
  object.version = 1;
  object.size = size;
  object.index = object.transient = object.stateFlags = object.loadFlags = 0;
  object.next = object.previous = nullptr;
  return TE_OK;
}

bool IsEngineObject(const EngineObjectHeader* object) {
  return object && object->magic[0] == kMagicLow && object->magic[1] == kMagicHigh;
}

bool CheckEngineHeader(EngineObjectHeader& header) {
  if (!IsEngineObject(&header) || header.version != 1) return false;
  header.transient = 0;
  return true;
}

EngineObjectHeader* GetChainHead(EngineObjectHeader* object) {
  if (!object) return nullptr;
  while (object->previous) object = object->previous;
  return object;
}

EngineObjectHeader* GetChainTail(EngineObjectHeader* object) {
  if (!object) return nullptr;
  while (object->next) object = object->next;
  return object;
}

int16_t SetNextLink(EngineObjectHeader* object, EngineObjectHeader* value) {
  if (!object) return TE_ERR_MISSING;
  object->next = value;
  return TE_OK;
}

int16_t SetPreviousLink(EngineObjectHeader* object, EngineObjectHeader* value) {
  if (!object) return TE_ERR_MISSING;
  object->previous = value;
  return TE_OK;
}

namespace {

void RenumberIfParagraph(EngineObjectHeader* object) {
  if (object && object->kind == TE_KIND_PARAGRAPH)
    NumberParagraphs(static_cast<TextParagraph*>(object));
}

}  // namespace

void InsertAfter(EngineObjectHeader* object, EngineObjectHeader* added) {
  if (!object || !added) return;
  added->next = object->next;
  added->previous = object;
  if (object->next) object->next->previous = added;
  object->next = added;
  RenumberIfParagraph(object);
}

int16_t AppendChain(EngineObjectHeader* chain, EngineObjectHeader* other) {
  if (!other) return TE_ERR_MEMORY;
  if (!chain) return TE_ERR_MISSING;
  EngineObjectHeader* tail = GetChainTail(chain);
  EngineObjectHeader* head = GetChainHead(other);
  tail->next = head;
  head->previous = tail;
  RenumberIfParagraph(chain);
  return TE_OK;
}

void SpliceChain(EngineObjectHeader* object, EngineObjectHeader* chain) {
  if (!object || !chain) return;
  EngineObjectHeader* head = GetChainHead(chain);
  EngineObjectHeader* tail = GetChainTail(chain);
  tail->next = object->next;
  if (object->next) object->next->previous = tail;
  object->next = head;
  head->previous = object;
}

void UnlinkObject(EngineObjectHeader* object) {
  if (!object) return;
  if (object->previous) object->previous->next = object->next;
  if (object->next) object->next->previous = object->previous;
  object->next = object->previous = nullptr;
}

void NumberParagraphs(TextParagraph* paragraph) {
  int32_t number = 0;
  for (auto* p = ChainHead(paragraph); p; p = p->Next()) p->sequence = number++;
}

void NumberFrames(TextFrame* frame) {
  int32_t number = 0;
  for (auto* f = ChainHead(frame); f; f = f->Next()) f->sequence = number++;
}

EngineObjectHeader* ChainAt(EngineObjectHeader* first, int32_t n) {
  if (n < 0) return nullptr;
  for (; first && n > 0; --n) first = first->next;
  return first;
}

EngineObjectHeader* EarlierInChain(EngineObjectHeader* a, EngineObjectHeader* b) {
  if (!a) return b;
  if (!b) return a;
  // Searched outwards from `a` in both directions at once, so that the cost is the distance
  // between the two rather than that from the head; `b` found nowhere leaves `a`.
  EngineObjectHeader* back = a;
  EngineObjectHeader* ahead = a->next;
  while (back || ahead) {
    if (back == b) return b;
    if (ahead == b) return a;
    if (back) back = back->previous;
    if (ahead) ahead = ahead->next;
  }
  return a;
}

bool ChainContains(EngineObjectHeader* first, const EngineObjectHeader* object) {
  for (; first; first = first->next)
    if (first == object) return true;
  return false;
}

void SetChainFlags(EngineObjectHeader* first, uint16_t stateFlags, uint16_t loadFlags) {
  for (; first; first = first->next) {
    first->stateFlags |= stateFlags;
    first->loadFlags |= loadFlags;
  }
}

FormatHandle TEGetFormatAt(const TextParagraph* paragraph, int32_t index) {
  if (!paragraph || paragraph->runs.size() < 2) return 0;
  FormatHandle format = paragraph->runs.front().format;
  for (size_t i = 0; i + 1 < paragraph->runs.size() && paragraph->runs[i].start <= index; ++i)
    format = paragraph->runs[i].format;
  return format;
}

FormatHandle TEGetParagraphFormat(const EngineObjectHeader* paragraph) {
  if (!IsEngineObject(paragraph) || paragraph->kind != TE_KIND_PARAGRAPH) return 0;
  return TEGetFormatAt(static_cast<const TextParagraph*>(paragraph), 0);
}

FormatHandle LastRunFormat(const TextParagraph& paragraph) {
  return paragraph.runs.size() < 2 ? 0 : paragraph.runs[paragraph.runs.size() - 2].format;
}

int16_t TEFirstItemIsCode16(uint32_t /*reserved*/, const TextParagraph* paragraph) {
  return paragraph && paragraph->ItemCount() > 0 && paragraph->items[0].code == CODE_GRAPHIC;
}

}  // namespace crv
