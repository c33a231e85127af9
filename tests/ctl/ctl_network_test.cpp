// tallixctl discover and import-scheme end to end (Windows build): the real program, loopback
// listeners of the test's own and scheme files read by the platform's profile reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../net/loopback.h"
#include "files/files.h"
#include "run_ctl.h"
#include "scratch_dir.h"

namespace tallix {
namespace {

namespace fs = std::filesystem;
using testing::Read;
using testing::Utf8;

class CtlNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    catalogue_ = Write("WMI.lst", "[Win32_BIOS]\r\nWin32_BIOS=BIOS\r\nVersion=\r\n");
  }
  std::string Path(const std::string& name) const { return Utf8(dir_) + "/" + name; }
  std::string Write(const std::string& name, const std::string& content) const {
    WriteWholeFile(Path(name), content);
    return Path(name);
  }
  CtlResult Run(const std::vector<std::string>& args) const { return RunCtl(Utf8(dir_), args); }
  // The store's open text form.
  std::string Text(const std::string& store) const {
    const CtlResult r = Run({"export", store, Path("out.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    return Read(Path("out.txt"));
  }
  // A store holding one host, made through tallixctl itself.
  std::string StoreWithHost(const std::string& name) const {
    const CtlResult r = Run({"add", Path("s.dat"), name, "--catalogue", catalogue_});
    EXPECT_EQ(r.status, 0) << r.err;
    return Path("s.dat");
  }

  testing::ScratchDir scratch_;
  const fs::path& dir_ = scratch_.Path();
  std::string catalogue_;
};

TEST_F(CtlNetwork, DiscoverPrintsTheAnsweringAddresses) {
  net::test::Listener a("127.77.213.10", 0);
  net::test::Listener b("127.77.213.20", a.Port());
  const std::string port = std::to_string(a.Port());
  net::test::Listener c("127.77.213.3", a.Port());
  // In the order of the range, whichever answers first; no name is asked.
  const CtlResult r = Run({"discover", "127.77.213.1-127.77.213.30", "--port", port, "--no-names"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "127.77.213.3\n127.77.213.10\n127.77.213.20\n");
  EXPECT_EQ(r.err, "3 of 30 answered on TCP " + port + "\n");
  // --no-names is a flag.
  EXPECT_EQ(Run({"discover", "127.77.213.3", "--no-names=yes"}).status, 2);
}

TEST_F(CtlNetwork, DiscoverAddsOnlyHostsTheStoreLacks) {
  net::test::Listener a("127.77.213.42", 0);
  net::test::Listener b("127.77.213.41", a.Port());
  const std::string store = StoreWithHost("127.77.213.41");
  const CtlResult r = Run({"discover", "127.77.213.40/29", "--port=" + std::to_string(a.Port()),
                           "--no-names", "--add", store, "--catalogue", catalogue_});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = Text(store);
  // The old host stays first; the new one follows, enabled with its classes, its address noted.
  const size_t old = text.find("Name = '127.77.213.41'");
  const size_t added = text.find("Name = '127.77.213.42'");
  ASSERT_NE(old, std::string::npos) << text;
  ASSERT_NE(added, std::string::npos) << text;
  EXPECT_LT(old, added);
  EXPECT_EQ(text.find("Name = '127.77.213.41'", old + 1), std::string::npos) << text;
  const std::string newHost = text.substr(added);
  EXPECT_NE(newHost.find("Description = '127.77.213.42'"), std::string::npos) << newHost;
  EXPECT_NE(newHost.find("Name = 'Win32_BIOS'"), std::string::npos) << newHost;
  EXPECT_NE(newHost.find("Enabled = True"), std::string::npos) << newHost;
  EXPECT_NE(r.err.find("Добавлено в \"" + store + "\": 1, пропущено (уже есть): 1\n"),
            std::string::npos)
      << r.err;

  // Every host known already: exit 0, the count said, the store left byte for byte.
  const std::string before = Read(store);
  const CtlResult again = Run({"discover", "127.77.213.40/29", "--port=" + std::to_string(a.Port()),
                               "--no-names", "--add", store, "--catalogue", catalogue_});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find(": 0, пропущено (уже есть): 2\n"), std::string::npos) << again.err;
  EXPECT_EQ(Read(store), before);
}

TEST_F(CtlNetwork, DiscoverWithAMissingCatalogueLeavesTheStore) {
  net::test::Listener a("127.77.213.50", 0);
  const std::string store = StoreWithHost("pc");
  const std::string before = Read(store);
  const CtlResult r = Run({"discover", "127.77.213.50", "--port", std::to_string(a.Port()), "--add",
                           store, "--catalogue", Path("none.lst")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Не удается загрузить файл WMI свойств"), std::string::npos) << r.err;
  EXPECT_EQ(Read(store), before);
}

TEST_F(CtlNetwork, ImportSchemeReplacesTheHosts) {
  const std::string store = StoreWithHost("old-pc");
  const std::string scheme =
      Write("net.ini",
            "[main]\r\ncount=3\r\n[TAdminUnit0]\r\nHost=pc1\r\nCaption=\xCF\xE5\xF0\xE2\xFB\xE9\r\n"
            "UnitType=tClient\r\n[TAdminUnit1]\r\nHost=hub\r\nUnitType=tHub\r\n"
            "[TAdminUnit2]\r\nHost=srv\r\nCaption=Srv\r\nUnitType=tServer\r\n");
  const CtlResult r = Run({"import-scheme", scheme, store, "--catalogue", catalogue_});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Импортировано узлов: 2\n");
  const std::string text = Text(store);
  EXPECT_EQ(text.find("old-pc"), std::string::npos) << text;
  const size_t pc1 = text.find("Name = 'pc1'");
  const size_t srv = text.find("Name = 'srv'");
  ASSERT_NE(pc1, std::string::npos) << text;
  ASSERT_NE(srv, std::string::npos) << text;
  EXPECT_LT(pc1, srv);
  EXPECT_EQ(text.find("hub"), std::string::npos) << text;
  EXPECT_NE(text.find("Caption = #1055#1077#1088#1074#1099#1081"), std::string::npos) << text;
}

TEST_F(CtlNetwork, ImportSchemeEmptiesTheStoreOnlyWhenAsked) {
  const std::string store = StoreWithHost("old-pc");
  const std::string scheme = Write("zero.ini", "[main]\r\ncount=0\r\n");
  const CtlResult r = Run({"import-scheme", scheme, store, "--allow-empty"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Импортировано узлов: 0\n");
  EXPECT_EQ(Text(store).find("old-pc"), std::string::npos);
}

TEST_F(CtlNetwork, FailuresAndWrongUsage) {
  const std::string store = StoreWithHost("old-pc");
  const std::string before = Read(store);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"import-scheme", Write("bad.ini", "[main]\r\ncount=many\r\n"), store},
       1,
       "'many' is not a valid integer value"},
      {{"import-scheme", Path("none.ini"), store}, 1, "Файл схемы не найден"},
      {{"import-scheme", Path("none.ini"), store, "--allow-empty"}, 1, "Файл схемы не найден"},
      // A scheme that would replace the hosts by none.
      {{"import-scheme", Write("zero.ini", "[main]\r\ncount=0\r\n"), store},
       1,
       "число узлов (count) равно 0: импорт удалил бы все компьютеры дерева (1)"},
      {{"import-scheme",
        Write("negative.ini",
              "[main]\r\ncount=-5\r\n[TAdminUnit0]\r\nHost=a\r\nUnitType=tClient\r\n"),
        store},
       1,
       "равно -5"},
      {{"import-scheme",
        Write("hubs.ini", "[main]\r\ncount=1\r\n[TAdminUnit0]\r\nHost=a\r\nUnitType=tHub\r\n"),
        store, "--catalogue", catalogue_},
       1,
       "укажите --allow-empty"},
      {{"import-scheme", Path("none.ini")}, 2, "tallixctl import-scheme --help"},
      {{"import-scheme", Path("a.ini"), store, "--catalogue"},
       2,
       "параметру --catalogue нужно значение"},
      {{"discover"}, 2, "ожидается RANGE"},
      {{"discover", "10.0.0.9-10.0.0.1"}, 2, "перевёрнут"},
      {{"discover", "10.0.0.0/8"}, 2, "65536"},
      {{"discover", "127.77.213.1", "--port", "0"},
       2,
       "--port: ожидается целое число от 1 до 65535"},
      {{"discover", "127.77.213.1", "--port", "http"}, 2, "--port: ожидается целое число"},
      {{"discover", "127.77.213.1", "--timeout", "-1"}, 2, "--timeout: ожидается целое число"},
      {{"discover", "127.77.213.1", "--parallel", "5000"}, 2, "--parallel: ожидается целое число"},
      {{"discover", "127.77.213.1", "--catalogue", catalogue_},
       2,
       "--catalogue указывается только вместе с --add"},
      {{"discover", "127.77.213.1", "--add"}, 2, "параметру --add нужно значение"},
      {{"discover", "127.77.213.1", "--bogus"}, 2, "неизвестный параметр --bogus"},
  };
  for (const auto& c : cases) {
    const CtlResult r = Run(c.args);
    const std::string shown = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(r.status, c.status) << shown;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << ": " << r.err;
  }
  EXPECT_EQ(Read(store), before);
}

}  // namespace
}  // namespace tallix
