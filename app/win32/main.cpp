#include "app_object.h"

// The one application object.
static CQuildorApp theApp;

// The command line is not read.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) { return theApp.Run(showCommand); }
