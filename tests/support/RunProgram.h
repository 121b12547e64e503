#pragma once
// Runs a program of this build to its end, as a technician's shell would, with
// the arguments passed as they are (no shell quoting in between).
#include <filesystem>
#include <string>
#include <vector>

namespace velmo::test {

// The exit status, or -1 when the program did not start or did not exit by
// itself. Its standard error goes to `errorFile`.
int RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& errorFile);

}  // namespace velmo::test
