#include "Velmo.h"

#include <cstdio>
#include <filesystem>

#include <QTimer>

#include "DialogFont.h"
#include "ModuleListChooser.h"
#include "PortChoices.h"
#include "QtPresenter.h"
#include "SettingsFile.h"
#include "SettingsFolder.h"
#include "TerminationWatch.h"
#include "VelmoDlg.h"
#include "WindowPicture.h"

namespace velmo {
namespace {

constexpr int kScreenshotFailed = 1;

// The folder of CONFIG.INI and UPGRADES.JSONL by the one folder rule, given
// the README.TXT shipped beside the program (a build tree) or in its installed
// data folder when it has none.
std::filesystem::path ChooseSettingsFolder() {
  const SettingsFolder::Places places = SettingsFolder::OfThisProcess();
  const std::filesystem::path folder = SettingsFolder::Make(places);
  const std::filesystem::path instructions = SettingsFile::kInstructionsName;
  SettingsFolder::ProvideInstructions(
      folder, {places.programFolder / instructions, places.programFolder / ".." / "share" / "velmo" / instructions});
  return folder;
}

}  // namespace

CVelmoApp::CVelmoApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("velmo"));
  // Message boxes and the module list take the dialogs' font too.
  setFont(DialogFont());
}

int CVelmoApp::InitInstance(const AppOptions& options) {
  QtPresenter presenter;
  ModuleListChooser chooser(presenter);
  CVelmoDlg window(presenter, chooser, DiscoverPortChoices(), ChooseSettingsFolder());
  if (!options.port.isEmpty()) window.SetPortText(options.port);
  if (!options.document.isEmpty()) window.SetDocumentText(options.document);
  if (options.start) QTimer::singleShot(0, &window, [&window] { window.OnStart(); });
  bool screenshotSaved = true;
  if (!options.screenshot.isEmpty()) ScheduleScreenshot(window, options, screenshotSaved);

  const TerminationWatch termination([&window] { window.Terminate(); });
  window.exec();
  return screenshotSaved ? 0 : kScreenshotFailed;
}

void CVelmoApp::ScheduleScreenshot(CVelmoDlg& window, const AppOptions& options, bool& saved) {
  saved = false;
  QTimer::singleShot(options.screenshotAfterMs, &window, [&window, &saved, file = options.screenshot] {
    saved = WindowPicture(window).save(file, "PNG");
    if (!saved) std::fprintf(stderr, "velmo: could not write the screenshot %s\n", qPrintable(file));
    window.Terminate();  // closing in the middle of a write would ask the operator
  });
}

}  // namespace velmo
