/*
 * Creates the application from the command line and returns the result of InitInstance as the exit
 * status.
 */
#include "Velmo.h"

int main(int argc, char** argv) {
  velmo::CVelmoApp app(argc, argv);
  return app.InitInstance();
}
