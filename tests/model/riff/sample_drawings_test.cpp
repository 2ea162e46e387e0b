// The drawings of an independent writer, read item by item as a reader that knows none of them.
#include <gtest/gtest.h>

#include "model/riff/riff_stream.h"
#include "model/section_loader.h"
#include "support/model/scoped_registry.h"
#include "support/model/stream_fixtures.h"

namespace crv {
namespace {

// Skips every item of every chunk of the sheets sections, the LISTs whose chunks hold blocks;
// answers the chunks read.
int SkipEveryItem(CRiffStream& stream) {
  int chunks = 0;
  for (;;) {
    // Both are set anew on every pass, because NextChunk overwrites them with what it found.
    bool isList = true;
    uint32_t id = mmioFOURCC('d', 'i', 'd', 's');
    // Returning to the top level first makes the search go on behind the LIST just read; when no
    // further one is entered, the walk is over.
    if (!stream.AscendTo(0, false) || stream.NextChunk(isList, id) != ChunkResult::Entered)
      return chunks;
    while (isList) {
      isList = false;
      if (stream.NextChunk(isList, id) != ChunkResult::Entered) break;
      ++chunks;
      while (const auto tag = stream.ReadTag()) stream.SkipItem(*tag);
      // Going up to level 1 leaves the chunk but not its LIST. If that fails, the inner loop ends
      // and the next LIST is tried.
      isList = stream.AscendTo(1, false);
    }
  }
}

TEST(SampleDrawings, EveryItemOfEveryChunkReadsWithoutAnError) {
  const char* const names[] = {"paints-arrowheads.kq8",
                               "paints-bitmap-fills.kq8",
                               "paints-caps-and-joins.kq8",
                               "paints-shadows-and-colours.kq8",
                               "poster.kq8",
                               "scene-extruded-faces.kq8",
                               "scene-revolved-image.kq8",
                               "shapes-bitmaps.kq8",
                               "shapes-current-sheet.kq8",
                               "shapes-fill-rules.kq8",
                               "shapes-hidden-things.kq8",
                               "shapes-inherited-attributes.kq8",
                               "shapes-primitives.kq8",
                               "shapes-unknown-records.kq8",
                               "text-plain-lines.kq8",
                               "text-turned-and-on-paths.kq8",
                               "text-wrapped-paragraphs.kq8",
                               "crowd.kq8"};
  // Needed for the whole test, since the property name further down is looked up in the registry.
  const ScopedRegistry registry;
  for (const char* name : names) {
    CDrawingDocument document;
    document.SetFileName(DrawingPath(name));
    // Each drawing is read twice: here through the loader, without requests, and below item by
    // item straight from the stream.
    EXPECT_TRUE(LoadDrawingSections(document, {})) << name;
    EXPECT_FALSE(document.sections().empty()) << name;

    MemoryStreamReader reader(ReadWholeFile(DrawingPath(name)));
    ASSERT_TRUE(reader.opened()) << name;
    // Without this check, a drawing in which no chunk was found would pass as free of errors.
    EXPECT_GT(SkipEveryItem(reader.stream()), 0) << name;
    // Skipping items sets a status of its own, so the test asks for anything below the error
    // class, not for a clear status.
    EXPECT_LT(reader.stream().GetStatusClass(), kStatusClassError) << name;
  }
  CDrawingDocument unknown;
  unknown.SetFileName(DrawingPath("shapes-unknown-records.kq8"));
  ASSERT_TRUE(LoadDrawingSections(unknown, {}));
  std::string author;
  EXPECT_TRUE(unknown.properties().GetString(
      CServiceRegistry::FindOrAddPropertyName("Author", false), author));
  EXPECT_EQ(author, "Nobody");
  int16_t value = 0;
  EXPECT_TRUE(unknown.properties().GetValue(300, value));
  EXPECT_EQ(value, 7);
  // A minor version above 0x0200 is kept as read and does not stop the load.
  EXPECT_EQ(GetFormatVersion(unknown.properties()), 0x0201);
  EXPECT_EQ(unknown.sections().size(), 3u) << "zzzz, dids and dipl; the chunk note is no section";

  CDrawingDocument document;
  document.SetFileName(DrawingPath("shapes-future-version.kq8"));
  // The loader only answers false, so the file is opened once more as a stream to learn the reason
  // from its status.
  EXPECT_FALSE(LoadDrawingSections(document, {}));
  MemoryStreamReader future(ReadWholeFile(DrawingPath("shapes-future-version.kq8")));
  EXPECT_FALSE(future.opened());
  EXPECT_EQ(future.stream().status(), kStatusFutureVersion);
}

}  // namespace
}  // namespace crv
