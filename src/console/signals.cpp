#include "console/signals.h"

// Not built yet.
void InstallSignalHandlers(void (*)()) {}
void HoldSignals() {}
void ReleaseSignals() {}
