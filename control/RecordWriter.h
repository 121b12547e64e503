#pragma once
// Where a front end keeps the records of its units: each one appended to a file.
#include <filesystem>
#include <functional>
#include <string>

#include "RecordingView.h"

namespace velmo {

// Appends each record to `file`. A record that cannot be kept goes to
// `complain` as "FILE: REASON; this unit is not recorded".
RecordingView::RecordWriter AppendRecordsTo(std::filesystem::path file,
                                            std::function<void(const std::string&)> complain);

}  // namespace velmo
