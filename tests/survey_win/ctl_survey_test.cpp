// tallixctl survey end to end: the real program on a scratch store, against this machine's
// WMI and a host that cannot be reached.
#include <gtest/gtest.h>
#include <process.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../ctl/run_ctl.h"
#include "model/catalogue.h"
#include "model/tallix.h"
#include "store/codec.h"
#include "store/store.h"
#include "tree_builder.h"

namespace tallix {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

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
  void SetUp() override {
    folder = fs::temp_directory_path() / ("tallix-ctl-survey-" + std::to_string(_getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    store = Utf8(folder / "db.dat");
  }
  void TearDown() override { fs::remove_all(folder); }

  void AddHost(TTallix& root, const std::string& name, const std::string& caption) {
    THost* h = testing::AddHost(root, {.name = name, .caption = caption, .enabled = true});
    LoadPropertyList(*h, "WMI.lst");
    for (TContainer* c : h->Children())
      c->Enabled = c->Name == "Win32_BIOS" || c->Name == "Win32_OperatingSystem";
  }

  fs::path folder;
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

}  // namespace
}  // namespace tallix
