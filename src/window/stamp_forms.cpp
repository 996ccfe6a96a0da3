// Layouts in twips, as the windows were drawn.
#include "window/stamp_forms.h"

#include "core/texts.h"

namespace stamp {
namespace {

constexpr ControlLayout kForm1Controls[] = {
    {ControlKind::kFrame, kForm1Frame, texts::kDropHere, 240, 240, 4095, 2655},
    {ControlKind::kButton, kForm1Settings, texts::kSettingsButton, 3840, 3000, 735, 255},
};

constexpr ControlLayout kForm2Controls[] = {
    {ControlKind::kLabel, kForm2Label, texts::kChoosePattern, 240, 240, 2295, 255},
    {ControlKind::kList, kForm2List, u"", 1080, 600, 2535, 1320},
    {ControlKind::kButton, kForm2Save, texts::kSave, 3480, 2040, 1095, 375},
};

}  // namespace

WindowLayout Form1Layout(const char16_t* caption) { return {caption, 4680, 3285, kForm1Controls}; }

WindowLayout Form2Layout() { return {texts::kSettingsCaption, 4680, 3195, kForm2Controls}; }

}  // namespace stamp
