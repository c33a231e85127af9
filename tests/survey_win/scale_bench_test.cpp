// Benchmark-style runs of the real tallixctl under Wine, printing their figures (the README
// keeps them): a survey of 40 hosts, 30 of them switched off, one host after the other and
// 16 at once; and the changes between two stores of 1,000 hosts.
#include <windows.h>
#include <gtest/gtest.h>
#include <process.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../ctl/run_ctl.h"
#include "model/catalogue.h"
#include "model/tallix.h"
#include "scratch_dir.h"
#include "silent_hosts.h"
#include "store/codec.h"
#include "store/store.h"
#include "tree_builder.h"

namespace tallix {
namespace {

namespace fs = std::filesystem;
using testing::Utf8;

class ScaleBench : public ::testing::Test {
 protected:
  // Seconds of one tallixctl run; the run must succeed.
  double Timed(const std::vector<std::string>& args, std::string* out = nullptr) {
    // Each run's output files of its own.
    const fs::path outputs = folder / ("run" + std::to_string(++runs));
    fs::create_directories(outputs);
    const auto start = std::chrono::steady_clock::now();
    const CtlResult r = RunCtl(Utf8(outputs), args);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out, "") << r.err;
    if (out) *out = r.out;
    return seconds;
  }

  testing::ScratchDir scratch_;
  const fs::path& folder = scratch_.Path();
  int runs = 0;
};

std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

TEST_F(ScaleBench, FortyHostsThirtyOfThemOffOneAfterTheOtherAndSixteenAtOnce) {
  testing::SilentHosts silent(30);
  const char* local[] = {".", "localhost", "LOCALHOST", "LocalHost", "127.0.0.1"};
  const std::string inTurn = Utf8(folder / "in-turn.dat"), atOnce = Utf8(folder / "at-once.dat");
  {
    TTallix root;
    UseStoreCodec(root);
    // The silent hosts spread among the local ones, as switched-off machines are.
    size_t next = 0;
    for (int i = 0; i < 40; ++i) {
      const bool isLocal = i % 4 == 0;
      const std::string name = isLocal ? local[(i / 4) % 5] : silent.Addresses()[next++];
      THost* h = testing::AddHost(root, {.name = name, .caption = name, .enabled = true});
      LoadPropertyList(*h, "WMI.lst");
      for (TContainer* c : h->Children()) c->Enabled = true;
    }
    SaveToFile(root, inTurn, true);
    SaveToFile(root, atOnce, true);
  }
  std::string outInTurn, outAtOnce;
  const double one = Timed({"survey", inTurn, "--parallel", "1"}, &outInTurn);
  const double sixteen = Timed({"survey", atOnce, "--parallel", "16"}, &outAtOnce);
  std::printf(
      "survey of 40 hosts (30 silent, 10 local, every class of WMI.lst):\n"
      "  --parallel 1:  %.2f s\n  --parallel 16: %.2f s\n  ratio: %.1f\n",
      one, sixteen, one / sixteen);
  std::printf("  %s\n", LastLine(outAtOnce).c_str());
  EXPECT_EQ(LastLine(outInTurn), LastLine(outAtOnce));
  EXPECT_NE(outAtOnce.find("hosts surveyed: 40, given up: 30,"), std::string::npos);
}

// 200 hosts, 180 of them switched off, at the default --parallel 8: the silent hosts are found
// by one sweep of their WMI port before any host is connected, so together they cost one
// probe's 2 s instead of 2 s each on one of eight host threads (about 47 s).
TEST_F(ScaleBench, TwoHundredHostsOneHundredEightyOfThemOffAtTheDefaultParallel) {
  testing::SilentHosts silent(180);
  const std::string store = Utf8(folder / "two-hundred.dat");
  {
    TTallix root;
    UseStoreCodec(root);
    size_t next = 0;
    for (int i = 0; i < 200; ++i) {
      const std::string name = i % 10 == 0 ? "." : silent.Addresses()[next++];
      THost* h = testing::AddHost(root, {.name = name, .caption = name, .enabled = true});
      LoadPropertyList(*h, "WMI.lst");
      for (TContainer* c : h->Children()) c->Enabled = true;
    }
    SaveToFile(root, store, true);
  }
  std::string out;
  const double seconds = Timed({"survey", store}, &out);
  std::printf("survey of 200 hosts (180 silent, 20 local), default --parallel 8: %.2f s\n  %s\n",
              seconds, LastLine(out).c_str());
  EXPECT_NE(out.find(": 200"), std::string::npos) << LastLine(out);
}

// A tree of 1,000 hosts x 10 classes x 10 properties x 4 lines (400,000 lines); `changed`
// alters one line in every hundred and replaces ten hosts.
void SaveBigStore(const std::string& path, bool changed) {
  TTallix root;
  UseStoreCodec(root);
  long long line = 0;
  for (int h = 0; h < 1000; ++h) {
    const std::string name = (changed && h % 100 == 7 ? "new" : "host") + std::to_string(h);
    THost* host = testing::AddHost(root, {.name = name, .caption = "Сервер", .enabled = true});
    for (int c = 0; c < 10; ++c) {
      TItem* item = testing::AddClass(*host, {.name = "Win32_Class" + std::to_string(c)});
      for (int p = 0; p < 10; ++p) {
        std::vector<std::string> lines;
        for (int l = 0; l < 4; ++l, ++line)
          lines.push_back("value " + std::to_string(l) + " of property " + std::to_string(p) +
                          (changed && line % 100 == 42 ? " изменено" : " в кириллице"));
        testing::AddValue(*item, {.name = "Property" + std::to_string(p), .values = lines});
      }
    }
  }
  SaveToFile(root, path, true);
}

TEST_F(ScaleBench, ChangesOfTwoThousandHostStores) {
  const std::string before = Utf8(folder / "before.dat"), after = Utf8(folder / "after.dat");
  SaveBigStore(before, false);
  SaveBigStore(after, true);
  std::string out;
  const double text = Timed({"changes", before, after}, &out);
  const std::string summary = LastLine(out);
  const double csv = Timed({"changes", "--csv", before, after});
  std::printf(
      "tallixctl changes of two stores of 1,000 hosts (400,000 lines each):\n"
      "  text: %.2f s (%zu bytes)\n  csv:  %.2f s\n  %s\n",
      text, out.size(), csv, summary.c_str());
  EXPECT_EQ(summary, "hosts added: 10, removed: 10; lines added: 0, removed: 0, changed: 3960");
}

}  // namespace
}  // namespace tallix
