// tallixctl survey end to end: the real program on a scratch store, against this machine's
// WMI and a host that cannot be reached.
#include <windows.h>
#include <gtest/gtest.h>
#include <process.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../ctl/run_ctl.h"
#include "files/file_lock.h"
#include "files/files.h"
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

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class CtlSurvey : public ::testing::Test {
 protected:
  void SetUp() override { store = Utf8(folder / "db.dat"); }

  void AddHost(TTallix& root, const std::string& name, const std::string& caption) {
    THost* h = testing::AddHost(root, {.name = name, .caption = caption, .enabled = true});
    LoadPropertyList(*h, "WMI.lst");
    for (TContainer* c : h->Children())
      c->Enabled = c->Name == "Win32_BIOS" || c->Name == "Win32_OperatingSystem";
  }

  testing::ScratchDir scratch_;
  const fs::path& folder = scratch_.Path();
  std::string store;
};

TEST_F(CtlSurvey, SurveysEveryEnabledHostAndWritesTheStore) {
  std::string biosMaker;  // the value text's captions, as the catalogue names them
  {
    TTallix root;
    UseStoreCodec(root);
    AddHost(root, ".", "Этот компьютер");
    TContainer* bios = root.Child(0)->Child(IndexOfName(*root.Child(0), "Win32_BIOS"));
    biosMaker = bios->Caption + " -> " + bios->Child(IndexOfName(*bios, "Manufacturer"))->Caption;
    AddHost(root, "tallix-no-such-host", "Нет такого");
    root.Limit = 1;  // the command reads every instance all the same
    SaveToFile(root, store, true);
  }

  CtlResult r = RunCtl(Utf8(folder), {"survey", store, "--timings"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = SplitLines(r.out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.front(), "Подготовка к поиску...");
  EXPECT_TRUE(Has(out, "Соединение к Этот компьютер"));
  EXPECT_TRUE(Has(out, "1 из 1: Этот компьютер -> " + biosMaker)) << r.out;
  EXPECT_TRUE(Has(out, "Отключение от Этот компьютер"));
  EXPECT_TRUE(Has(out, "Соединение к Нет такого"));
  EXPECT_TRUE(Has(out, "Отключение от Нет такого"));
  EXPECT_TRUE(Has(out, "Поиск завершен"));
  int values = 0;
  for (const auto& line : out)
    if (line.find(" из ") != std::string::npos) ++values;
  ASSERT_GT(values, 0);
  // Every line is new on the first survey.
  const std::string summary =
      "hosts surveyed: 2, given up: 1, values recorded: " + std::to_string(values) +
      ", lines added: " + std::to_string(values) + ", changed: 0";
  EXPECT_TRUE(Has(out, summary)) << r.out;
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const std::string& l) {
    return l.rfind("time . -> Win32_BIOS: ", 0) == 0;
  }));
  EXPECT_EQ(out.back().rfind("time total: ", 0), 0u);

  TTallix back;
  UseStoreCodec(back);
  ASSERT_TRUE(LoadFromFile(back, store, true));
  TContainer* bios = back.Child(0)->Child(IndexOfName(*back.Child(0), "Win32_BIOS"));
  TContainer* maker = bios->Child(IndexOfName(*bios, "Manufacturer"));
  ASSERT_EQ(maker->Values.Count(), 1);
  EXPECT_NE(maker->Values[0], "");
  EXPECT_EQ(back.Limit, -1);

  // A second survey adds no line: every value already has its lines.
  r = RunCtl(Utf8(folder), {"survey", store});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("given up: 1, values recorded: " + std::to_string(values) +
                       ", lines added: 0, changed: "),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("time total"), std::string::npos);
}

TEST_F(CtlSurvey, BadArgumentsAndMissingStoresAreRefused) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"survey"}, {"survey", store, store}, {"survey", "--fast", store}}) {
    EXPECT_EQ(RunCtl(Utf8(folder), args).status, 2);
  }
  const CtlResult r = RunCtl(Utf8(folder), {"survey", store});
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(store));
}

// Every value's lines, by host, class and property.
std::map<std::string, std::vector<std::string>> ValuesOf(const std::string& store) {
  TTallix root;
  UseStoreCodec(root);
  EXPECT_TRUE(LoadFromFile(root, store, true));
  std::map<std::string, std::vector<std::string>> out;
  for (int h = 0; h < root.ChildCount(); ++h)
    for (TContainer* c : root.Child(h)->Children())
      for (TContainer* v : c->Children()) {
        auto& lines = out[std::to_string(h) + " " + c->Name + " " + v->Name];
        for (int i = 0; i < v->Values.Count(); ++i) lines.emplace_back(v->Values[i]);
      }
  return out;
}

std::string ComputerName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof name;
  return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

TEST_F(CtlSurvey, ManyHostsAtOnceGiveTheTreeOfOneAfterTheOther) {
  testing::SilentHosts silent(4);
  const std::string computer = ComputerName();
  ASSERT_FALSE(computer.empty());
  std::vector<std::string> hosts = {".", "localhost", computer, "LOCALHOST", "127.0.0.1"};
  for (const auto& a : silent.Addresses()) hosts.push_back(a);
  {
    TTallix root;
    UseStoreCodec(root);
    for (const auto& h : hosts) AddHost(root, h, "Узел " + h);
    for (TContainer* h : root.Children())
      for (TContainer* c : h->Children()) c->Enabled = c->Name == "Win32_BIOS";
    root.User = "admin";  // the computer's own name is still asked without it
    SaveToFile(root, store, true);
  }
  const std::string second = Utf8(folder / "second.dat");
  fs::copy_file(store, second);

  const CtlResult inTurn = RunCtl(Utf8(folder), {"survey", store, "--parallel", "1"});
  ASSERT_EQ(inTurn.status, 0) << inTurn.err;
  const CtlResult atOnce = RunCtl(Utf8(folder), {"survey", second, "--parallel", "8"});
  ASSERT_EQ(atOnce.status, 0) << atOnce.err;

  const auto a = SplitLines(inTurn.out), b = SplitLines(atOnce.out);
  // The same summary, the silent hosts given up, the local names all answering.
  ASSERT_GE(b.size(), 2u);
  EXPECT_EQ(a[a.size() - 2], b[b.size() - 2]);
  EXPECT_EQ(b.back(), "классов не ответило в срок: 0");
  EXPECT_NE(b[b.size() - 2].find("hosts surveyed: 9, given up: 4,"), std::string::npos)
      << atOnce.out;
  EXPECT_EQ(std::count_if(a.begin(), a.end(), [](auto& l) { return l.find(" из ") != l.npos; }),
            std::count_if(b.begin(), b.end(), [](auto& l) { return l.find(" из ") != l.npos; }));
  for (const auto& h : hosts) {
    EXPECT_TRUE(Has(b, "Соединение к Узел " + h)) << h;
    EXPECT_TRUE(Has(b, "Отключение от Узел " + h)) << h;
  }
  for (const auto& line : b) {
    if (line.find(" из ") != std::string::npos) {
      EXPECT_NE(line.find(": Узел "), std::string::npos);
    }
  }

  const auto valuesInTurn = ValuesOf(store), valuesAtOnce = ValuesOf(second);
  EXPECT_EQ(valuesAtOnce, valuesInTurn);
  // The computer's name is this machine: its values are those of ".".
  const auto dot = valuesAtOnce.find("0 Win32_BIOS Manufacturer");
  const auto own = valuesAtOnce.find("2 Win32_BIOS Manufacturer");
  ASSERT_NE(dot, valuesAtOnce.end());
  ASSERT_NE(own, valuesAtOnce.end());
  EXPECT_FALSE(dot->second.empty());
  EXPECT_EQ(own->second, dot->second);
}

TEST_F(CtlSurvey, KeepsTheStoreAsItWasAndLogsTheRun) {
  {
    TTallix root;
    UseStoreCodec(root);
    AddHost(root, ".", "Этот компьютер");
    for (TContainer* c : root.Child(0)->Children()) c->Enabled = c->Name == "Win32_BIOS";
    SaveToFile(root, store, true);
  }
  std::string before;
  ASSERT_TRUE(ReadWholeFile(store, before));
  const fs::path history = folder / "история";
  fs::create_directories(history);
  // A damaged store among the kept ones, newer by its name than all the others.
  WriteWholeFile(Utf8(history / "db-20991231-235959.dat"), "not a store");
  const std::string log = Utf8(folder / "survey.log");

  CtlResult r = RunCtl(Utf8(folder), {"survey", store, "--history", Utf8(history), "--keep", "3",
                                      "--log", log, "--parallel", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("db-20991231-235959.dat"), std::string::npos) << r.err;
  std::vector<std::string> kept;
  for (const auto& e : fs::directory_iterator(history)) kept.push_back(Utf8(e.path().filename()));
  ASSERT_EQ(kept.size(), 2u);
  std::sort(kept.begin(), kept.end());
  std::string copy;
  ASSERT_TRUE(ReadWholeFile(Utf8(history / kept[0]), copy));
  EXPECT_EQ(copy, before);  // the tree of the survey before, byte for byte

  // The run left one line; a failed run leaves one too, with its reason.
  r = RunCtl(Utf8(folder), {"survey", Utf8(folder / "missing.dat"), "--log", log});
  EXPECT_EQ(r.status, 1);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(log, text));
  const auto lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 2u) << text;
  EXPECT_NE(lines[0].find("  hosts surveyed: 1, given up: 0, lines added: "), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find(", duration: "), std::string::npos);
  EXPECT_NE(lines[1].find("  failed: Cannot open file"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].back(), '\r');  // CR LF, as Notepad wants it
}

TEST_F(CtlSurvey, ParallelAndHistoryOptionsAreChecked) {
  {
    TTallix root;
    UseStoreCodec(root);
    SaveToFile(root, store, true);
  }
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"survey", store, "--parallel", "0"},
                                             {"survey", store, "--parallel", "65"},
                                             {"survey", store, "--parallel", "x"},
                                             {"survey", store, "--parallel"},
                                             {"survey", store, "--keep", "3"},
                                             {"survey", store, "--class-timeout", "0"},
                                             {"survey", store, "--class-timeout", "86401"},
                                             {"survey", store, "--host-timeout", "0"},
                                             {"survey", store, "--history", "h", "--keep", "0"}}) {
    const CtlResult r = RunCtl(Utf8(folder), args);
    EXPECT_EQ(r.status, 2) << args[2] << " " << (args.size() > 3 ? args[3] : "");
  }
  EXPECT_EQ(RunCtl(Utf8(folder), {"survey", store, "--parallel", "64"}).status, 0);
  EXPECT_EQ(
      RunCtl(Utf8(folder), {"survey", store, "--class-timeout", "86400", "--host-timeout", "1"})
          .status,
      0);
}

// Under Wine a query of CIM_DataFile walks every file of every drive, Z: being the whole
// Linux tree: a real class that does not answer. Alone and between two classes that do, it
// is given up at its deadline, keeps its lines, and the run goes on and ends with 0.
TEST_F(CtlSurvey, AStuckClassIsGivenUpAtItsDeadline) {
  struct Case {
    const char* what;
    std::vector<std::string> classes;
  };
  for (const Case& c :
       {Case{"alone", {"CIM_DataFile"}},
        Case{"between two", {"Win32_BIOS", "CIM_DataFile", "Win32_OperatingSystem"}}}) {
    SCOPED_TRACE(c.what);
    {
      TTallix root;
      UseStoreCodec(root);
      THost* host = testing::AddHost(root, {.name = ".", .caption = "Этот", .enabled = true});
      for (const std::string& name : c.classes) {
        TItem* item = testing::AddClass(*host, {.name = name, .caption = name, .enabled = true});
        testing::AddValue(*item, {.name = name == "Win32_BIOS"     ? "Manufacturer"
                                          : name == "CIM_DataFile" ? "Name"
                                                                   : "Caption",
                                  .caption = "P",
                                  .values = {"old"}});
      }
      SaveToFile(root, store, true);
    }
    const std::string log = Utf8(folder / "survey.log");
    fs::remove(log);
    const auto start = std::chrono::steady_clock::now();
    const CtlResult r =
        RunCtl(Utf8(folder), {"survey", store, "--class-timeout", "2", "--log", log});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.status, 0) << r.err;
    std::printf("stuck class %s: tallixctl survey took %.2f s with a deadline of 2 s\n", c.what,
                seconds);
    const std::vector<std::string> out = SplitLines(r.out);
    EXPECT_TRUE(Has(out, "Нет ответа за 2 с, класс пропущен: Этот -> CIM_DataFile")) << r.out;
    EXPECT_TRUE(Has(out, "классов не ответило в срок: 1")) << r.out;
    EXPECT_TRUE(Has(out, "Поиск завершен"));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(log, text));
    const auto lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_EQ(lines[1], "  given up: ./CIM_DataFile: timed out after 2 s\r");

    TTallix back;
    UseStoreCodec(back);
    ASSERT_TRUE(LoadFromFile(back, store, true));
    for (TContainer* item : back.Child(0)->Children()) {
      const TContainer* value = item->Child(0);
      if (item->Name == "CIM_DataFile") {
        ASSERT_EQ(value->Values.Count(), 1);
        EXPECT_EQ(value->Values[0], "old");
      } else {
        // The classes after it were still asked.
        ASSERT_GE(value->Values.Count(), 1) << item->Name;
        EXPECT_NE(value->Values[0], "old") << item->Name;
      }
    }
  }
}

// Four names of this machine, each with the stuck class, four at once: this machine's WMI
// is asked one connection at a time, so they may cost up to four deadlines, never more.
TEST_F(CtlSurvey, FourLocalHostsWithAStuckClassCostAtMostFourDeadlines) {
  {
    TTallix root;
    UseStoreCodec(root);
    for (const char* name : {".", "localhost", "127.0.0.1", "LocalHost"}) {
      THost* host = testing::AddHost(root, {.name = name, .caption = name, .enabled = true});
      TItem* item =
          testing::AddClass(*host, {.name = "CIM_DataFile", .caption = "F", .enabled = true});
      testing::AddValue(*item, {.name = "Name", .caption = "N", .values = {"old"}});
    }
    SaveToFile(root, store, true);
  }
  const auto start = std::chrono::steady_clock::now();
  const CtlResult r =
      RunCtl(Utf8(folder), {"survey", store, "--class-timeout", "2", "--parallel", "4"});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.status, 0) << r.err;
  std::printf("four local hosts with a stuck class: %.2f s with a deadline of 2 s\n", seconds);
  EXPECT_TRUE(Has(SplitLines(r.out), "классов не ответило в срок: 4")) << r.out;
  // Four deadlines and their grace, and the start of the process.
  EXPECT_LT(seconds, 4 * 2.5 + 5);
}

TEST_F(CtlSurvey, StoreHeldByAnotherWriterIsNotSurveyed) {
  {
    TTallix root;
    UseStoreCodec(root);
    AddHost(root, ".", "Этот компьютер");
    SaveToFile(root, store, true);
  }
  std::string before;
  ASSERT_TRUE(ReadWholeFile(store, before));
  {
    const FileLock window = LockStore(store);  // as the open window holds it
    const CtlResult r = RunCtl(Utf8(folder), {"survey", store});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is in use: " + DescribeHolder(ThisProcessAsHolder())), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");  // refused before the survey starts
    std::string after;
    ASSERT_TRUE(ReadWholeFile(store, after));
    EXPECT_EQ(after, before);
    // A scheduled run keeps nothing in its history then, and its log says why.
    const std::string log = Utf8(folder / "survey.log");
    const CtlResult scheduled = RunCtl(
        Utf8(folder), {"survey", store, "--history", Utf8(folder / "history"), "--log", log});
    EXPECT_EQ(scheduled.status, 1);
    EXPECT_FALSE(fs::exists(folder / "history"));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(log, text));
    EXPECT_NE(text.find("  failed: "), std::string::npos) << text;
    EXPECT_NE(text.find("is in use: "), std::string::npos) << text;
  }
  EXPECT_EQ(RunCtl(Utf8(folder), {"survey", store}).status, 0);
}

}  // namespace
}  // namespace tallix
