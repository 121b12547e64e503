#pragma once
// Texts of the endings that only this tool reports: a port that went away and
// a document that stopped delivering its data or changed while it was sent,
// and why Start was refused without trying a port.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::texts {

// "COM interrupted!" and, on the next line, what happened to the port;
// `systemError` 0 means the port hung up.
std::string LinkLost(std::uint32_t systemError);
std::string DocumentUnreadable(std::string_view path);
// Added under a write or data error when the document was rewritten while it was sent.
std::string DocumentChanged(std::string_view path);

// The line under "Scanner write error!", "Scanner read error!" or "Scanner
// data (program) incorrect!": the module, its block as people count it (from
// 1, as the record has it) and the scanner address of that block, and where
// read-back data differed.
std::string FailedAt(std::string_view module, std::uint32_t blockNumber, std::uint32_t blocks, std::uint32_t address,
                     std::optional<std::uint32_t> differingAddress);
// The same line when the scanner refused the closing frame after the last module.
constexpr std::string_view kFailedAtClosing = "The scanner refused the closing frame, after the last module.";

// The line under "This COM is unavailable, change another COM!" when Start
// came without a port.
constexpr std::string_view kNoPortChosen = "No port was chosen: choose the scanner's port, or connect its adapter.";

// The question before closing the front end during a writing run.
constexpr std::string_view kCloseWhileWriting =
    "An upgrade is being written to the scanner. Closing now ends it at once, and the scanner may need this upgrade "
    "run again.\n\nClose anyway?";

}  // namespace velmo::texts
