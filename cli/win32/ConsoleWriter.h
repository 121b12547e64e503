#pragma once
// UTF-8 text to a console as UTF-16 through WriteConsoleW, so that names in
// any script show whatever the console's code page. The text may arrive in
// pieces that cut a character in two: the cut part waits for the rest.
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "ConsoleSystem.h"

namespace velmo::cli {

class ConsoleWriter {
 public:
  ConsoleWriter(ConsoleSystem system, HANDLE console) : system_(std::move(system)), console_(console) {}

  // False when the console refused the text.
  bool Write(std::string_view utf8);
  // What is left of a cut character at the end, shown as a replacement mark.
  bool Finish();

 private:
  bool Show(std::string_view utf8);

  ConsoleSystem system_;
  HANDLE console_;
  std::string cut_;  // the start of a character whose other bytes are still to come
};

}  // namespace velmo::cli
