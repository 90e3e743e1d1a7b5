#include "console/signals.h"

#include <signal.h>
#include <unistd.h>

#include "store/temporaries.h"

namespace tickerhouse {

namespace {

// The one piece of global state of the program: a signal handler has no other
// way to reach the terminal.
void (*volatile gRestoreTerminal)() = nullptr;
int gHoldDepth = 0;

// SIGQUIT too: Ctrl-\ is a key any player may press, and it must not leave
// the terminal without echo.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A crash must not leave the terminal raw either. These are never held.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Under the sanitizers their own crash reports matter more.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCatchCrashes = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCatchCrashes = false;
#else
constexpr bool kCatchCrashes = true;
#endif
#else
constexpr bool kCatchCrashes = true;
#endif

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

// Only async-signal-safe calls: the restore routine writes saved strings and
// sets saved modes; then the signal ends the program with its default action,
// so the shell sees 128 + n.
void OnEndingSignal(int sig) {
  void (*restore)() = gRestoreTerminal;
  if (restore != nullptr) restore();
  RemoveWatchedTemporaries();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
}

// The handler was installed with SA_RESETHAND, so raising the signal again
// ends the program the default way (with its core dump, if any).
void OnCrashSignal(int sig) {
  void (*restore)() = gRestoreTerminal;
  if (restore != nullptr) restore();
  RemoveWatchedTemporaries();
  raise(sig);
}

}  // namespace

void InstallSignalHandlers(void (*restoreTerminal)()) {
  gRestoreTerminal = restoreTerminal;
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  // While one ending signal is handled the others wait.
  action.sa_mask = EndingSignalSet();
  action.sa_flags = 0;
  for (int sig : kEndingSignals) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
  if (!kCatchCrashes) return;
  struct sigaction crash {};
  crash.sa_handler = OnCrashSignal;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (int sig : kCrashSignals) sigaction(sig, &crash, nullptr);
}

// While held, the kernel keeps a signal pending: it takes effect, restoring
// the terminal and ending the program, the moment it is released.
SignalsHeld::SignalsHeld() {
  if (gHoldDepth++ > 0) return;
  const sigset_t set = EndingSignalSet();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

SignalsHeld::~SignalsHeld() {
  if (--gHoldDepth > 0) return;
  const sigset_t set = EndingSignalSet();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace tickerhouse
