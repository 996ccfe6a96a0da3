// Windows as data: each control's kind, id, caption and rectangle in twips, turned into pixels
// at the window's DPI.
#pragma once

#include <array>
#include <span>

namespace stamp {

constexpr int kTwipsPerInch = 1440;

// Rounds to the nearest pixel as MulDiv does, so that the same table gives the same pixels on
// every system.
constexpr int TwipsToPixels(int twips, int dpi) {
  const long long scaled = static_cast<long long>(twips) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + kTwipsPerInch / 2) / kTwipsPerInch
                                      : -((-scaled + kTwipsPerInch / 2) / kTwipsPerInch));
}

enum class ControlKind { kFrame, kButton, kLabel, kList, kProgress };

struct ControlLayout {
  ControlKind kind;
  int id;
  const char16_t* caption;
  int left, top, width, height;  // twips
};

struct WindowLayout {
  const char16_t* caption;
  int clientWidth, clientHeight;  // twips
  std::span<const ControlLayout> controls;
};

struct PixelRect {
  int left, top, width, height;
};

constexpr PixelRect ToPixels(const ControlLayout& c, int dpi) {
  return {TwipsToPixels(c.left, dpi), TwipsToPixels(c.top, dpi), TwipsToPixels(c.width, dpi),
          TwipsToPixels(c.height, dpi)};
}

// The progress a long batch shows inside a window's frame: a bar across the frame's middle and
// the count of paths, centred, under it. The controls exist only while a batch runs.
constexpr int kProgressBarId = 901;
constexpr int kProgressCountId = 902;

constexpr std::array<ControlLayout, 2> ProgressLayout(const ControlLayout& frame) {
  const int inset = 360;
  const int middle = frame.top + frame.height / 2;
  const int left = frame.left + inset;
  const int width = frame.width - 2 * inset;
  return {{
      {ControlKind::kProgress, kProgressBarId, u"", left, middle - 300, width, 270},
      {ControlKind::kLabel, kProgressCountId, u"", left, middle + 90, width, 255},
  }};
}

// The line that tells the last batch's result, inside the frame below its caption: it takes the
// frame's inside, wrapping its sentences, and is empty while a batch runs, so that the progress,
// drawn over it, keeps its place.
constexpr int kResultLineId = 903;

constexpr ControlLayout ResultLineLayout(const ControlLayout& frame) {
  const int inset = 120;
  const int below = 330;  // the frame's caption
  const int left = frame.left + inset, top = frame.top + below;
  const int width = frame.width - 2 * inset, height = frame.height - below - inset;
  return {ControlKind::kLabel, kResultLineId, u"", left, top, width, height};
}

}  // namespace stamp
