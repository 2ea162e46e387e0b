// The objects an instance owns, its frame list, and the frame helpers several parts share.
#include "text/engine/engine_internal.h"

namespace crv {

void FreeObject(TextEngine& engine, EngineObjectHeader* object) {
  if (!object) return;
  // A damaged header is our own bug; the object goes all the same.
  (void)CheckEngineHeader(*object);
  // Written before the erase, because the object may be gone after it.
  object->magic[0] = object->magic[1] = 0;
  engine.objects.erase(object);
}

// The order of the tests matters: the pointer is first looked up by value among the engine's
// objects, and its header is read after that, so an unknown pointer is turned down without being
// dereferenced.
bool IsLive(const TextEngine& engine, const EngineObjectHeader* object, uint16_t kind) {
  return object && engine.objects.contains(object) && object->kind == kind &&
         IsEngineObject(object);
}

bool IsParagraph(const TextEngine& engine, const EngineObjectHeader* object) {
  return IsLive(engine, object, TE_KIND_PARAGRAPH);
}

// The frame goes to the front, so FirstFrame gives the one added last. It must not be in the list
// already, as its listLink is overwritten.
void AddFrame(TextEngine& engine, TextFrame* frame) {
  frame->listLink = engine.frameList;
  engine.frameList = frame;
}

bool RemoveFrame(TextEngine& engine, TextFrame* frame) {
  // Walking the links rather than the frames lets the head of the list be unlinked like any other
  // frame.
  for (TextFrame** link = &engine.frameList; *link; link = &(*link)->listLink) {
    if (*link != frame) continue;
    *link = frame->listLink;
    frame->listLink = nullptr;
    return true;
  }
  return false;
}

// Stricter than IsLive: the frame must also be linked in the frame list, so one taken out by
// RemoveFrame is no longer found.
TextFrame* FindFrame(const TextEngine& engine, const TextFrame* frame) {
  if (!frame || !IsLive(engine, frame, TE_KIND_FRAME)) return nullptr;
  for (TextFrame* f = engine.frameList; f; f = f->listLink)
    if (f == frame) return f;
  return nullptr;
}

TextFrame* FirstFrame(const TextEngine& engine) { return engine.frameList; }
TextFrame* NextFrame(const TextFrame* frame) { return frame ? frame->listLink : nullptr; }

TextFrame* FindFrameOfText(const TextEngine& engine, TextParagraph* paragraph) {
  TextParagraph* head = ChainHead(paragraph);
  if (!head) return nullptr;
  // SetFrameText gives the frames of a chain the same head paragraph, so whichever frame of the
  // chain matches first leads to the right chain head.
  for (TextFrame* f = engine.frameList; f; f = f->listLink)
    if (f->text == head) return ChainHead(f);
  return nullptr;
}

void SetFrameText(TextFrame* frame, TextParagraph* text) {
  for (TextFrame* f = ChainHead(frame); f; f = f->Next()) f->text = text;
}

void DestroyFrameLines(TextEngine& engine, TextFrame* frame, bool recordAreas) {
  TextLine* line = frame->lines;
  while (line) {
    // Read now, since the line is freed before the loop moves on.
    TextLine* next = line->Next();
    if (recordAreas) {
      Box box = LineBox(*line);
      if (box.width == 0) box.width = 1;
      frame->removedArea = UnionTextRect(frame->removedArea, box);
      frame->stateFlags |= STATE_REPORT;
    }
    // The paragraph's later lines in this frame go too.
    if (line->paragraph && line->paragraph->firstLine == line) line->paragraph->firstLine = nullptr;
    FreeObject(engine, line);
    line = next;
  }
  frame->lines = nullptr;
}

void FreeFrameShape(TextFrame* frame) {
  frame->region.reset();
  frame->outline.clear();
  frame->shapeSize = 0;
  frame->mode = 0;
  frame->modeCompanion = 0;
}

// Lines go first, while the frame can still be walked. The engine's and the composer's pointers to
// the frame are cleared before it is freed, so that neither is left dangling. No areas are
// recorded, because the frame that would hold them goes too.
void FreeFrame(TextEngine& engine, TextFrame* frame) {
  DestroyFrameLines(engine, frame, false);
  FreeFrameShape(frame);
  (void)RemoveFrame(engine, frame);
  if (engine.currentFrame == frame) engine.currentFrame = nullptr;
  if (engine.composer && engine.composer->frame == frame) engine.composer->frame = nullptr;
  FreeObject(engine, frame);
}

void DestroyText(TextEngine& engine, TextFrame* frame) {
  TextParagraph* text = frame->text;
  if (!text) return;
  // The lines go before the paragraphs, because DestroyFrameLines writes to the paragraph of a
  // line. `text` was saved above, since SetFrameText clears the pointer in the frames.
  for (TextFrame* f = ChainHead(frame); f; f = f->Next()) DestroyFrameLines(engine, f, true);
  SetFrameText(frame, nullptr);
  DestroyParagraphChain(engine, text);
}

int32_t DeleteCode16Items(TextEngine& engine, TextParagraph* paragraph, bool remove,
                          Code16Walk walk) {
  if (!paragraph) return 0;
  // Taken before the loop, so the result is the count the paragraph started with, not the number
  // of items deleted.
  const int32_t count = paragraph->ItemCount();
  for (int32_t i = walk == Code16Walk::AfterFirstItem ? 1 : 0; i < paragraph->ItemCount(); ++i) {
    if (paragraph->items[i].code != CODE_GRAPHIC) continue;
    (void)DeleteParagraphItems(engine, paragraph, i, remove ? i + 1 : i);
  }
  return count;
}

}  // namespace crv
