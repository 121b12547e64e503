/*
 * Turns the program's arguments into AppOptions through QCommandLineParser. The application's own
 * options are declared visibly. Qt's platform options are declared as hidden, so the parser
 * accepts them instead of rejecting them as unknown. Help comes before version, and version comes
 * before the presets. Positional arguments are refused, and the screenshot delay is checked both
 * for its range and for a matching --screenshot.
 */
#include "AppOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace velmo {
namespace {

// Qt's own options, which the application object takes from the command line
// itself: accepted here and passed on untouched.
struct QtOption {
  const char* name;
  const char* value;  // nullptr for a switch
  const char* what;
};
// Each row becomes a hidden parser option and a line of the --help-all text. A row whose value is
// null is a switch; any other row takes one argument whose name is the value.
constexpr QtOption kQtOptions[] = {
    {"platform", "NAME", "the platform plugin: xcb, wayland, offscreen ..."},
    {"platformpluginpath", "PATH", "where platform plugins are looked for"},
    {"platformtheme", "NAME", "the platform theme"},
    {"plugin", "NAME", "an additional plugin to load"},
    {"display", "DISPLAY", "the X display"},
    {"geometry", "GEOMETRY", "the window's size and place"},
    {"qwindowgeometry", "GEOMETRY", "the window's size and place"},
    {"title", "TITLE", "the window's title"},
    {"qwindowtitle", "TITLE", "the window's title"},
    {"icon", "FILE", "the window's icon"},
    {"qwindowicon", "FILE", "the window's icon"},
    {"name", "NAME", "the application's name for the window system"},
    {"session", "ID", "restore the session ID"},
    {"style", "STYLE", "the widget style: fusion, windows ..."},
    {"stylesheet", "FILE", "a style sheet"},
    {"reverse", nullptr, "lay the window out right to left"},
    {"widgetcount", nullptr, "count the widgets left at exit"},
    {"nograb", nullptr, "never grab the mouse or keyboard"},
    {"dograb", nullptr, "grab even under a debugger"},
    {"sync", nullptr, "run X11 synchronously"},
};

// Pads "-name <VALUE>" to 34 characters before the description. For example, "  -platform <NAME>"
// is 18 characters long, so 16 spaces follow it.
QString QtOptionsHelp() {
  QString text = QStringLiteral("\nQt's own options (passed on to Qt):\n");
  for (const QtOption& option : kQtOptions) {
    QString line = QStringLiteral("  -%1").arg(QLatin1String(option.name));
    if (option.value != nullptr) line += QStringLiteral(" <%1>").arg(QLatin1String(option.value));
    text += line.leftJustified(34) + QLatin1String(option.what) + QLatin1Char('\n');
  }
  return text;
}

}  // namespace

std::optional<AppOptions> AppOptions::Parse(const QStringList& arguments, QString& error) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Writes program modules into a <128> series scanner."));
  // addHelpOption also declares --help-all, which gets no QCommandLineOption object of its own.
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
  // "-style fusion" is one option, as Qt reads it, not the letters s, t, y, l, e.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // Without these declarations, "-style fusion" or "-platform offscreen" would make parse fail and
  // end the run with an error.
  for (const QtOption& option : kQtOptions) {
    QCommandLineOption qtOption(QLatin1String(option.name), QLatin1String(option.what));
    if (option.value != nullptr) qtOption.setValueName(QLatin1String(option.value));
    qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(qtOption);
  }

  // The error is cleared first, so a successful parse leaves no stale message from an earlier
  // call.
  error.clear();
  // parse is used rather than process, because process would print and exit on errors and on help;
  // here both return to the caller.
  if (!parser.parse(arguments)) {
    error = parser.errorText();
    return std::nullopt;
  }
  AppOptions options;
  // --help-all is looked up by name, since it has no option object here.
  const bool helpAll = parser.isSet(QStringLiteral("help-all"));
  if (parser.isSet(help) || helpAll) {
    // Parsed before the application exists, which would name the program.
    options.help = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                             QFileInfo(arguments.value(0, QStringLiteral("velmo"))).fileName());
    // Only --help-all adds Qt's options; plain --help lists the application's own.
    if (helpAll) options.help += QtOptionsHelp();
    // Help returns before any other check, so "velmo --help extra" still shows help rather than an
    // argument error.
    return options;
  }
  if (parser.isSet(version)) {
    options.version = true;
    return options;
  }
  // Only the first stray argument is named in the message.
  if (!parser.positionalArguments().isEmpty()) {
    error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first());
    return std::nullopt;
  }

  // value() of an option that was not given is an empty QString, so an unset preset stays empty.
  options.port = parser.value(port);
  options.document = parser.value(document);
  options.start = parser.isSet(start);
  options.screenshot = parser.value(screenshot);
  if (parser.isSet(after)) {
    bool ok = false;
    // toInt fails on text such as "soon", and ok then stays false. "-1" parses, but the range
    // check below refuses it.
    options.screenshotAfterMs = parser.value(after).toInt(&ok);
    if (!ok || options.screenshotAfterMs < 0) {
      error = QStringLiteral("--screenshot-after needs a number of milliseconds, not \"%1\"").arg(parser.value(after));
      return std::nullopt;
    }
    // A delay without a file is refused, while --screenshot alone keeps the default delay of 0.
    if (options.screenshot.isEmpty()) {
      error = QStringLiteral("--screenshot-after needs --screenshot FILE");
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace velmo
