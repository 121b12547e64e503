/*
 * Builds the record writer as a closure that owns its file path and complaint callback, appending
 * one line per record.
 */
#include "RecordWriter.h"

#include "LineAppend.h"
#include "UnitRecordJson.h"

namespace velmo {

RecordingView::RecordWriter AppendRecordsTo(std::filesystem::path file,
                                            std::function<void(const std::string&)> complain) {
  return [file = std::move(file), complain = std::move(complain)](const UnitRecord& record) {
    const AppendResult result = AppendLine(file, RecordLine(record));
    // With no complain callback, a failed append is dropped without a word.
    if (!result.ok && complain) complain(file.string() + ": " + result.reason + "; this unit is not recorded");
  };
}

}  // namespace velmo
