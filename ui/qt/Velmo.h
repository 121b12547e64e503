#pragma once
// The application: one main window, run modally for the whole run.
#include <QApplication>

#include "AppOptions.h"

namespace velmo {

class CVelmoDlg;

class CVelmoApp final : public QApplication {
  Q_OBJECT

 public:
  CVelmoApp(int& argc, char** argv);

  // Builds the main window, runs it and returns the exit status once it is closed.
  int InitInstance(const AppOptions& options);

 private:
  void ScheduleScreenshot(CVelmoDlg& window, const AppOptions& options, bool& saved);
};

}  // namespace velmo
