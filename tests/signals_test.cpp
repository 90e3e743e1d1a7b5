/*
 * Checks in child processes that a signal runs the restore callback, removes the temporary files
 * still being watched and then ends the process by that same signal. While a SignalsHeld exists
 * the signal waits, and it takes effect when the outermost one goes. Each child installs the
 * handlers before it raises anything; the lines after the point where it should die only give away
 * a child that lived on.
 */
#include "console/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "store/temporaries.h"
#include "support/temp_folder.h"

namespace tickerhouse {

namespace {

// Runs inside a signal handler, where write is allowed but streams and printf are not. The size
// leaves out the closing null.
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
  // The pattern is anchored at both ends, so a second "restored" or a "survived" on standard error
  // fails the test, as does a normal exit.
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
  // The order of the two texts is the proof: the signal is raised first, yet "restored" comes
  // after "records written".
  EXPECT_EXIT(
      {
        InstallSignalHandlers(&SayRestored);
        {
          const SignalsHeld held;
          raise(SIGTERM);
          Say("records written\n", 16);
        }
        Say("survived\n", 9);
        _exit(0);
      },
      testing::KilledBySignal(SIGTERM), "^records written\nrestored\n$");
}

TEST(SignalsDeathTest, NestedHoldsLetGoWithTheOutermost) {
  // The signal arrives under both holds. "still held" is printed when inner is gone but outer is
  // not, so the end of inner must not let the signal through.
  EXPECT_EXIT(
      {
        InstallSignalHandlers(&SayRestored);
        {
          const SignalsHeld outer;
          {
            const SignalsHeld inner;
            raise(SIGTERM);
          }
          Say("still held\n", 11);
        }
        Say("survived\n", 9);
        _exit(0);
      },
      testing::KilledBySignal(SIGTERM), "^still held\nrestored\n$");
}

TEST(SignalsDeathTest, WithoutASignalReleaseChangesNothing) {
  // Exit code 3 differs from the 0 of the other children, so only reaching this very _exit passes.
  EXPECT_EXIT(
      {
        InstallSignalHandlers(&SayRestored);
        { const SignalsHeld held; }
        Say("went on\n", 8);
        _exit(3);
      },
      testing::ExitedWithCode(3), "^went on\n$");
}

TEST(SignalsDeathTest, ASignalRemovesTheTemporaryFilesBeingWritten) {
  TempFolder dir;
  const std::string watched = dir.File("TICKR4.SAV.tmp1-0");
  const std::string done = dir.File("TICKR4.TXT.tmp1-0");
  const std::string other = dir.File("TICKR4.TXT");
  // The finished file is unwatched before the signal and the record file is never watched, so both
  // must remain. Each watch begins before its file is created, which leaves no stretch of the
  // writing uncovered.
  EXPECT_EXIT(
      {
        InstallSignalHandlers(nullptr);
        const int finished = WatchTemporaryFile(done.c_str());
        PutBytes(done, "renamed by now");
        UnwatchTemporaryFile(finished);
        WatchTemporaryFile(watched.c_str());
        PutBytes(watched, "half a save");
        PutBytes(other, "a record file");
        raise(SIGHUP);
        _exit(0);
      },
      testing::KilledBySignal(SIGHUP), "");
  // What the child wrote stays on disk after its death, so the parent can list it.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"TICKR4.TXT", "TICKR4.TXT.tmp1-0"}));
}

}  // namespace

}  // namespace tickerhouse
