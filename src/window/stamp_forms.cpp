// Layouts in twips, as the windows were drawn.
#include "window/stamp_forms.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "core/texts.h"
#include "stamps/stamp.h"

namespace stamp {
namespace {

constexpr ControlLayout kForm1Controls[] = {
    {ControlKind::kFrame, kForm1Frame, texts::kDropHere, 240, 240, 4095, 2655},
    {ControlKind::kButton, kForm1Settings, texts::kSettingsButton, 3840, 3000, 735, 255},
};

// The example label must stay the last row: Form2Layout finds it by position, not by its id, when
// it fills in the caption left empty here.
constexpr ControlLayout kForm2Controls[] = {
    {ControlKind::kLabel, kForm2Label, texts::kChoosePattern, 240, 240, 2295, 255},
    {ControlKind::kList, kForm2List, u"", 1080, 600, 2535, 1320},
    {ControlKind::kButton, kForm2Save, texts::kSave, 3480, 2040, 1095, 375},
    // Below the row of Save, from the label's left to Save's right.
    {ControlKind::kLabel, kForm2Example, u"", 240, 2535, 4335, 255},
};

}  // namespace

// Composed by WriteDate and InsertStamp rather than kept as a fixed text for each pattern, so a
// change to either shows here too.
Text ExampleLine(TextView pattern) {
  constexpr DateTime kExampleTime{2003, 3, 14, 16, 42, 8};
  return Text(texts::kExampleBefore) +
         InsertStamp(texts::kExampleName, false, WriteDate(kExampleTime, pattern));
}

WindowLayout Form1Layout(const char16_t* caption) { return {caption, 4680, 3285, kForm1Controls}; }

WindowLayout Form2Layout() {
  // Static because the table below keeps a bare pointer into this text, which must stay alive and
  // unchanged.
  static const Text widest = [] {
    Text longest;
    for (TextView pattern : kOfferedPatterns) {
      Text line = ExampleLine(pattern);
      // Length counts UTF-16 units, not drawn width; on a tie the earlier pattern's line stays.
      if (line.size() > longest.size()) longest = std::move(line);
    }
    return longest;
  }();
  // A copy, since the constexpr table cannot hold a caption made at run time.
  static const auto controls = [] {
    std::array<ControlLayout, std::size(kForm2Controls)> table{};
    std::copy(std::begin(kForm2Controls), std::end(kForm2Controls), table.begin());
    table.back().caption = widest.c_str();
    return table;
  }();
  return {texts::kSettingsCaption, 4680, 3195, controls};
}

}  // namespace stamp
