/*
 * Implements the info command: opens an upgrade document and prints its header and module table,
 * either as aligned text or as one JSON line. A refused document puts the loader's message on
 * stderr and returns the DocumentRefused status (3); otherwise the command returns 0. In text mode
 * each module row has fixed-width figures followed by the name. Only the name is shortened with
 * "...", so that the row fits the terminal width, which is never taken as narrower than 80
 * columns.
 */
#include "InfoCommand.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "DisplayText.h"
#include "DocumentFormat.h"
#include "ExitStatus.h"
#include "JsonLineWriter.h"
#include "Terminal.h"
#include "TextWidth.h"
#include "UnitRecordJson.h"
#include "UpgradeDocument.h"

namespace velmo::cli {
namespace {

constexpr std::size_t kInfoColumns = 80;  // the narrowest terminal the table is laid out for
constexpr std::string_view kCut = "...";

std::string KindName(DocumentKind kind) { return kind == DocumentKind::Host ? "host (0x58)" : "application (0x85)"; }

// Cut by characters, not bytes, so that wide names are never split inside one.
std::string FitName(const std::string& name, std::size_t width) {
  // A name that already fits is returned unchanged. Otherwise room is kept for the dots: a width
  // of 10 keeps 7 columns of name plus "...".
  if (DisplayWidth(name) <= width) return name;
  // A width of three or less leaves no room for any character, so the name is dropped instead of
  // showing the dots alone.
  return width > kCut.size() ? FitWidth(name, width - kCut.size()) + std::string(kCut) : std::string();
}

void WriteJson(const std::string& path, const UpgradeDocument& document, std::FILE* out) {
  using json = nlohmann::ordered_json;
  json modules = json::array();
  // Indices count from 0 in document order, the same numbering as the text table.
  std::size_t index = 0;
  for (const ModuleEntry& module : document.Modules()) {
    modules.push_back({{"index", index++},
                       {"id", module.id},
                       {"name", DisplayText(module.name)},
                       {"target", module.target},
                       {"address", module.address},
                       {"offset", module.offset},
                       {"length", module.length}});
  }
  // The whole document goes out as a single object on one line, and ordered_json keeps the keys in
  // the order they are inserted here.
  JsonLineWriter(out).Write({{"document", path},
                             {"kind", DocumentKindName(document.Kind())},
                             {"series", docformat::kSeriesNumber},
                             {"date", DisplayText(document.Date())},
                             {"version", DisplayText(document.Version())},
                             {"modules", modules}});
}

}  // namespace

int RunInfo(const CommandLine& line, const CliStreams& streams) {
  std::unique_ptr<UpgradeDocument> document;
  const LoadResult load = UpgradeDocument::Open(line.document, document);
  if (!load.Loaded()) {
    std::fprintf(streams.err, "%s\n", load.message.c_str());
    // Nothing is written to the output stream on refusal, so a script sees only the status and the
    // stderr message.
    return ExitStatusFor(Ending::DocumentRefused);
  }
  std::FILE* out = streams.out;
  if (line.json) {
    WriteJson(line.document, *document, out);
    return kExitCompleted;
  }
  std::fprintf(out, "Document:  %s\n", DisplayText(line.document).c_str());
  std::fprintf(out, "Kind:      %s\n", KindName(document->Kind()).c_str());
  std::fprintf(out, "Series:    <%u>\n", docformat::kSeriesNumber);
  std::fprintf(out, "Date:      %s\n", DisplayText(document->Date()).c_str());
  std::fprintf(out, "Version:   %s\n", DisplayText(document->Version()).c_str());
  std::fprintf(out, "Modules:   %zu\n\n", document->Modules().size());
  // The name goes last and is the one column cut to fit: every figure stays whole.
  const std::size_t columns =
      std::max(kInfoColumns, IsTerminal(out) ? static_cast<std::size_t>(TerminalColumns(out)) : 0);
  std::fprintf(out, "%5s  %-6s  %6s  %10s  %10s  %10s  Name\n", "Index", "Id", "Target", "Address", "Offset", "Length");
  std::size_t index = 0;
  for (const ModuleEntry& module : document->Modules()) {
    char figures[96];
    // snprintf returns the printed width, normally 59 columns, which leaves 21 for the name in an
    // 80-column layout. A figure wider than its field widens the row and narrows the name instead.
    const int width = std::snprintf(figures, sizeof figures, "%5zu  0x%04X  %6u  0x%08X  0x%08X  %10u  ", index++,
                                    module.id, module.target, module.address, module.offset, module.length);
    const std::string name = FitName(DisplayText(module.name), columns - static_cast<std::size_t>(width));
    std::fprintf(out, "%s%s\n", figures, name.c_str());
  }
  return kExitCompleted;
}

}  // namespace velmo::cli
