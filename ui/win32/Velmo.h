#pragma once
// The application on Windows: one main window, run modally for the whole run.
namespace velmo {

class CVelmoApp {
 public:
  // Builds the main window, runs it and returns the exit status once it is closed.
  int InitInstance();
};

}  // namespace velmo
