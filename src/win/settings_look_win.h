// The settings file beside the program, as a batch looks at it: read again only once it changed.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "core/path.h"
#include "stamps/settings.h"

namespace stamp {

// program directory + "\hidukekeisiki"; in a drive's root that is X:\hidukekeisiki.
const Text& SettingsPath();

// The settings file as a batch's paths look at it, each in turn: its bytes, and why they cannot
// be used when it gives none. Each batch's platform keeps one, used only on the thread that runs
// that batch; the window's thread reads the file through Form2 alone, while no batch runs.
class SettingsLook {
 public:
  SettingsLook() = default;
  ~SettingsLook();
  SettingsLook(const SettingsLook&) = delete;
  SettingsLook& operator=(const SettingsLook&) = delete;

  const std::optional<std::string>& Load();
  PatternStatus Problem() const { return settingsProblem_; }

 private:
  PatternStatus settingsProblem_ = PatternStatus::kUnreadable;
  // The settings file as last read, and what told it apart: it is read again as soon as any of
  // these changes.
  std::optional<std::string> settings_;
  WIN32_FILE_ATTRIBUTE_DATA settingsFacts_{};
  bool factsKnown_ = false;  // settingsFacts_ are those of settings_
  // Whether and when the settings file was last looked at, and the watch on the program's
  // folder that tells whether to look again, made at the first look after the first (a command
  // line, which reads it once, makes none).
  bool looked_ = false;
  ULONGLONG lookedAt_ = 0;
  HANDLE folderWatch_ = INVALID_HANDLE_VALUE;
  bool watchTried_ = false;
};

}  // namespace stamp
