#pragma once
// The terminal front end's own texts; the session's texts are in Texts.h.
#include <string>
#include <string_view>

#include "SettingsFile.h"

namespace velmo::cli {

constexpr std::string_view kModulesNotChoosable =
    "--modules: the modules can be chosen only for verify or a host document; upgrade and upgrade-verify of an "
    "application document always cover every module";
constexpr std::string_view kNoDefaultPort =
    "No serial port given and no free USB serial port found; name the port with --port PATH "
    "(\"velmo-cli ports\" lists the ports)";
// After the reason SELECTION.INI could not be written or removed.
constexpr std::string_view kSelectionNotKept = "the module choice is not remembered; the next run may use an older one";
constexpr std::string_view kStoppedByOperator = "Stopped; the port is closed.";
constexpr std::string_view kStationStopped = "Stopped; every port is closed.";
constexpr std::string_view kStationPortStopped = "stopped";

// A factor of CONFIG.INI outside its slider's range, and the value used instead.
inline std::string SpeedCorrected(const SpeedCorrection& fix) {
  return std::string(SettingsFile::kSettingsName) + ": the " + std::string(fix.setting) + " " +
         std::to_string(fix.read) + " is outside the range " + std::to_string(fix.min) + " to " +
         std::to_string(fix.max) + "; " + std::to_string(fix.used) + " is used";
}

}  // namespace velmo::cli
