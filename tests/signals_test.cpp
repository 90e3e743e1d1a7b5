#include "console/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

namespace {

void SayRestored() {
  const char text[] = "restored\n";
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, text, sizeof text - 1);
}

void Say(const char* text, std::size_t length) {
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, text, length);
}

// In a child: the handlers installed, the signal raised; the child must say
// "restored" and then die of the signal itself.
void ExpectRestoredAndKilled(int sig) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers(&SayRestored);
        raise(sig);
        Say("survived\n", 9);
        _exit(0);
      },
      testing::KilledBySignal(sig), "^restored\n$");
}

TEST(SignalsDeathTest, ASignalRestoresTheTerminalAndEndsWithItsDefault) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ExpectRestoredAndKilled(sig);
}

TEST(SignalsDeathTest, ACrashRestoresTheTerminalToo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers report crashes themselves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizers report crashes themselves";
#endif
#endif
  for (int sig : {SIGSEGV, SIGABRT, SIGFPE}) ExpectRestoredAndKilled(sig);
}

TEST(SignalsDeathTest, AHeldSignalWaitsForTheRecordsToStand) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers(&SayRestored);
        HoldSignals();
        raise(SIGTERM);
        Say("records written\n", 16);
        ReleaseSignals();
        Say("survived\n", 9);
        _exit(0);
      },
      testing::KilledBySignal(SIGTERM), "^records written\nrestored\n$");
}

TEST(SignalsDeathTest, WithoutASignalReleaseChangesNothing) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers(&SayRestored);
        HoldSignals();
        ReleaseSignals();
        Say("went on\n", 8);
        _exit(3);
      },
      testing::ExitedWithCode(3), "^went on\n$");
}

}  // namespace
