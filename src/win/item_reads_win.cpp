// The reads of one item by its path: its facts, and its identity through a handle of its own.
#include "win/item_reads_win.h"

#include <windows.h>

#include "win/path_forms_win.h"
#include "win/time_win.h"
#include "win/wide_win.h"

namespace stamp {

Read<ItemFacts> ReadFacts(TextView path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(SystemPathIn(path, pathBuffers.Get().readPath), GetFileExInfoStandard,
                            &data)) {
    return {static_cast<std::uint32_t>(GetLastError()), {}};
  }
  return {0,
          {data.dwFileAttributes,
           TicksOf(data.ftLastWriteTime),
           TicksOf(data.ftCreationTime),
           static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow,
           {}}};
}

Read<ItemId> ReadIdentity(TextView path) {
  HANDLE item = CreateFileW(
      W(SystemPath(path)), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (item == INVALID_HANDLE_VALUE) return {static_cast<std::uint32_t>(GetLastError()), {}};
  BY_HANDLE_FILE_INFORMATION info;
  Read<ItemId> id;
  if (GetFileInformationByHandle(item, &info)) {
    id.value = {info.dwVolumeSerialNumber,
                static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
  } else {
    id.error = GetLastError();
  }
  CloseHandle(item);
  return id;
}

}  // namespace stamp
