// The COM classes and interfaces the programs use, defined here: the system's library of them
// defines every GUID of the platform in one object, about 40 KiB that each program would carry.
#pragma once

#include <windows.h>

namespace stamp {

// {56FDF344-FD6D-11D0-958A-006097C9A090}
inline constexpr GUID kTaskbarListClass = {
    0x56FDF344, 0xFD6D, 0x11D0, {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
// ITaskbarList3 {EA1AFB91-9E28-4B86-90E9-9E9F8A5EEFAF}
inline constexpr GUID kTaskbarList3 = {
    0xEA1AFB91, 0x9E28, 0x4B86, {0x90, 0xE9, 0x9E, 0x9F, 0x8A, 0x5E, 0xEF, 0xAF}};
// {00021401-0000-0000-C000-000000000046}
inline constexpr GUID kShellLinkClass = {
    0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// IShellLinkW {000214F9-0000-0000-C000-000000000046}
inline constexpr GUID kShellLinkW = {
    0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// IPersistFile {0000010B-0000-0000-C000-000000000046}
inline constexpr GUID kPersistFile = {
    0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// The user's Send To folder {8983036C-27C0-404B-8F08-102D10DCFD74}
inline constexpr GUID kSendToFolder = {
    0x8983036C, 0x27C0, 0x404B, {0x8F, 0x08, 0x10, 0x2D, 0x10, 0xDC, 0xFD, 0x74}};

}  // namespace stamp
