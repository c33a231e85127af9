// How long ShowTree takes for a large tree: 1,000 hosts x 10 classes with 40,000 value lines.
// Prints the figure; the target (under 2 s under Wine) is watched here, not asserted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "gui_harness.h"
#include "model/hash.h"

namespace tallix::test {
namespace {

TEST(ShowTreeBench, ThousandHostsTenClassesFortyThousandLines) {
  AppUnderTest app([](TempFolder&, ScriptedDialogs& d) { d.answers = {IDCANCEL}; });
  TTallix& root = app.Window().Root();
  for (int h = 0; h < 1000; ++h) {
    auto* host = root.Add<THost>();
    host->Name = host->Caption = "host-" + std::to_string(h);
    host->Enabled = h % 2 == 0;
    for (int c = 0; c < 10; ++c) {
      auto* item = host->Add<TItem>();
      item->Name = item->Caption = "Win32_Class" + std::to_string(c);
      item->Enabled = c % 3 == 0;
      // Two properties with two instances each: four value lines and one separator.
      for (int v = 0; v < 2; ++v) {
        auto* value = item->Add<TValue>();
        value->Name = value->Caption = "Property" + std::to_string(v);
        for (int i = 0; i < 2; ++i) {
          const std::string line = "value " + std::to_string(h * 100 + c * 10 + i);
          value->Values.Add(line, UniqueStrHash(line, value->Values));
        }
      }
    }
  }
  for (int run = 0; run < 2; ++run) {
    const auto start = std::chrono::steady_clock::now();
    app.Window().ShowTree(root);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("ShowTree of 1000 hosts, 10000 classes, 40000 value lines (%s): %.3f s\n",
                run == 0 ? "first build" : "rebuild", seconds);
    std::fflush(stdout);
  }
  EXPECT_EQ(app.Window().TreeView().Count(), 1000u + 10000u + 40000u + 10000u);
}

}  // namespace
}  // namespace tallix::test
