#pragma once
// The bundled sample documents for rehearsals against the simulated scanner:
// small enough that "Upgrade+Verify" at 115200 bit/s ends within seconds.
#include <filesystem>
#include <string_view>

#include "DocumentBuilder.h"

namespace velmo::samples {

constexpr std::string_view kApplicationFile = "SAMPLE.BIN";
constexpr std::string_view kHostFile = "SAMPLEX.BIN";

// Main program (id 255, target 1) and two modules in target 2 (ids 17 and 1025).
DocumentBuilder ApplicationDocument();
// Host program, the two information sectors (encoded, at indices 1 and 2) and a font area.
DocumentBuilder HostDocument();

// Plain contents of the two sector modules of the host document: a <128>
// unit with an identity, a host number, texts and series byte 28.
Block ApplicationSector();
Block HostSector();

// Writes both documents into `directory`, creating it; false when either could not be written.
bool WriteAll(const std::filesystem::path& directory);

}  // namespace velmo::samples
