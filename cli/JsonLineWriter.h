#pragma once
// Newline-delimited JSON on one stream that the sessions of several ports
// share: each object is written and flushed whole under a lock, so a script
// reading the stream sees every line complete and as soon as it happens.
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

namespace velmo::cli {

class JsonLineWriter {
 public:
  explicit JsonLineWriter(std::FILE* out) : out_(out) {}

  // Any thread.
  void Write(const nlohmann::ordered_json& object);

 private:
  std::mutex mutex_;
  std::FILE* out_;
};

}  // namespace velmo::cli
