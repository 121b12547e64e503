// velmo-icons DIR SIZE...: the window's icon as DIR/SIZExSIZE/apps/velmo.png,
// the layout of the desktop's icon theme. Run at build time for the package.
#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include "Artwork.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kLargestSide = 1024;

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList arguments = QGuiApplication::arguments();
  if (arguments.size() < 3) {
    std::fputs("Usage: velmo-icons DIR SIZE...\n", stderr);
    return kUsageError;
  }
  for (qsizetype i = 2; i < arguments.size(); ++i) {
    bool ok = false;
    const int side = arguments[i].toInt(&ok);
    if (!ok || side < 1 || side > kLargestSide) {
      std::fprintf(stderr, "velmo-icons: \"%s\" is not a size from 1 to %d\n", qPrintable(arguments[i]), kLargestSide);
      return kUsageError;
    }
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments[1]).arg(side);
    const QString file = folder + QStringLiteral("/velmo.png");
    if (!QDir().mkpath(folder) || !velmo::Artwork::IconImage(side).save(file, "PNG")) {
      std::fprintf(stderr, "velmo-icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
