#pragma once
// The window's command line: presets for a rehearsal and a screenshot for the
// documentation. Without options the window starts as the operator left it.
#include <optional>

#include <QString>
#include <QStringList>

namespace velmo {

struct AppOptions {
  QString port;        // preset of the COM port list: a listed or a typed path
  QString document;    // preset of the path box
  bool start = false;  // press Start once the window is up
  QString screenshot;  // PNG of the window, taken `screenshotAfterMs` after start-up; then the run ends
  int screenshotAfterMs = 0;
  QString help;          // --help: this text instead of a window
  bool version = false;  // --version: the version instead of a window

  // The options of `arguments` (the program's name first); none, with `error`
  // saying why, when they cannot be used.
  static std::optional<AppOptions> Parse(const QStringList& arguments, QString& error);
};

}  // namespace velmo
