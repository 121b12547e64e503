/*
 * Helpers for the unit records. KnownPort looks up what discovery knows of a port. RecordWriterFor
 * returns a writer that appends one line per record to a file.
 */
#include "UnitRecording.h"

#include <system_error>
#include <vector>

#include "LineAppend.h"
#include "PortError.h"
#include "SerialPortList.h"
#include "UnitRecordJson.h"

namespace velmo::cli {

std::optional<PortInfo> KnownPort(const std::string& path, const std::filesystem::path& sysfsRoot,
                                  const std::filesystem::path& devRoot) {
  std::vector<PortInfo> list;
  try {
    // Paths match either as written or as the same file, so a link to the device also finds its
    // port.
    ListSerialPorts(list, false, sysfsRoot, devRoot);
  } catch (const PortError&) {
    return std::nullopt;  // the record then names the port by its path alone
  }
  for (const PortInfo& port : list) {
    std::error_code error;
    // With the error_code form, a path that cannot be resolved simply fails to match; nothing is
    // thrown.
    if (port.devicePath == path || std::filesystem::equivalent(port.devicePath, path, error)) return port;
  }
  return std::nullopt;
}

RecordingView::RecordWriter RecordWriterFor(const std::filesystem::path& file, std::FILE* err) {
  return [file, err](const UnitRecord& record) {
    const AppendResult result = AppendLine(file, RecordLine(record));
    if (!result.ok) {
      // The failure is only reported; the record is dropped and the session goes on.
      std::fprintf(err, "velmo-cli: %s: %s; this unit is not recorded\n", file.string().c_str(), result.reason.c_str());
    }
  };
}

}  // namespace velmo::cli
