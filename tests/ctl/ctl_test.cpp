// tallixctl end to end: the real program on scratch files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/files.h"
#include "host_links.h"
#include "model/catalogue.h"
#include "model/tallix.h"
#include "posix_process.h"
#include "run_ctl.h"
#include "scratch_dir.h"
#include "store/store.h"
#include "text/cp1251.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tallix {
namespace {

namespace fs = std::filesystem;
using testing::Read;
using testing::Utf8;

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

// The open-text example: a root, a host with a Cyrillic caption, one class, one property.
const std::string kExample = Lines({
    "object TTallix",
    "  Limit = -1",
    "  object THost",
    "    Name = 'pc1'",
    "    Caption = #1057#1077#1088#1074#1077#1088",
    "    Enabled = True",
    "    object TItem",
    "      Name = 'Win32_BIOS'",
    "      Caption = 'BIOS'",
    "      Enabled = True",
    "      object TValue",
    "        Name = 'Version'",
    "        Caption = #1042#1077#1088#1089#1080#1103",
    "        LastUpdate = 2.250000000000000000",
    "        Values.Strings = (",
    "          'A01')",
    "      end",
    "    end",
    "  end",
    "end",
});

class Ctl : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return Utf8(dir_) + "/" + name; }
  CtlResult Run(const std::vector<std::string>& args) const { return RunCtl(Utf8(dir_), args); }
  std::string Write(const std::string& name, const std::string& content) const {
    WriteWholeFile(Path(name), content);
    return Path(name);
  }

  testing::ScratchDir scratch_;
  const fs::path& dir_ = scratch_.Path();
};

TEST_F(Ctl, OpenTextExampleSurvivesImportAndExport) {
  const std::string text = Write("in.txt", kExample);
  const CtlResult imported = Run({"import", text, Path("s.dat")});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, "");

  // The store is kept as the window keeps db.dat: the codec's header, then scrambled blocks.
  const std::string store = Read(Path("s.dat"));
  EXPECT_EQ(store.substr(0, 4), std::string("TLX\0", 4));
  EXPECT_EQ(store.find("TPF0"), std::string::npos);
  EXPECT_EQ(store.find("Win32_BIOS"), std::string::npos);

  const CtlResult exported = Run({"export", Path("s.dat"), Path("out.txt")});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(Read(Path("out.txt")), kExample);
}

TEST_F(Ctl, ImportReadsTheStoreFirst) {
  // Root settings the text does not name stay as the store had them; the hosts are replaced.
  Write("user.txt", Lines({"object TTallix", "  User = 'admin'", "  Limit = 5", "  object THost",
                           "    Name = 'old'", "  end", "end"}));
  ASSERT_EQ(Run({"import", Path("user.txt"), Path("s.dat")}).status, 0);
  Write("hosts.txt",
        Lines({"object TTallix", "  object THost", "    Name = 'new'", "  end", "end"}));
  ASSERT_EQ(Run({"import", Path("hosts.txt"), Path("s.dat")}).status, 0);
  ASSERT_EQ(Run({"export", Path("s.dat"), Path("out.txt")}).status, 0);
  EXPECT_EQ(Read(Path("out.txt")), Lines({"object TTallix", "  User = 'admin'", "  Limit = 5",
                                          "  object THost", "    Name = 'new'", "  end", "end"}));
}

TEST_F(Ctl, ImportReadsOnlyTheStoresOwnSettings) {
  // The hosts the import replaces are not read: a store damaged past its settings still gives
  // them and is replaced whole; one whose settings cannot be read is refused and stays.
  std::string old = Lines({"object TTallix", "  User = 'admin'", "  Limit = 5"});
  for (int i = 0; i < 100; ++i) old += Lines({"  object THost", "    Name = 'old'", "  end"});
  Write("user.txt", old + "end\r\n");
  ASSERT_EQ(Run({"import", Path("user.txt"), Path("s.dat")}).status, 0);
  const std::string store = Read(Path("s.dat"));
  Write("hosts.txt",
        Lines({"object TTallix", "  object THost", "    Name = 'new'", "  end", "end"}));
  Write("cut.dat", store.substr(0, store.size() / 2));
  ASSERT_EQ(Run({"list", Path("cut.dat"), Path("cut.txt")}).status, 1);
  const CtlResult cut = Run({"import", Path("hosts.txt"), Path("cut.dat")});
  ASSERT_EQ(cut.status, 0) << cut.err;
  ASSERT_EQ(Run({"export", Path("cut.dat"), Path("out.txt")}).status, 0);
  EXPECT_EQ(Read(Path("out.txt")), Lines({"object TTallix", "  User = 'admin'", "  Limit = 5",
                                          "  object THost", "    Name = 'new'", "  end", "end"}));
  const std::string foreign = Write("foreign.dat", "not a store at all, longer than a header");
  const CtlResult refused = Run({"import", Path("hosts.txt"), foreign});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("foreign.dat"), std::string::npos) << refused.err;
  EXPECT_EQ(Read(foreign), "not a store at all, longer than a header");
}

TEST_F(Ctl, WrongUsageGivesTwoAndOneLineWithTheHint) {
  const std::vector<std::vector<std::string>> cases = {
      {"export", "a.dat"},
      {"export", "a.dat", "b.txt", "c"},
      {"import", "a.txt"},
      {"list"},
      {"add", "a.dat"},
      {"add", "a.dat", "name", "caption", "extra"},
      {"add", "a.dat", "name", "--catalogue"},
      {"add", "a.dat", "name", "--catalogue", "x.lst", "--catalogue", "y.lst"},
      {"add", "a.dat", "name", "--bogus"},
  };
  for (const auto& args : cases) {
    const CtlResult r = Run(args);
    const std::string shown = args[0] + "/" + std::to_string(args.size());
    EXPECT_EQ(r.status, 2) << shown;
    const std::string hint = "(справка: tallixctl " + args[0] + " --help)\n";
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown << ": " << r.err;
    EXPECT_NE(r.err.find(hint), std::string::npos) << shown << ": " << r.err;
  }
  EXPECT_FALSE(FileExists(Path("a.dat")));

  const CtlResult none = Run({});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("tallixctl add STORE NAME"), std::string::npos) << none.err;
  const CtlResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("tallixctl add STORE NAME"), std::string::npos);
}

// One grammar for every command: each case is the words, the status and a text that stdout or
// stderr must hold.
TEST_F(Ctl, OneArgumentGrammarForEveryCommand) {
  const std::string catalogue = Write("c.lst", "[Win32_BIOS]\r\nVersion=Версия\r\n");
  const std::string store = Path("s.dat");
  const struct {
    std::vector<std::string> words;
    int status;
    std::string text;
  } cases[] = {
      {{"frobnicate"}, 2, "неизвестная команда \"frobnicate\""},
      {{"export", "a.dat"}, 2, "export: ожидается STORE TEXT, получено аргументов: 1"},
      {{"add", store, "n", "--catalogue", catalogue, "--catalogue=" + catalogue},
       2,
       "параметр --catalogue указан дважды"},
      {{"add", store, "n", "--catalogue="}, 2, "параметру --catalogue нужно значение"},
      {{"changes", "a.dat", "b.dat", "--csv=yes"}, 2, "параметр --csv не принимает значения"},
      {{"add", store, "n", "--bogus", "--help"}, 0, "tallixctl add STORE NAME"},
      {{"report", store, "--formats", "doc", "--csv", "x.csv"},
       2,
       "параметр --formats указывается только вместе с --word"},
      {{"report", "--help"}, 0, "tallixctl report STORE --html"},
      {{"add", "-h"}, 0, "tallixctl add STORE NAME [CAPTION]"},
      {{"--version"}, 0, "tallixctl 1."},
      // The value after '=' and the value as the next word are the same thing.
      {{"add", store, "pc1", "--catalogue=" + catalogue}, 0, ""},
      {{"add", store, "pc2", "--catalogue", catalogue}, 0, ""},
      // After "--" a word that looks like an option is an operand.
      {{"add", store, "--catalogue=" + catalogue, "--", "--pc3"}, 0, ""},
  };
  for (const auto& c : cases) {
    const CtlResult r = Run(c.words);
    const std::string shown = c.words.empty() ? "" : c.words[0] + " " + c.words.back();
    EXPECT_EQ(r.status, c.status) << shown << ": " << r.err;
    EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << shown << ": " << r.err << r.out;
  }
  // Only the three good adds wrote the store, and help wrote nothing.
  ASSERT_EQ(Run({"list", store, Path("l.txt")}).status, 0);
  const std::string listing = Read(Path("l.txt"));
  for (const char* name : {"pc1", "pc2", "--pc3"})
    EXPECT_NE(listing.find(name), std::string::npos) << name << " in " << listing;
  EXPECT_EQ(listing.find("\n n"), std::string::npos) << listing;
}

TEST_F(Ctl, FailuresGiveOneWithTheMessageAndLoseNothing) {
  const std::string missing = Path("missing.dat");
  const std::string cannotOpen = "Не удается открыть файл \"" + missing + "\"";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"export of a missing store", {"export", missing, Path("out.txt")}, cannotOpen},
      {"list of a missing store", {"list", missing, Path("out.txt")}, cannotOpen},
      {"import of a missing text",
       {"import", Path("missing.txt"), Path("new.dat")},
       "Не удается открыть файл \"" + Path("missing.txt") + "\""},
      {"add with a missing catalogue",
       {"add", Path("new.dat"), "pc", "--catalogue", Path("none.lst")},
       "tallixctl: Не удается загрузить файл WMI свойств:\n" + Path("none.lst")},
      {"add with a store for a catalogue",
       {"add", Path("new.dat"), "pc", "--catalogue", Path("store.lst")},
       "tallixctl: Файл WMI свойств не текстовый (в нем есть нулевые байты):\n" +
           Path("store.lst")},
      {"add with a catalogue without sections",
       {"add", Path("new.dat"), "pc", "--catalogue", Path("empty.lst")},
       "tallixctl: В файле WMI свойств нет ни одного раздела [класс]:\n" + Path("empty.lst")},
  };
  {
    // A store file whose bytes happen to hold "[": without the NUL test it would add classes.
    TTallix store;
    store.Add<THost>();
    store.Child(0)->Name = "[x]";
    SaveToFile(store, Path("store.lst"), false);
  }
  Write("empty.lst", "; only a comment\r\nKey=Value\r\n");
  for (const Case& c : cases) {
    const CtlResult r = Run(c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(FileExists(Path("out.txt"))) << c.name;
    EXPECT_FALSE(FileExists(Path("new.dat"))) << c.name;
  }

  // A text that does not parse leaves the store as it was.
  ASSERT_EQ(Run({"import", Write("good.txt", kExample), Path("s.dat")}).status, 0);
  const std::string before = Read(Path("s.dat"));
  const CtlResult bad =
      Run({"import", Write("bad.txt", "object TTallix\r\n  Limit = \r\n"), Path("s.dat")});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find(" on line "), std::string::npos) << bad.err;
  EXPECT_EQ(Read(Path("s.dat")), before);
  // Nor does one with a second tree after the root's end, which would otherwise be dropped.
  const CtlResult two = Run({"import", Write("two.txt", kExample + kExample), Path("s.dat")});
  EXPECT_EQ(two.status, 1);
  EXPECT_NE(two.err.find("Лишний текст после последнего end в строке 21"), std::string::npos)
      << two.err;
  EXPECT_EQ(Read(Path("s.dat")), before);

  // A store that is not one is reported, and a text that cannot be created too.
  Write("junk.dat", "not a store");
  EXPECT_EQ(Run({"export", Path("junk.dat"), Path("out.txt")}).status, 1);
  const CtlResult create = Run({"export", Path("s.dat"), Path("no/such/dir/out.txt")});
  EXPECT_EQ(create.status, 1);
  EXPECT_NE(create.err.find("Cannot create file"), std::string::npos) << create.err;
}

TEST_F(Ctl, OutputThatIsTheInputIsRefused) {
  ASSERT_EQ(Run({"import", Write("good.txt", kExample), Path("db.dat")}).status, 0);
  const std::string before = Read(Path("db.dat"));
  std::vector<std::string> sameFile = {Path("db.dat"), Utf8(dir_ / "." / "db.dat")};
  fs::create_hard_link(dir_ / "db.dat", dir_ / "hard.dat");
  sameFile.push_back(Path("hard.dat"));
#ifndef _WIN32
  fs::create_symlink(dir_ / "db.dat", dir_ / "link.dat");
  sameFile.push_back(Path("link.dat"));
#endif
  for (const char* command : {"export", "list"})
    for (const std::string& output : sameFile) {
      const CtlResult r = Run({command, Path("db.dat"), output});
      EXPECT_EQ(r.status, 1) << command << " " << output;
      EXPECT_NE(r.err.find("это сам входной файл"), std::string::npos) << r.err;
      EXPECT_EQ(Read(Path("db.dat")), before) << command << " " << output;
    }
  // Nor is a report's output, over the store or over the store it is compared against, nor a
  // survey's run log, which would be appended to the store.
  ASSERT_EQ(Run({"import", Path("good.txt"), Path("old.doc")}).status, 0);
  const std::string old = Read(Path("old.doc"));
  std::vector<std::vector<std::string>> others = {
      {"report", Path("db.dat"), "--csv", Path("db.dat")},
      {"report", Path("db.dat"), "--html", Path("hard.dat")},
      {"report", Path("db.dat"), "--html", Path("r.htm"), "--csv", Path("db.dat")},
      {"report", Path("db.dat"), "--csv", Path("old.doc"), "--against", Path("old.doc")},
      {"report", Path("old.doc"), "--word", Path("t.dot"), Path("old"), "--formats", "rtf,doc"}};
#ifdef _WIN32
  others.push_back({"survey", Path("db.dat"), "--log", Path("db.dat")});
#endif
  for (const std::vector<std::string>& args : others) {
    const CtlResult r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0] << " " << args[2];
    EXPECT_NE(r.err.find("это сам входной файл"), std::string::npos) << r.err;
    EXPECT_EQ(Read(Path("db.dat")), before) << args[0] << " " << args[2];
    EXPECT_EQ(Read(Path("old.doc")), old) << args[0] << " " << args[2];
  }
  // The text to import is no store to write either.
  const CtlResult r = Run({"import", Path("good.txt"), Path("good.txt")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Read(Path("good.txt")), kExample);
}

TEST_F(Ctl, ErrorsNameTheBadFile) {
  ASSERT_EQ(Run({"import", Write("good.txt", kExample), Path("s.dat")}).status, 0);
  Write("junk.dat", "not a store, but longer than its forty-byte header would be");
  const CtlResult store = Run({"import", Path("good.txt"), Path("junk.dat")});
  EXPECT_EQ(store.status, 1);
  EXPECT_EQ(store.err.rfind("tallixctl: Файл базы \"" + Path("junk.dat") + "\": ", 0), 0u)
      << store.err;
  const CtlResult text =
      Run({"import", Write("bad.txt", "object TTallix\r\n  Limit = \r\n"), Path("s.dat")});
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.err.rfind("tallixctl: Текстовый файл \"" + Path("bad.txt") + "\": ", 0), 0u)
      << text.err;

  // A store cut short says where the file ends, whatever the reader made of its last bytes.
  // (A host with the whole catalogue: many blocks, so that half of it still holds one.)
  ASSERT_EQ(Run({"add", Path("big.dat"), ".", "Этот компьютер"}).status, 0);
  const std::string whole = Read(Path("big.dat"));
  ASSERT_GT(whole.size(), 1000u);
  const size_t kept = 40 + (whole.size() - 40) / 2;
  Write("short.dat", whole.substr(0, kept));
  // The commands that write as they read say so too, and leave the output they would replace.
  Write("out.txt", "before");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", Path("short.dat"), Path("out.txt")},
        {"list", Path("short.dat"), Path("out.txt")},
        {"report", Path("short.dat"), "--csv", Path("out.txt")},
        {"report", Path("short.dat"), "--csv", Path("out.txt"), "--html", Path("out.htm")},
        {"add", Path("short.dat"), "pc9", "--catalogue", Path("none.lst")}}) {
    const CtlResult cut = Run(args);
    EXPECT_EQ(cut.status, 1) << args[0];
    EXPECT_EQ(cut.err.rfind("tallixctl: Файл базы \"" + Path("short.dat") + "\": ", 0), 0u)
        << cut.err;
    EXPECT_NE(cut.err.find("обрывается после " + std::to_string(kept) + " байт"),
              std::string::npos)
        << cut.err;
    EXPECT_EQ(Read(Path("out.txt")), "before") << args[0];
    EXPECT_EQ(Read(Path("short.dat")), whole.substr(0, kept)) << args[0];
  }
  // The CSV of a store read a host at a time is the one of the whole tree.
  std::string hosts = kExample.substr(0, kExample.rfind("end\r\n"));
  hosts += Lines({"  object THost", "    Name = 'pc2'", "    object TItem", "      Name = 'C'",
                  "      object TValue", "        Name = 'P'", "        Values.Strings = (",
                  "          'a;b'", "          #1046)", "      end", "    end", "  end", "end"});
  ASSERT_EQ(Run({"import", Write("hosts.txt", hosts), Path("hosts.dat")}).status, 0);
  ASSERT_EQ(Run({"report", Path("hosts.dat"), "--csv", Path("alone.csv")}).status, 0);
  ASSERT_EQ(Run({"report", Path("hosts.dat"), "--csv", Path("both.csv"), "--html", Path("b.htm")})
                .status,
            0);
  EXPECT_NE(Read(Path("alone.csv")).find("pc2;;C;P;\"a;b\";"), std::string::npos)
      << Read(Path("alone.csv"));
  EXPECT_EQ(Read(Path("alone.csv")), Read(Path("both.csv")));

  // A folder given as the store is said to be one.
  fs::create_directory(dir_ / "folder.dat");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export", Path("folder.dat"), Path("out.txt")},
        {"import", Path("good.txt"), Path("folder.dat")},
        {"import", Path("folder.dat"), Path("s.dat")}}) {
    const CtlResult r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("Это папка, а не файл."), std::string::npos) << r.err;
  }
}

#ifndef _WIN32
TEST_F(Ctl, StoreHeldByAnotherProcessIsRefusedUntilItsHolderEnds) {
  const std::string store = Path("db.dat");
  ASSERT_EQ(Run({"import", Write("good.txt", kExample), store}).status, 0);
  const std::string before = Read(store);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  testing::ChildKiller killer{holder};
  if (holder == 0) {
    FileLock lock = LockStore(store);
    (void)!write(ready[1], "x", 1);
    for (;;) pause();
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  const std::string other =
      Write("other.txt",
            Lines({"object TTallix", "  object THost", "    Name = 'other'", "  end", "end"}));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", other, store}, {"add", store, "pc9"}}) {
    const CtlResult r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("занят: его пишет ctl_tests (процесс " + std::to_string(holder) + ")"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Read(store), before) << args[0];
  }
  // Readers are not held up.
  EXPECT_EQ(Run({"export", store, Path("out.txt")}).status, 0);
  // A holder that is killed cannot let go itself: the system does.
  killer.Kill();
  close(ready[0]);
  close(ready[1]);
  const CtlResult r = Run({"import", other, store});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Run({"export", store, Path("out.txt")}).status, 0);
  EXPECT_NE(Read(Path("out.txt")).find("'other'"), std::string::npos);
  EXPECT_FALSE(FileExists(store + ".lock"));
}
#endif

// While another writer holds the store, every command that writes it is refused and writes
// nothing. A new command that writes a store joins the table.
TEST_F(Ctl, EveryWriterIsRefusedWhileTheStoreIsHeld) {
  const std::string store = Path("db.dat");
  ASSERT_EQ(Run({"import", Write("good.txt", kExample), store}).status, 0);
  const std::string catalogue = Write("c.lst", "[Win32_BIOS]\r\nWin32_BIOS=BIOS\r\nVersion=\r\n");
  const std::string text =
      Write("other.txt",
            Lines({"object TTallix", "  object THost", "    Name = 'other'", "  end", "end"}));
  const std::vector<std::vector<std::string>> writers = {
      {"import", text, store},
      {"add", store, "pc9", "--catalogue", catalogue},
#ifdef _WIN32
      {"survey", store},
      {"import-scheme",
       Write("net.ini", "[main]\r\ncount=1\r\n[TAdminUnit0]\r\nHost=pc\r\nUnitType=tClient\r\n"),
       store, "--catalogue", catalogue},
      // Nothing answers there: the command would still write the store it read.
      {"discover", "127.77.214.1", "--timeout", "100", "--add", store, "--catalogue", catalogue},
#endif
  };
  const std::string before = Read(store);
  FileLock lock = LockStore(store);
  for (const std::vector<std::string>& args : writers) {
    const CtlResult r = Run(args);
    EXPECT_EQ(r.status, 1) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find("занят: его пишет"), std::string::npos) << args[0] << ": " << r.err;
    EXPECT_EQ(Read(store), before) << args[0];
  }
}

// A link planted at the lock's name once cut the store it led to down to the lock's text, or
// removed it: now the writer is refused and the store and the link stay as they were.
TEST_F(Ctl, LinkPlantedAtTheLockLeavesTheStore) {
  const std::string store = Path("db.dat"), lock = Path("db.dat.lock");
  ASSERT_EQ(Run({"import", Write("good.txt", kExample), store}).status, 0);
  const std::string before = Read(store);
  for (const bool hard : {false, true}) {
    if (hard) {
      fs::create_hard_link(fs::path(store), fs::path(lock));
    } else {
      ASSERT_TRUE(testing::MakeSymlink(store, lock));
    }
    const CtlResult r =
        Run({"add", store, "pc9", "--catalogue", Write("c.lst", "[Win32_BIOS]\r\n")});
    EXPECT_EQ(r.status, 1) << hard;
    EXPECT_NE(r.err.find(kNotALockFile), std::string::npos) << r.err;
    EXPECT_EQ(Read(store), before) << hard;
    EXPECT_TRUE(FileExists(lock)) << hard;
    ASSERT_TRUE(testing::RemovePlanted(lock)) << hard;
  }
}

TEST_F(Ctl, ImportsAtOnceIntoOneStoreEndAsTheyReport) {
  // Each writer either writes its whole tree and says so, or is refused and writes nothing.
  const std::string store = Path("db.dat");
  const std::string texts[2] = {
      Write("a.txt", Lines({"object TTallix", "  object THost", "    Name = 'a'", "  end", "end"})),
      Write("b.txt",
            Lines({"object TTallix", "  object THost", "    Name = 'b'", "  end", "end"}))};
  fs::create_directories(dir_ / "out0");
  fs::create_directories(dir_ / "out1");
  for (int round = 0; round < 10; ++round) {
    CtlResult results[2];
    std::thread other([&] {
      results[1] = RunCtl(Utf8(dir_ / "out1"), {"import", texts[1], store});
    });
    results[0] = RunCtl(Utf8(dir_ / "out0"), {"import", texts[0], store});
    other.join();
    ASSERT_EQ(Run({"export", store, Path("out.txt")}).status, 0);
    const std::string stored = Read(Path("out.txt"));
    const bool hasA = stored.find("'a'") != std::string::npos;
    const bool hasB = stored.find("'b'") != std::string::npos;
    EXPECT_NE(hasA, hasB) << stored;
    for (int i = 0; i < 2; ++i) {
      if (results[i].status == 0) continue;
      EXPECT_EQ(results[i].status, 1) << results[i].err;
      EXPECT_NE(results[i].err.find("занят: его пишет"), std::string::npos) << results[i].err;
      // Refused: the store holds the other's tree, which said it succeeded.
      EXPECT_EQ(results[1 - i].status, 0);
      EXPECT_TRUE(i == 0 ? hasB : hasA) << round;
    }
  }
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_NE(e.path().extension(), ".tmp") << Utf8(e.path());
  EXPECT_FALSE(FileExists(store + ".lock"));
}

TEST_F(Ctl, AddBuildsEnabledHostsFromTheCatalogue) {
  // Code page 1251 catalogue: [Win32_BIOS] captioned "БИОС", two properties.
  const std::string catalogue =
      Write("small.lst",
            "[Win32_BIOS]\r\nWin32_BIOS=\xC1\xC8\xCE\xD1\r\nVersion=\r\nSerialNumber=SN\r\n");
  ASSERT_EQ(Run({"add", Path("s.dat"), "pc1", "Сервер", "--catalogue", catalogue}).status, 0);
  // A second host goes after the first; its caption defaults to its name.
  const CtlResult second = Run({"add", "--catalogue=" + catalogue, Path("s.dat"), "pc2"});
  ASSERT_EQ(second.status, 0) << second.err;
  ASSERT_EQ(Run({"export", Path("s.dat"), Path("out.txt")}).status, 0);

  auto host = [](const char* name, const char* caption) {
    return Lines({"  object THost", name, caption, "    Enabled = True", "    object TItem",
                  "      Name = 'Win32_BIOS'", "      Caption = #1041#1048#1054#1057",
                  "      Enabled = True", "      object TValue", "        Name = 'Version'",
                  "        Caption = 'Version'", "      end", "      object TValue",
                  "        Name = 'SerialNumber'", "        Caption = 'SN'", "      end", "    end",
                  "  end"});
  };
  EXPECT_EQ(Read(Path("out.txt")),
            Lines({"object TTallix", "  Limit = -1"}) +
                host("    Name = 'pc1'", "    Caption = #1057#1077#1088#1074#1077#1088") +
                host("    Name = 'pc2'", "    Caption = 'pc2'") + Lines({"end"}));
}

TEST_F(Ctl, AddSkipsANameTheStoreHasAlready) {
  const std::string catalogue = Write("small.lst", "[Win32_BIOS]\r\nVersion=\r\n");
  const std::string store = Path("s.dat");
  const CtlResult first = Run({"add", store, "pc01.corp.test", "--catalogue", catalogue});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "Добавлено: 1, пропущено: 0\n");
  const std::string before = Read(store);
  // The same host under another spelling: skipped with exit 0, the store left byte for byte.
  for (const char* name : {"pc01.corp.test", "PC01.Corp.Test", "PC01"}) {
    const CtlResult again = Run({"add", store, name, "Другой", "--catalogue", catalogue});
    EXPECT_EQ(again.status, 0) << name << ": " << again.err;
    EXPECT_EQ(again.err, "Узел \"pc01.corp.test\" уже есть в \"" + store +
                             "\", пропущен.\nДобавлено: 0, пропущено: 1\n")
        << name;
    EXPECT_EQ(Read(store), before) << name;
  }
  // A catalogue that cannot be read leaves the store, whether the name is there or not.
  for (const char* name : {"pc01", "pc03"}) {
    const CtlResult bad = Run({"add", store, name, "--catalogue", Path("none.lst")});
    EXPECT_EQ(bad.status, 1) << name;
    EXPECT_NE(bad.err.find("Не удается загрузить файл WMI свойств"), std::string::npos) << bad.err;
    EXPECT_EQ(Read(store), before) << name;
  }
  // Another host is added after it.
  const CtlResult other = Run({"add", store, "pc02", "--catalogue", catalogue});
  ASSERT_EQ(other.status, 0) << other.err;
  ASSERT_EQ(Run({"export", store, Path("out.txt")}).status, 0);
  const std::string text = Read(Path("out.txt"));
  EXPECT_NE(text.find("Name = 'pc02'"), std::string::npos) << text;
  size_t hosts = 0;
  for (size_t at = text.find("object THost"); at != std::string::npos;
       at = text.find("object THost", at + 1))
    ++hosts;
  EXPECT_EQ(hosts, 2u) << text;
}

TEST_F(Ctl, ListWritesTheTreeListing) {
  // Cyrillic file names reach the program intact (on Windows through the wide command line).
  fs::create_directories(dir_ / fs::path(u8"папка"));
  const std::string store = Path("папка/база.dat");
  Write("tree.txt",
        Lines({"object TTallix", "  object THost", "    Caption = #1057#1077#1088#1074#1077#1088",
               "    object TItem", "      Caption = 'BIOS'", "      Enabled = True",
               "      object TValue", "        Caption = 'Ver'", "        Values.Strings = (",
               "          'A01'", "          'A02')", "      end", "    end", "  end", "end"}));
  ASSERT_EQ(Run({"import", Path("tree.txt"), store}).status, 0);
  const CtlResult r = Run({"list", store, Path("папка/дерево.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read(Path("папка/дерево.txt")),
            "\xD1\xE5\xF0\xE2\xE5\xF0\r\n\tBIOS\r\n\t\tVer: A01\r\n\t\t\r\n\t\tVer: A02\r\n");
}

TEST(CtlData, SampleIsTheCatalogueOnTheLocalHost) {
  // sample.txt is what add makes of WMI.lst for "."; the build turns it into sample.dat.
  const std::string sample = Read(TALLIX_SOURCE_DIR "/data/sample.txt");
  const testing::ScratchDir scratch;
  const fs::path& dir = scratch.Path();
  const std::string store = Utf8(dir / "s.dat");
  const std::string text = Utf8(dir / "s.txt");
  ASSERT_EQ(RunCtl(Utf8(dir), {"add", store, ".", "Этот компьютер"}).status, 0);
  ASSERT_EQ(RunCtl(Utf8(dir), {"export", store, text}).status, 0);
  EXPECT_EQ(Read(text), sample);
  ASSERT_EQ(RunCtl(Utf8(dir), {"export", "sample.dat", text}).status, 0);
  EXPECT_EQ(Read(text), sample);
}

TEST(CtlData, CatalogueIsItsSourceInCodePage1251) {
  std::string source = Read(TALLIX_SOURCE_DIR "/data/WMI.lst.utf8");
  std::string expected;
  for (char c : source) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(Read(TALLIX_SOURCE_DIR "/data/WMI.lst"), Utf8ToCp1251(expected))
      << "run data/make-wmi-lst.sh";

  TContainer host;
  LoadPropertyList(host, "WMI.lst");
  std::vector<std::string> classes;
  for (const TContainer* item : host.Children()) {
    classes.push_back(item->Name);
    EXPECT_NE(item->Caption, item->Name);
    EXPECT_GT(item->ChildCount(), 0) << item->Name;
  }
  EXPECT_EQ(classes, (std::vector<std::string>{
                         "Win32_ComputerSystem", "Win32_BIOS", "Win32_BaseBoard", "Win32_Processor",
                         "Win32_PhysicalMemory", "Win32_DiskDrive", "Win32_LogicalDisk",
                         "Win32_OperatingSystem", "Win32_NetworkAdapterConfiguration",
                         "Win32_VideoController", "Win32_QuickFixEngineering"}));
}

}  // namespace
}  // namespace tallix
