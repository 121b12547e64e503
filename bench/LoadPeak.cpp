/*
 * Measures a document load in a separate process: MeasureLoadPeak starts this same executable with
 * --load-peak, that process's LoadAndReport loads the file and prints one line, either "ok before
 * peak modules seconds" or "error ...", and the parent parses that line into a LoadPeak.
 */
#include "LoadPeak.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "DocumentLoader.h"
#include "Figures.h"
#include "UpgradeDocument.h"

namespace velmo::bench {

int LoadAndReport(const std::string& path) {
  // Read before the loader exists, so the peak minus this value is the growth that loading caused.
  const std::uint64_t before = ResidentKiB();
  const Clock::time_point start = Clock::now();
  DocumentLoader loader;
  const LoadResult loaded = loader.Load(path);
  const double seconds = Seconds(Clock::now() - start);
  if (!loader.Document()) {
    std::printf("error %s\n", loaded.message.c_str());
    return 1;
  }
  std::printf("ok %llu %llu %zu %.6f\n", static_cast<unsigned long long>(before),
              static_cast<unsigned long long>(PeakResidentKiB()), loader.Document()->Modules().size(), seconds);
  return 0;
}

LoadPeak MeasureLoadPeak(const std::string& path) {
  LoadPeak peak;
  char self[PATH_MAX];
  // readlink does not terminate the text, so one byte is kept free for the zero written below.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {"cannot find this program's own path"};
  self[length] = '\0';
  // The shell runs the command; the program path and the document path are both wrapped in single
  // quotes.
  const std::string command = "'" + std::string(self) + "' --load-peak '" + path + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> child(popen(command.c_str(), "r"), pclose);
  if (!child) return {"cannot start " + command};
  char line[512] = {};
  if (!std::fgets(line, sizeof line, child.get())) return {"no answer from " + command};
  unsigned long long before = 0, peakKiB = 0;
  // Any line that does not fill all four fields, including the child's "error" line, is reported
  // as a failed load.
  if (std::sscanf(line, "ok %llu %llu %zu %lf", &before, &peakKiB, &peak.modules, &peak.seconds) != 4) {
    return {std::string("the load failed: ") + line};
  }
  peak.beforeKiB = before;
  peak.peakKiB = peakKiB;
  return peak;
}

}  // namespace velmo::bench
