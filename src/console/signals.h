// SIGINT, SIGTERM, SIGHUP and SIGQUIT: the terminal is restored, the game's
// temporary files are removed and the program ends with 128 + n, except while
// the record files are written, when the signal waits until the last file
// stands.
#pragma once

// Installs the handlers. `restoreTerminal` is async-signal-safe work that puts
// the terminal back as it was (it may be null in plain mode).
void InstallSignalHandlers(void (*restoreTerminal)());
// Around the writing of the record files.
void HoldSignals();
void ReleaseSignals();

// A temporary file that an ending signal or a crash removes before the
// program goes: watched from just before it is created until it is renamed
// or removed. Gives the ticket for UnwatchTemporaryFile, or -1 when every
// place is taken (the file is then not watched).
int WatchTemporaryFile(const char* path);
void UnwatchTemporaryFile(int ticket);
