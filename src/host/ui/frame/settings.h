#pragma once
// Settings of the program and of the workstation: an override set for this run first (the
// program's command line, a test), then the stored settings of the program.
#include <optional>
#include <string>
#include <string_view>

namespace otkup::host {

std::string program_setting(std::string_view key, std::string_view fallback = {});
// Overrides a setting for this run; nullopt removes the override.
void set_program_setting(std::string_view key, std::optional<std::string> v);

// Keys of the settings the host reads.
inline constexpr std::string_view setting_short_date = "datum/format";  // short-date pattern
inline constexpr std::string_view setting_sounds = "zvuci";             // "1" = beep on

// The workstation's short-date format in the workstation's notation ("dd.MM.yyyy"): the
// program's setting when it is a valid format, else the locale's short format when valid,
// else "dd.MM.yyyy".
std::string workstation_short_date();
// Puts the workstation's short-date format into workstation_locale() (start-up, and after the
// setting changed).
void apply_workstation_locale();

}  // namespace otkup::host
