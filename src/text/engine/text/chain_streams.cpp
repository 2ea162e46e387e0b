// Paragraph chains built from and written to byte streams and text sources, cut apart, and
// the formats they use.
#include <algorithm>

#include "text/engine/engine_internal.h"

namespace crv {

int16_t BuildChainFromStream(TextEngine& engine, TextParagraph** first, FormatHandle format,
                             ByteReader read) {
  TextParagraph* head = nullptr;
  TextParagraph* tail = nullptr;
  for (bool ended = false; !ended;) {
    TextParagraph* paragraph = CreateParagraph(engine, format, tail, tail ? tail->sequence + 1 : 0);
    if (!head) head = paragraph;
    tail = paragraph;
    ReadParagraphBytes(engine, read, *paragraph, format, ended);
  }
  *first = head;
  return TE_OK;
}

int16_t AppendChainFromStream(TextEngine& engine, TextParagraph* text, FormatHandle format,
                              ByteReader read) {
  if (!text) return TE_ERR_BAD_ARG;
  TextParagraph* built = nullptr;
  if (const int16_t status = BuildChainFromStream(engine, &built, format, read)) return status;
  return AppendParagraphChain(ChainHead(text), built);
}

int16_t WriteChainBytes(TextEngine& /*engine*/, TextParagraph* first, ByteWriter write,
                        bool lastSeparator) {
  for (TextParagraph* p = first; p; p = p->Next())
    if (const int16_t status = WriteParagraphBytes(*p, write, p->next ? true : lastSeparator))
      return status;
  return TE_OK;
}

void WriteChainToSource(TextEngine& /*engine*/, TextSource& source, TextParagraph* first) {
  source = {};
  for (TextParagraph* p = first; p; p = p->Next()) ParagraphToSource(source, *p);
}

int16_t DetachParagraphs(TextEngine& engine, TextParagraph* text, TextParagraph* from) {
  if (!ChainContains(ChainHead(text), from)) return TE_ERR_NO_POSITION;
  for (TextParagraph* p = from; p; p = p->Next()) ReleaseParagraphLines(engine, p);
  if (from->previous) {
    from->previous->next = nullptr;
    from->previous = nullptr;
  }
  NumberParagraphs(ChainHead(text) == from ? from : ChainHead(text));
  NumberParagraphs(from);
  return TE_OK;
}

void SetFramesValue(TextEngine& engine, uintptr_t hostData, uintptr_t value) {
  for (TextFrame* f = FirstFrame(engine); f; f = NextFrame(f))
    if (f->hostData == hostData) f->hostData = value;
}

void CollectLineFormats(TextEngine& engine, const TextLine& line) {
  engine.formatSet.clear();
  const auto& runs = line.paragraph->runs;
  for (size_t i = FindRun(runs, line.firstItem); i + 1 < runs.size(); ++i) {
    if (runs[i].start >= line.endItem && i != FindRun(runs, line.firstItem)) break;
    (void)AddFormatToSet(engine, runs[i].format);
  }
}

int16_t CollectSelectionFormats(TextEngine& engine, const TextPosition& position) {
  const FormatRunList* list = nullptr;
  if (const int16_t status = TEGetSelectionFormats(engine, &position, &list)) return status;
  engine.formatSet.clear();
  for (const FormatRunEntry& entry : *list)
    if (entry.format) (void)AddFormatToSet(engine, entry.format);
  return TE_OK;
}

}  // namespace crv
