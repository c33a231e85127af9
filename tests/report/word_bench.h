#pragma once
// The builder's calls for a report of many hosts, counted and timed: the shipped template
// (seven cells a row), every host with two IP addresses, so that one cell a row is split.
#include <chrono>
#include <cstdio>

#include "files/files.h"
#include "report/word_report.h"
#include "report_fixture.h"

namespace tallix::testing {

struct BenchResult {
  double ms = 0;
  size_t hosts = 0;
};

inline void AddBenchHosts(TTallix& root, int hosts) {
  for (int i = 0; i < hosts; ++i) {
    const std::string n = std::to_string(i);
    AddHost(root, "ws-" + n, "Рабочее место " + n,
            {{"Win32_OperatingSystem", "Caption", {"Microsoft Windows 10 Pro"}},
             {"Win32_Processor", "Name", {"Intel(R) Core(TM) i5"}},
             {"Win32_ComputerSystem", "TotalPhysicalMemory", {"17179869184"}},
             {"Win32_BIOS", "SMBIOSBIOSVersion", {"A0" + n}},
             {"Win32_NetworkAdapterConfiguration", "IPAddress", {"10.0.0." + n, "fe80::" + n}}});
  }
}

// Runs one report of `hosts` hosts through `launcher` and prints its figures.
inline BenchResult RunBench(const ScratchDir& dir, automation::Launcher& launcher, int hosts,
                            const char* through, const std::function<size_t()>& calls) {
  TTallix root;
  AddBenchHosts(root, hosts);
  std::string source;
  ReadWholeFile(TALLIX_SOURCE_DIR "/templates/source/Hosts.rtf", source);
  const std::string tpl = dir.File("Hosts.doc");
  WriteWholeFile(tpl, source);
  report::TReport report(report::ReportServices{&launcher, nullptr, nullptr});
  report.Tree = &root;
  const auto start = std::chrono::steady_clock::now();
  report.CreateWordReport(tpl, dir.File("Report"), report::rfDoc);
  BenchResult r;
  r.ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  r.hosts = static_cast<size_t>(hosts);
  const size_t n = calls();
  std::printf(
      "Word report, %d hosts, %s: %zu automation calls (%.1f a host) in %.1f ms (%.2f us a call)\n",
      hosts, through, n, static_cast<double>(n) / hosts, r.ms,
      r.ms * 1000.0 / static_cast<double>(n));
  return r;
}

}  // namespace tallix::testing
