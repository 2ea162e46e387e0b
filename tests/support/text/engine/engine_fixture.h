// A test fixture with an engine instance on a fixed-pitch host.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "support/text/engine/fixed_pitch_host.h"

namespace crv {

// Starts an engine on a fixed-pitch host before each test, with one format as its default. The
// host is declared before the engine, so it is destroyed after it.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    format = host.AddFormat();
    ASSERT_EQ(TEInitialize(engine, &host), TE_OK);
    ASSERT_EQ(TESetDefaultFormat(engine, format), TE_OK);
  }

  TextFrame* NewFrame(int32_t width, int32_t height, uintptr_t hostData = 0) {
    TextFrame* frame = nullptr;
    EXPECT_EQ(TECreateFrame(engine, hostData, &frame, width, height), TE_OK);
    return frame;
  }

  // A zero `with` stands for the fixture's default format; any other handle applies to the whole
  // appended text.
  void Append(TextFrame* frame, std::string_view text, FormatHandle with = 0) {
    const FrameUpdate* updates = nullptr;
    ASSERT_EQ(TEAppendText(engine, frame, SourceOf(text, with ? with : format), &updates), TE_OK);
  }

  FixedPitchHost host;
  TextEngine engine;
  FormatHandle format = 0;
};

}  // namespace crv
