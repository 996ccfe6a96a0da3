// The common controls' activation context, made of the program's own manifest resource.
#include "win/common_controls_win.h"

#include "win/res/manifest_ids.h"

namespace stamp {

CommonControls::CommonControls() {
  static const HANDLE context = [] {
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = GetModuleHandleW(nullptr);
    request.lpResourceName = MAKEINTRESOURCEW(kControlsManifest);
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return INVALID_HANDLE_VALUE;
    request.lpSource = self;
    if (!FindResourceW(request.hModule, request.lpResourceName, RT_MANIFEST)) {
      return INVALID_HANDLE_VALUE;
    }
    return CreateActCtxW(&request);
  }();
  if (context != INVALID_HANDLE_VALUE) active_ = ActivateActCtx(context, &cookie_) != 0;
}

CommonControls::~CommonControls() {
  if (active_) DeactivateActCtx(0, cookie_);
}

}  // namespace stamp
