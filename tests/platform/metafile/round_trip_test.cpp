// Drawing into a metafile and playing it back gives the pixels of drawing directly, on a context
// of another mapping too, and on another metafile.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "crvrendr/fonts.h"
#include "crvrendr/gdi.h"
#include "crvrendr/system.h"
#include "support/platform/canvas.h"
#include "support/platform/metafile_scene.h"

namespace crv {
namespace {

TEST(MetafileRoundTrip, PlayingARecordGivesThePixelsOfDrawingDirectly) {
  MetafileSource source;
  Canvas direct(340, 200);
  DrawScene(direct.dc(), source.canvas.dc());
  direct.Save("metafile-direct");
  const size_t objects = CountGlobalBlocks();
  const HMETAFILE metafile = RecordScene(source.canvas.dc());
  ASSERT_NE(metafile, nullptr);
  Canvas played(340, 200);
  EXPECT_TRUE(PlayMetaFile(played.dc(), metafile));
  played.Save("metafile-played");
  EXPECT_EQ(played.Picture(), direct.Picture());
  // The context keeps its own objects afterwards: the stock pen still draws black.
  MoveToEx(played.dc(), 0, 195, nullptr);
  LineTo(played.dc(), 5, 195);
  EXPECT_EQ(played.At(2, 195), 0u);
  EXPECT_TRUE(DeleteMetaFile(metafile));
  EXPECT_EQ(CountGlobalBlocks(), objects);
}

// Played through the enumeration, with the callback playing each record, the picture is the same.
TEST(MetafileRoundTrip, EnumeratingAndPlayingEachRecordGivesTheSamePicture) {
  MetafileSource source;
  const HMETAFILE metafile = RecordScene(source.canvas.dc());
  Canvas whole(340, 200);
  ASSERT_TRUE(PlayMetaFile(whole.dc(), metafile));
  Canvas each(340, 200);
  struct Seen {
    std::vector<uint16_t> functions;
  } seen;
  const auto play = [](HDC dc, HANDLETABLE* table, const METARECORD* record, int count,
                       void* data) {
    static_cast<Seen*>(data)->functions.push_back(record->rdFunction);
    PlayMetaFileRecord(dc, table, record, count);
    return true;
  };
  ASSERT_TRUE(EnumMetaFile(each.dc(), metafile, play, &seen));
  EXPECT_EQ(each.Picture(), whole.Picture());
  ASSERT_GE(seen.functions.size(), 3u);
  EXPECT_EQ(seen.functions[0], META_SAVEDC);
  EXPECT_EQ(seen.functions[1], META_CREATEPENINDIRECT);
  EXPECT_NE(seen.functions.back(), 0) << "the end record is not handed out";
  // A callback that answers false ends the enumeration, which then fails.
  size_t calls = 0;
  const auto stop = [](HDC, HANDLETABLE*, const METARECORD*, int, void* data) {
    return ++*static_cast<size_t*>(data) < 3;
  };
  EXPECT_FALSE(EnumMetaFile(each.dc(), metafile, stop, &calls));
  EXPECT_EQ(calls, 3u);
  DeleteMetaFile(metafile);
}

// Played again into a second metafile, the picture records itself once more, whole.
TEST(MetafileRoundTrip, PlayingIntoAMetafileRecordsThePictureAgain) {
  MetafileSource source;
  const HMETAFILE first = RecordScene(source.canvas.dc());
  const HDC again = CreateMetaFile(nullptr);
  ASSERT_TRUE(PlayMetaFile(again, first));
  const HMETAFILE second = CloseMetaFile(again);
  ASSERT_NE(second, nullptr);
  Canvas a(340, 200);
  Canvas b(340, 200);
  PlayMetaFile(a.dc(), first);
  PlayMetaFile(b.dc(), second);
  EXPECT_EQ(b.Picture(), a.Picture());
  DeleteMetaFile(first);
  DeleteMetaFile(second);
}

// Under a mapping that halves the picture, the played picture is the one drawn at half size.
TEST(MetafileRoundTrip, TheContextsMappingScalesThePicture) {
  const HDC recording = CreateMetaFile(nullptr);
  SelectObject(recording, GetStockObject(BLACK_BRUSH));
  Rectangle(recording, 20, 20, 60, 40);
  const HMETAFILE metafile = CloseMetaFile(recording);
  Canvas played(50, 30);
  SetMapMode(played.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(played.dc(), 2, 2, nullptr);
  SetViewportExtEx(played.dc(), 1, 1, nullptr);
  PlayMetaFile(played.dc(), metafile);
  Canvas direct(50, 30);
  SelectObject(direct.dc(), GetStockObject(BLACK_BRUSH));
  Rectangle(direct.dc(), 10, 10, 30, 20);
  EXPECT_EQ(played.Picture(), direct.Picture());
  DeleteMetaFile(metafile);
}

// A metafile may set any of the eight mapping modes; each plays as it draws.
TEST(MetafileRoundTrip, EveryMappingModePlaysAsItDraws) {
  const auto draw = [](HDC dc, int mode) {
    SetMapMode(dc, mode);
    SetWindowExtEx(dc, 300, 200, nullptr);
    SetViewportExtEx(dc, 150, 150, nullptr);
    SetWindowOrgEx(dc, -20, 40, nullptr);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Rectangle(dc, 10, -10, 200, -90);
    Ellipse(dc, 10, 10, 90, 70);
  };
  for (int mode = MM_TEXT; mode <= MM_ANISOTROPIC; ++mode) {
    Canvas direct(160, 120);
    draw(direct.dc(), mode);
    const HDC recording = CreateMetaFile(nullptr);
    draw(recording, mode);
    const HMETAFILE metafile = CloseMetaFile(recording);
    Canvas played(160, 120);
    PlayMetaFile(played.dc(), metafile);
    DeleteMetaFile(metafile);
    EXPECT_EQ(played.Picture(), direct.Picture()) << "mode " << mode;
    EXPECT_NE(direct.Picture(), Canvas(160, 120).Picture()) << "mode " << mode;
  }
}

}  // namespace
}  // namespace crv
