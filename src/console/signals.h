// SIGINT, SIGTERM, SIGHUP and SIGQUIT: the terminal is restored, the game's
// temporary files are removed and the program ends with 128 + n, except while
// the record files are written, when the signal waits until the last file
// stands.
#pragma once

namespace tickerhouse {

// Installs the handlers. `restoreTerminal` is async-signal-safe work that puts
// the terminal back as it was (it may be null in plain mode).
void InstallSignalHandlers(void (*restoreTerminal)());
// Around the writing of the record files.
void HoldSignals();
void ReleaseSignals();

}  // namespace tickerhouse
