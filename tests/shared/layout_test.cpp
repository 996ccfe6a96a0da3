// Twips to pixels for the windows' tables.
#include "core/layout.h"

#include <gtest/gtest.h>

#include "window/removal_form.h"
#include "window/stamp_forms.h"

namespace stamp {
namespace {

// A twip is 1/1440 inch, so pixels are twips * dpi / 1440. At 96 dpi a pixel is 15 twips: 7 twips
// (0.47) give 0, 8 (0.53) give 1, and -8 gives -1, so negative values round by magnitude too.
TEST(TwipsToPixels, RoundsToTheNearestPixel) {
  EXPECT_EQ(TwipsToPixels(1440, 96), 96);
  EXPECT_EQ(TwipsToPixels(4680, 96), 312);
  EXPECT_EQ(TwipsToPixels(4680, 144), 468);
  EXPECT_EQ(TwipsToPixels(3285, 144), 329);  // 328.5 rounds up
  EXPECT_EQ(TwipsToPixels(7, 96), 0);
  EXPECT_EQ(TwipsToPixels(8, 96), 1);
  EXPECT_EQ(TwipsToPixels(-8, 96), -1);
}

TEST(Forms, StampWindowsAtNinetySixDpi) {
  const WindowLayout form1 = Form1Layout(u"Dovrel");
  EXPECT_EQ(TwipsToPixels(form1.clientWidth, 96), 312);
  EXPECT_EQ(TwipsToPixels(form1.clientHeight, 96), 219);
  ASSERT_EQ(form1.controls.size(), 2u);
  const PixelRect frame = ToPixels(form1.controls[0], 96);
  const PixelRect button = ToPixels(form1.controls[1], 96);
  EXPECT_EQ((std::array{frame.left, frame.top, frame.width, frame.height}),
            (std::array{16, 16, 273, 177}));
  EXPECT_EQ((std::array{button.left, button.top, button.width, button.height}),
            (std::array{256, 200, 49, 17}));

  const WindowLayout form2 = Form2Layout();
  EXPECT_EQ(TwipsToPixels(form2.clientWidth, 96), 312);
  EXPECT_EQ(TwipsToPixels(form2.clientHeight, 96), 213);
  // The example line under Save's row, from the label's left to Save's right.
  ASSERT_EQ(form2.controls.size(), 4u);
  const std::array<std::array<int, 4>, 4> expected = {
      {{16, 16, 153, 17}, {72, 40, 169, 88}, {232, 136, 73, 25}, {16, 169, 289, 17}}};
  for (std::size_t i = 0; i < 4; ++i) {
    const PixelRect r = ToPixels(form2.controls[i], 96);
    EXPECT_EQ((std::array{r.left, r.top, r.width, r.height}), expected[i]) << i;
  }
}

// The progress of a long batch stands inside the frame, clear of its caption and its edges.
TEST(ProgressLayout, StandsInsideEachFrame) {
  for (const ControlLayout& frame :
       {Form1Layout(u"Dovrel").controls[0], OmbrastLayout().controls[0]}) {
    const PixelRect f = ToPixels(frame, 96);
    int below = f.top + 24;  // the frame's caption
    for (const ControlLayout& control : ProgressLayout(frame)) {
      const PixelRect r = ToPixels(control, 96);
      EXPECT_GE(r.top, below);
      EXPECT_GE(r.left, f.left + 8);
      EXPECT_LE(r.left + r.width, f.left + f.width - 8);
      EXPECT_LE(r.top + r.height, f.top + f.height - 8);
      EXPECT_GE(r.height, 16);
      below = r.top + r.height;
    }
    // The result line takes the frame's inside below its caption, the progress's place too.
    const PixelRect line = ToPixels(ResultLineLayout(frame), 96);
    EXPECT_GE(line.top, f.top + 20);
    EXPECT_GE(line.left, f.left + 8);
    EXPECT_LE(line.left + line.width, f.left + f.width - 8);
    EXPECT_LE(line.top + line.height, f.top + f.height - 8);
  }
}

TEST(ExampleLine, ShowsWhatEachPatternGivesReportTxt) {
  EXPECT_EQ(ExampleLine(u"yyyy／mm／dd_hh：nn：ss"), u"例: report[2003／03／14_16：42：08].txt");
  EXPECT_EQ(ExampleLine(u"yyyymmddhhnnss"), u"例: report[20030314164208].txt");
  // The table holds the widest, for which the line is laid out.
  EXPECT_EQ(Text(Form2Layout().controls[3].caption), u"例: report[2003年03月14日16時42分08秒].txt");
}

}  // namespace
}  // namespace stamp
