/*
 * Checks the text of the run log and how it reaches a file. Records filled in by hand go through
 * RunLogLine for the run's own line and RunLogText for that line with the hosts given up below it,
 * while AppendRunLog writes plain strings to a file in a scratch folder. The expected strings are
 * exact, so a change of spacing or rounding fails here.
 */
#include "history/run_log.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "files/files.h"
#include "scratch_dir.h"
#include "text/datetime.h"

namespace tallix {
namespace {

TEST(RunLog, OneLinePerRunWithHowItEnded) {
  const double started = EncodeDateTime({.year = 2026,
                                         .month = 12,
                                         .day = 22,
                                         .hour = 2,
                                         .minute = 0,
                                         .second = 1,
                                         .millisecond = 0});
  RunRecord ok;
  ok.started = started;
  ok.hostsSurveyed = 40;
  ok.givenUp = 3;
  ok.linesAdded = 12;
  ok.linesChanged = 5;
  ok.seconds = 9.844;
  EXPECT_EQ(RunLogLine(ok),
            "2026-12-22 02:00:01  hosts surveyed: 40, given up: 3, lines added: 12, changed: 5, "
            "duration: 9.84 s");
  RunRecord stopped = ok;
  stopped.stopped = true;
  // The time takes 19 characters, so the 12 after it are two blanks, "stopped;", a blank and the
  // first letter of the usual counts.
  EXPECT_EQ(RunLogLine(stopped).substr(19, 12), "  stopped; h");
  RunRecord failed;
  failed.started = started;
  // CR, LF and tab each turn into one blank, which keeps a failure of several lines on the run's
  // single line.
  failed.failure = "Cannot open\r\nfile\t\"x\".";
  EXPECT_EQ(
      RunLogLine(failed),
      "2026-12-22 02:00:01  failed: Cannot open  file \"x\".; hosts surveyed: 0, given up: 0, "
      "lines added: 0, changed: 0, duration: 0.00 s");
}

TEST(RunLog, HostsGivenUpFollowTheRunsLineOneLineEach) {
  RunRecord run;
  run.givenUp = 2;
  run.givenUpItems = {"pc-store: соединение с pc-store: Сервер RPC недоступен (0x800706BA)",
                      "10.0.0.7: Win32_BIOS: Отказано\r\nв доступе\t(0x80070005)"};
  const std::string text = RunLogText(run);
  // The 2 is the CR LF between lines; the last line carries none, since AppendRunLog adds its own.
  EXPECT_EQ(text.substr(0, RunLogLine(run).size() + 2), RunLogLine(run) + "\r\n");
  EXPECT_EQ(text.substr(RunLogLine(run).size() + 2),
            "  given up: pc-store: соединение с pc-store: Сервер RPC недоступен (0x800706BA)\r\n"
            "  given up: 10.0.0.7: Win32_BIOS: Отказано  в доступе (0x80070005)");
  RunRecord none;
  EXPECT_EQ(RunLogText(none), RunLogLine(none));
}

TEST(RunLog, AppendsCrLfLinesAndNamesALogThatCannotBeOpened) {
  testing::ScratchDir scratch;
  const std::string log = scratch.File("журнал.log");
  AppendRunLog(log, "first");
  AppendRunLog(log, "second");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(log, bytes));
  EXPECT_EQ(bytes, "first\r\nsecond\r\n");

  try {
    AppendRunLog(scratch.Folder(), "line");  // a folder
    FAIL() << "a folder taken as the log";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find(scratch.Folder()), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tallix
