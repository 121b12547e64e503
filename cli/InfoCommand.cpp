#include "InfoCommand.h"

#include <memory>
#include <string>

#include "DisplayText.h"
#include "DocumentFormat.h"
#include "ExitStatus.h"
#include "TextWidth.h"
#include "UpgradeDocument.h"

namespace velmo::cli {
namespace {

std::string KindName(DocumentKind kind) { return kind == DocumentKind::Host ? "host (0x58)" : "application (0x85)"; }

}  // namespace

int RunInfo(const CommandLine& line, const CliStreams& streams) {
  std::unique_ptr<UpgradeDocument> document;
  const LoadResult load = UpgradeDocument::Open(line.document, document);
  if (!load.Loaded()) {
    std::fprintf(streams.err, "%s\n", load.message.c_str());
    return ExitStatusFor(Ending::DocumentRefused);
  }
  std::FILE* out = streams.out;
  std::fprintf(out, "Document:  %s\n", DisplayText(line.document).c_str());
  std::fprintf(out, "Kind:      %s\n", KindName(document->Kind()).c_str());
  std::fprintf(out, "Series:    <%u>\n", docformat::kSeriesNumber);
  std::fprintf(out, "Date:      %s\n", DisplayText(document->Date()).c_str());
  std::fprintf(out, "Version:   %s\n", DisplayText(document->Version()).c_str());
  std::fprintf(out, "Modules:   %zu\n\n", document->Modules().size());
  std::fprintf(out, "%5s  %-6s  %-32s  %6s  %10s  %10s  %10s\n", "Index", "Id", "Name", "Target", "Address", "Offset",
               "Length");
  std::size_t index = 0;
  for (const ModuleEntry& module : document->Modules()) {
    // The name column is padded by characters, not bytes, so that wide names line up.
    std::string name = DisplayText(module.name);
    std::fprintf(out, "%5zu  0x%04X  %s  %6u  0x%08X  0x%08X  %10u\n", index++, module.id, PadRight(name, 32).c_str(),
                 module.target, module.address, module.offset, module.length);
  }
  return kExitCompleted;
}

}  // namespace velmo::cli
