/*
 * Parses the command line before any application object exists, so help, version and usage errors
 * print to the console and exit at once. Only valid options without help or version build the
 * application and run it.
 */
#include <cstdio>

#include "BuildVersion.h"
#include "Velmo.h"

int main(int argc, char** argv) {
  // Options first: help and usage errors need no display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QString error;
  const std::optional<velmo::AppOptions> options = velmo::AppOptions::Parse(arguments, error);
  if (!options) {
    std::fprintf(stderr, "velmo: %s\n", qPrintable(error));
    // Exit status 2 marks a usage error, apart from the 0 of help and version.
    return 2;
  }
  if (!options->help.isEmpty()) {
    std::fputs(qPrintable(options->help), stdout);
    return 0;
  }
  if (options->version) {
    std::fputs(velmo::VersionText("velmo").c_str(), stdout);
    return 0;
  }
  velmo::CVelmoApp app(argc, argv);
  return app.InitInstance(*options);
}
