#include "app_object.h"

// The one application object.
static CQuildorApp theApp;

int main(int argc, char* argv[]) { return theApp.Run(argc, argv); }
