#include "JsonLineWriter.h"

#include <string>

namespace velmo::cli {

void JsonLineWriter::Write(const nlohmann::ordered_json& object) {
  // Texts are UTF-8 already; a stray byte (a file name) must not cost the event.
  const std::string line = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  const std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

}  // namespace velmo::cli
