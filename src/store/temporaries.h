// The temporary files being written, kept where a signal handler can reach
// them: an ending signal or a crash removes them before the program goes.
#pragma once

namespace tickerhouse {

// Watches a temporary file from just before it is created until it is
// renamed or removed. Gives the ticket for UnwatchTemporaryFile, or -1 when
// every place is taken (the file is then not watched).
int WatchTemporaryFile(const char* path);
void UnwatchTemporaryFile(int ticket);
// Removes every watched file. Async-signal-safe: it only unlinks.
void RemoveWatchedTemporaries();

}  // namespace tickerhouse
