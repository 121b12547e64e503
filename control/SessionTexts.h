#pragma once
// Texts of the endings that only this tool's link reports: a port that went
// away and a document that stopped delivering its data.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo::texts {

// "COM interrupted!" and, on the next line, what happened to the port;
// `systemError` 0 means the port hung up.
std::string LinkLost(std::uint32_t systemError);
std::string DocumentUnreadable(std::string_view path);

}  // namespace velmo::texts
