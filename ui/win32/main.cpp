/*
 * Windows entry point: the process exit code is whatever the application object's InitInstance
 * returns.
 */
#include <windows.h>

#include "Velmo.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  velmo::CVelmoApp app;
  return app.InitInstance();
}
