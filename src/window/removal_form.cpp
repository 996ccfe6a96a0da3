// Layout in twips, as the window was drawn.
#include "window/removal_form.h"

#include "core/texts.h"

namespace stamp {
namespace {

constexpr ControlLayout kOmbrastControls[] = {
    {ControlKind::kFrame, kOmbrastFrame, texts::kDropHere, 240, 120, 4215, 2895},
};

}  // namespace

WindowLayout OmbrastLayout() { return {texts::kOmbrast, 4680, 3225, kOmbrastControls}; }

}  // namespace stamp
