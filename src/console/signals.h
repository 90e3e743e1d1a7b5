// SIGINT, SIGTERM, SIGHUP and SIGQUIT: the terminal is restored, the game's
// temporary files are removed and the program ends with 128 + n, except while
// the record files are written, when the signal waits until the last file
// stands.
#pragma once

namespace tickerhouse {

// Installs the handlers. `restoreTerminal` is async-signal-safe work that puts
// the terminal back as it was (it may be null in plain mode).
void InstallSignalHandlers(void (*restoreTerminal)());
// Holds the ending signals for as long as it lives, around the writing of
// the record files: one that comes meanwhile takes effect as it goes. Holds
// nest: the signals are let go when the outermost one goes.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}  // namespace tickerhouse
