// The taskbar's object is a COM one: OLE is loaded, with the window DLLs' delayed loading, only
// once a batch has run long enough to show its progress.
#include "win/taskbar_win.h"

#include <objbase.h>
#include <shobjidl.h>

#include "win/guids_win.h"

namespace stamp {

TaskbarProgress::~TaskbarProgress() {
  if (list_) list_->Release();
}

void TaskbarProgress::Show(HWND window, std::size_t done, std::size_t total) {
  if (!looked_) {
    looked_ = true;
    // The window's thread is a single-threaded apartment already when anything else made it one.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(init) || init == RPC_E_CHANGED_MODE) {
      void* list = nullptr;
      if (SUCCEEDED(CoCreateInstance(kTaskbarListClass, nullptr, CLSCTX_INPROC_SERVER,
                                     kTaskbarList3, &list))) {
        list_ = static_cast<ITaskbarList3*>(list);
        if (FAILED(list_->HrInit())) {
          list_->Release();
          list_ = nullptr;
        }
      }
    }
  }
  if (!list_) return;
  list_->SetProgressState(window, TBPF_NORMAL);
  list_->SetProgressValue(window, done, total > 0 ? total : 1);
}

void TaskbarProgress::End(HWND window) {
  if (list_) list_->SetProgressState(window, TBPF_NOPROGRESS);
}

}  // namespace stamp
