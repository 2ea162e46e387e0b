/*
 * Imports a legacy file of one labelled line and checks the objects made from it. The fixture
 * supplies what the label needs, a measurement formatter, a text engine and a display context, and
 * Import turns one record into a document whose first layer the tests inspect. A long line has to
 * become a group holding line and text, turned alike.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "crvrendr/system.h"
#include "device/gdi_device.h"
#include "import/kqv/kqv_import.h"
#include "import/kqv/legacy_record.h"
#include "model/document.h"
#include "model/objects/group.h"
#include "model/sheets.h"
#include "render/context/render_context.h"
#include "render/text/font_metrics_cache.h"
#include "support/import/kqv_builder.h"
#include "support/model/scoped_registry.h"
#include "support/render/pixel_device.h"
#include "support/render/text_engine.h"
#include "text/objects/text_object.h"

namespace crv {
namespace {

// Answers only for type 7, the value Import puts in the record's byte 42. The division drops
// fractions, so a product of 254000 gives "10 in" and anything below 25400 gives "0 in".
bool FormatInches(std::string& out, int32_t value, int16_t multiplier, int16_t type, int16_t,
                  int16_t, double, int16_t) {
  if (type != 7) return false;
  out = std::to_string(value * multiplier / 25400) + " in";
  return true;
}

// A registry with the formatter and a display context, as the library's start-up makes them.
class LabelledLineTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, but TearDown still runs.
  void SetUp() override {
    context_ = CRenderContext::CreateForDevice("display", nullptr, nullptr, nullptr);
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(context_->SetUnitsPerInch(WORLD_UNITS_PER_INCH, false));
    registry_.registry().setRenderContext(context_.get());
    SetTaskRenderContextProvider(&GetTaskRenderContext);
    RegisterService<MeasurementFormatter>(SVC_FORMAT_MEASUREMENT, &FormatInches);
  }
  void TearDown() override {
    // The registry and the task provider are cleared first, so that neither leads to the context
    // once it is destroyed.
    registry_.registry().setRenderContext(nullptr);
    SetTaskRenderContextProvider(nullptr);
    context_.reset();
  }

  // The returned list belongs to document_, which the next call replaces, so references and
  // pointers from an earlier import must not be used after it. Rotation is in tenths of a degree.
  CObjectList& Import(int16_t length, int16_t rotation = 0) {
    KqvBuilder builder;
    builder.Record(7, ObjectBody(LR_LINE)
                          .Bounds(0, 0, length, 10)
                          .Word(14, rotation)
                          .Word(34, length)
                          .Byte(42, 7)
                          .Word(43, 1)
                          .DWord(56, 0xFFFFFF)
                          .bytes());
    HGLOBAL block = builder.ToMemoryBlock();
    document_ = std::make_unique<CDrawingDocument>();
    EXPECT_TRUE(ImportLegacyFile(*document_, nullptr, block));
    GlobalFree(block);
    auto* sheets = dynamic_cast<CSheetSet*>(document_->sections().front().get());
    return sheets->sheets()[0]->layers()[0]->objects();
  }

  // Members are destroyed in reverse order, so the document goes while the registry, text engine
  // and defaults still exist.
  ScopedRealDefaults defaults_;
  ScopedTextEngine engine_;
  ScopedRegistry registry_;
  std::unique_ptr<CRenderContext> context_;
  std::unique_ptr<CDrawingDocument> document_;
};

TEST_F(LabelledLineTest, ALongLineGetsItsMeasureInAGroupAndAShortOneStaysPlain) {
  CObjectList& objects = Import(4800);  // ten inches
  ASSERT_EQ(objects.size(), 1u);
  // The line is child 0 and its text child 2; the group also keeps the label as string property
  // 201.
  const auto* group = dynamic_cast<const CGroupObject*>(objects[0].get());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->children().size(), 3u);
  std::string label;
  EXPECT_TRUE(group->properties().GetString(201, label));
  EXPECT_EQ(label, "10 in");
  EXPECT_NE(dynamic_cast<const CTextObject*>(group->children()[2].get()), nullptr);
  // A label wider than its line is not made.
  CObjectList& shortLine = Import(20);
  // At 480 units to the inch, 20 units are a twenty-fourth of an inch, too short for a label.
  ASSERT_EQ(shortLine.size(), 1u);
  EXPECT_EQ(dynamic_cast<const CGroupObject*>(shortLine[0].get()), nullptr);
}

TEST_F(LabelledLineTest, TheLabelTurnsWithTheRecordsRotation) {
  // A horizontal line turned by the record: its label lies along it.
  for (const int16_t rotation : {0, 300, 900}) {
    SCOPED_TRACE(rotation);
    CObjectList& objects = Import(4800, rotation);
    ASSERT_EQ(objects.size(), 1u);
    const auto* group = dynamic_cast<const CGroupObject*>(objects[0].get());
    ASSERT_NE(group, nullptr);
    const CMatrix& line = group->children()[0]->GetTransform().matrix;
    const CMatrix& label = group->children()[2]->GetTransform().matrix;
    const double radians = rotation * std::numbers::pi / 1800;
    // For 300 this is pi / 6, or 30 degrees. The absolute value leaves the direction of the turn
    // open.
    EXPECT_NEAR(std::abs(std::atan2(line.b, line.a)), radians, 1e-9);
    // Equal a, b, c and d mean the same turn and scale; the offsets are not compared, as the label
    // has its own position.
    EXPECT_NEAR(label.a, line.a, 1e-9);
    EXPECT_NEAR(label.b, line.b, 1e-9);
    EXPECT_NEAR(label.c, line.c, 1e-9);
    EXPECT_NEAR(label.d, line.d, 1e-9);
  }
}

}  // namespace
}  // namespace crv
