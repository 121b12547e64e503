#include "AppOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace velmo {

std::optional<AppOptions> AppOptions::Parse(const QStringList& arguments, QString& error) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Writes program modules into a <128> series scanner."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version(QStringLiteral("version"),
                                   QStringLiteral("Show the version and the commit it was built from."));
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Serial port to preset."),
                                QStringLiteral("PATH"));
  const QCommandLineOption document(QStringLiteral("document"), QStringLiteral("Upgrade document to preset."),
                                    QStringLiteral("PATH"));
  const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("Press Start once the window is up."));
  const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                      QStringLiteral("Save a PNG of the window, then end the run."),
                                      QStringLiteral("FILE"));
  const QCommandLineOption after(QStringLiteral("screenshot-after"),
                                 QStringLiteral("Milliseconds from start-up to the screenshot (default 0)."),
                                 QStringLiteral("MS"));
  parser.addOptions({version, port, document, start, screenshot, after});

  error.clear();
  if (!parser.parse(arguments)) {
    error = parser.errorText();
    return std::nullopt;
  }
  AppOptions options;
  if (parser.isSet(help)) {
    // Parsed before the application exists, which would name the program.
    options.help = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                             QFileInfo(arguments.value(0, QStringLiteral("velmo"))).fileName());
    return options;
  }
  if (parser.isSet(version)) {
    options.version = true;
    return options;
  }
  if (!parser.positionalArguments().isEmpty()) {
    error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
    return std::nullopt;
  }

  options.port = parser.value(port);
  options.document = parser.value(document);
  options.start = parser.isSet(start);
  options.screenshot = parser.value(screenshot);
  if (parser.isSet(after)) {
    bool ok = false;
    options.screenshotAfterMs = parser.value(after).toInt(&ok);
    if (!ok || options.screenshotAfterMs < 0) {
      error = QStringLiteral("--screenshot-after needs a number of milliseconds, not \"%1\"").arg(parser.value(after));
      return std::nullopt;
    }
    if (options.screenshot.isEmpty()) {
      error = QStringLiteral("--screenshot-after needs --screenshot FILE");
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace velmo
