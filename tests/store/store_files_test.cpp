#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/error.h"
#include "files/file_errors.h"
#include "files/files.h"
#include "helpers.h"
#include "host_links.h"
#include "model/hash.h"
#include "model/tallix.h"
#include "posix_process.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix {
namespace {

using testing::Describe;
using testing::Hex;

std::string Read(const std::string& file) {
  std::string data;
  EXPECT_TRUE(ReadWholeFile(file, data)) << file;
  return data;
}

TEST(StoreFile, EmptyRootIsOneBlock) {
  testing::ScratchDir dir;
  TTallix root;
  UseStoreCodec(root, [] { return 30; });
  const std::string file = dir.File("db.dat");
  SaveToFile(root, file, true);
  const std::string data = Read(file);
  ASSERT_EQ(data.size(), 40u + 30u);
  std::string plain;
  CodeStream(root, data, plain, 1);
  EXPECT_EQ(Hex(plain.substr(0, 23)), Hex(WriteComponentStream(root)));
}

TEST(StoreFile, SaveAndLoadThroughTheCodec) {
  testing::ScratchDir dir;
  TTallix root;
  UseStoreCodec(root);
  root.User = "admin";
  root.Password = "secret";
  root.Limit = 1000;
  testing::BuildExample(root);
  auto* v = As<TValue>(root.Child(0)->Child(0)->Child(0));
  v->Values.Add("A01");
  v->Values.Add("中文 and €");
  // Cyrillic and a character outside code page 1251, in the file name too.
  const std::string file = dir.File("база 中.dat");
  SaveToFile(root, file, true);
  EXPECT_EQ(Read(file).find("secret"), std::string::npos);

  TTallix back;
  UseStoreCodec(back);
  back.Password = "typed";
  EXPECT_TRUE(LoadFromFile(back, file, true));
  EXPECT_EQ(back.User, "admin");
  EXPECT_EQ(back.Password, "typed");
  RecomputeHashes(v->Values);
  EXPECT_EQ(Describe(back), Describe(root));
  const auto* bv = As<TValue>(back.Child(0)->Child(0)->Child(0));
  EXPECT_EQ(bv->LastValues.Count(), 3);

  // Saving again over the file replaces it.
  back.Clear();
  SaveToFile(back, file, true);
  TTallix again;
  UseStoreCodec(again);
  ASSERT_TRUE(LoadFromFile(again, file, true));
  EXPECT_EQ(again.ChildCount(), 0);
}

TEST(StoreFile, WithoutTheCodecTheFileIsThePlainStream) {
  testing::ScratchDir dir;
  TTallix root;
  testing::BuildExample(root);
  const std::string file = dir.File("plain.dat");
  SaveToFile(root, file, false);
  EXPECT_EQ(Read(file), WriteComponentStream(root));
  TTallix back;
  EXPECT_TRUE(LoadFromFile(back, file, false));
  EXPECT_EQ(back.ChildCount(), 1);
}

TEST(StoreFile, MissingFileChangesNothing) {
  testing::ScratchDir dir;
  TTallix root;
  UseStoreCodec(root);
  root.Add<THost>();
  EXPECT_FALSE(LoadFromFile(root, dir.File("none.dat"), true));
  EXPECT_EQ(root.ChildCount(), 1);
}

TEST(StoreFile, UnsupportedVersionEmptiesTheTreeAndKeepsTheRoot) {
  testing::ScratchDir dir;
  TTallix writer;
  UseStoreCodec(writer);
  testing::BuildExample(writer);
  writer.Header.Version = 7;
  const std::string file = dir.File("db.dat");
  SaveToFile(writer, file, true);

  TTallix root;
  UseStoreCodec(root);
  root.User = "admin";
  root.Limit = 4;
  root.Add<THost>();
  try {
    LoadFromFile(root, file, true);
    ADD_FAILURE() << "accepted";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("\n\rVersion: 7\n\r"), std::string::npos);
  }
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_EQ(root.User, "admin");
  EXPECT_EQ(root.Limit, 4);
}

TEST(StoreFile, FailedSaveLeavesThePreviousFile) {
  testing::ScratchDir dir;
  const std::string file = dir.File("db.dat");
  TTallix root;
  UseStoreCodec(root);
  testing::BuildExample(root);
  SaveToFile(root, file, true);
  const std::string before = Read(file);

  root.Clear();
  // The codec fails.
  root.SetOnCode([](const std::string&, std::string&, uint8_t) { throw Exception("codec"); });
  EXPECT_THROW(SaveToFile(root, file, true), Exception);
  EXPECT_EQ(Read(file), before);
}

TEST(StoreFile, CannotCreateNamesTheFile) {
  testing::ScratchDir dir;
  const std::string file = dir.File("no such folder/db.dat");
  TTallix root;
  UseStoreCodec(root);
  try {
    SaveToFile(root, file, true);
    ADD_FAILURE() << "saved";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + file + "\". ", 0), 0u)
        << e.what();
  }
  EXPECT_THROW(ExportToFile(root, file, false), EFCreateError);
}

#ifndef _WIN32
TEST(StoreFile, ExportFailingHalfWayLeavesThePreviousText) {
  // A file size limit fails the write after its first bytes, as a full disk does.
  testing::ScratchDir dir;
  const std::string file = dir.File("tree.txt");
  WriteWholeFile(file, "previous export");
  TTallix root;
  for (int i = 0; i < 200; ++i) testing::BuildExample(root);
  testing::FileSizeLimit limit(4096);
  ASSERT_TRUE(limit.Set());
  EXPECT_THROW(ExportToFile(root, file, false), EWriteError);
  limit.Lift();
  EXPECT_EQ(Read(file), "previous export");
}

TEST(StoreFile, StreamedOutputsToADeviceAreWrittenInPlace) {
  // A device is written as ReplaceFileAtomically writes it, not replaced by a file.
  TTallix root;
  testing::BuildExample(root);
  ExportToFile(root, "/dev/null", false);
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(StoreFile, ImportWhoseScratchFileCannotBeWrittenHoldsBothTreesAndLeavesNoFile) {
  // The text's stream goes to a scratch file beside the store; a full disk there takes the way
  // that holds both trees, and neither the store nor the scratch file is written.
  testing::ScratchDir dir;
  TTallix next;
  for (int i = 0; i < 12000; ++i) testing::BuildExample(next);
  const std::string text = dir.File("next.txt");
  ExportToFile(next, text, false);
  TTallix root;
  testing::BuildExample(root);
  bool replaced = false;
  ASSERT_GT(WriteComponentStream(next).size(), 2 * kStreamChunk);
  testing::FileSizeLimit limit(kStreamChunk + 100);
  ASSERT_TRUE(limit.Set());
  ImportFromFileKeepingStore(root, text, false, dir.File("db.dat"), replaced);
  limit.Lift();
  EXPECT_TRUE(replaced);
  EXPECT_EQ(WriteComponentStream(root), WriteComponentStream(next));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.File("")))
    ++files;
  EXPECT_EQ(files, 1u);  // the text alone
}

TEST(StoreFile, ExportFailingAfterSomeChunksLeavesThePreviousTextAndNoTemporaryFile) {
  // The text goes out a chunk at a time: a write that fails after several chunks (a full disk)
  // still leaves the old file, and the partial temporary file goes.
  testing::ScratchDir dir;
  const std::string file = dir.File("tree.txt");
  WriteWholeFile(file, "previous export");
  TTallix root;
  for (int i = 0; i < 8000; ++i) testing::BuildExample(root);
  ASSERT_GT(StreamToText(WriteComponentStream(root)).size(), 3 * kStreamChunk);
  testing::FileSizeLimit limit(2 * kStreamChunk + 100);
  ASSERT_TRUE(limit.Set());
  EXPECT_THROW(ExportToFile(root, file, false), EWriteError);
  limit.Lift();
  EXPECT_EQ(Read(file), "previous export");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.File("")))
    ++files;
  EXPECT_EQ(files, 1u);
  // And the streamed export, unhindered, is the text form byte for byte.
  ExportToFile(root, file, false);
  EXPECT_EQ(Read(file), StreamToText(WriteComponentStream(root)));
}
#endif

TEST(StoreFile, FolderIsNoMissingFile) {
  testing::ScratchDir dir;
  std::filesystem::create_directory(dir.Path() / "db.dat");
  TTallix root;
  root.Add<THost>();
  for (auto load : {+[](TTallix&r, const std::string&f) { return LoadFromFile(r, f, true); },
                    +[](TTallix&r, const std::string&f) {
                      ImportFromFile(r, f, false);
                      return true;
                    }}) {
    try {
      load(root, dir.File("db.dat"));
      ADD_FAILURE() << "read a folder";
    } catch (const EFOpenError& e) {
      EXPECT_NE(std::string(e.what()).find("Это папка, а не файл."), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(root.ChildCount(), 1);
}

TEST(StoreFile, LockAdmitsOneWriterUnderEveryName) {
  testing::ScratchDir dir;
  const std::string store = dir.File("db.dat");
  FileLock lock = LockStore(store);
  try {
    LockStore(store);
    ADD_FAILURE() << "two writers";
  } catch (const EFileLocked& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Файл базы \"" + store + "\" занят: его пишет ", 0), 0u)
        << e.what();
    EXPECT_NE(std::string(e.what()).find(e.Holder()), std::string::npos);
  }
  // Through a link the writer meets the same lock (under Wine too, where a link of the host
  // system shows as the file it leads to).
  WriteWholeFile(store, "");
  ASSERT_TRUE(testing::MakeSymlink(store, dir.File("link.dat")));
  EXPECT_THROW(LockStore(dir.File("link.dat")), EFileLocked);
  ASSERT_TRUE(testing::RemovePlanted(dir.File("link.dat")));
  lock.Release();
  EXPECT_TRUE(LockStore(store).Held());
}

TEST(StoreFile, DamagedFileKeepsWhatWasRead) {
  testing::ScratchDir dir;
  TTallix writer;
  testing::BuildExample(writer);
  std::string stream = WriteComponentStream(writer);
  stream.resize(stream.size() - 6);  // cut inside the value's list
  const std::string file = dir.File("cut.dat");
  WriteWholeFile(file, stream);
  TTallix root;
  EXPECT_THROW(LoadFromFile(root, file, false), EReadError);
  ASSERT_EQ(root.ChildCount(), 1);
  EXPECT_EQ(root.Child(0)->Name, "pc1");
}

std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) {
      size_t k = 0;
      while (k < a[i].size() && k < b[i].size() && a[i][k] == b[i][k]) ++k;
      const size_t from = k > 60 ? k - 60 : 0;
      return "line " + std::to_string(i) + ":\n" + a[i].substr(from, 120) + "\n" + b[i].substr(from, 120);
    }
  return "sizes " + std::to_string(a.size()) + " " + std::to_string(b.size());
}

// What a load leaves, and the error it raised ("" when none).
std::pair<std::string, std::vector<std::string>> Outcome(
    const std::function<void(TTallix&)>& load) {
  TTallix root;
  UseStoreCodec(root);
  std::string error;
  try {
    load(root);
  } catch (const std::exception& e) {
    error = e.what();
  }
  return {error, Describe(root)};
}

TEST(StoreFile, ReadingInPiecesGivesWhatReadingWholeGives) {
  testing::ScratchDir dir;
  TTallix writer;
  testing::BuildExample(writer);
  // A list longer than the pieces the file is read in, and values after it.
  auto* value = As<TValue>(writer.Child(0)->Child(0)->Child(0));
  for (int i = 0; i < 200000; ++i) value->Values.Add("строка " + std::to_string(i));
  for (int h = 0; h < 300; ++h) {
    auto* host = writer.Add<THost>();
    host->Name = "pc" + std::to_string(h);
    auto* v = host->Add<TItem>()->Add<TValue>();
    v->Name = "Value";
    for (int i = 0; i < 100; ++i) v->Values.Add(std::to_string(h * i));
  }
  for (const int32_t block : {3, 61, 128}) {
    UseStoreCodec(writer, [block] { return block; });
    const std::string file = dir.File("db.dat");
    SaveToFile(writer, file, true);
    const std::string coded = Read(file);
    // Whole, then cut inside the last block, on a block's edge, and inside the long list.
    for (const size_t keep : {coded.size(), coded.size() - 1, coded.size() - size_t(block),
                              coded.size() / 2, size_t{41}}) {
      const std::string cut = dir.File("cut.dat");
      WriteWholeFile(cut, coded.substr(0, keep));
      const auto inPieces = Outcome([&](TTallix& root) { LoadFromFile(root, cut, true); });
      const auto whole = Outcome([&](TTallix& root) {
        std::string plain;
        CodeStream(root, coded.substr(0, keep), plain, 1);
        ReadComponentStream(root, plain);
      });
      EXPECT_EQ(inPieces.first, whole.first) << block << " " << keep;
      EXPECT_TRUE(inPieces.second == whole.second)
          << block << " " << keep << " " << FirstDifference(inPieces.second, whole.second);
      if (keep == coded.size()) {
        EXPECT_EQ(inPieces.first, "");
        EXPECT_EQ(inPieces.second.size(), Describe(writer).size()) << block;
      }
    }
  }
}

// What a read a child of the root at a time shows (the root when its properties are read, then
// each batch of children), and the error it raised.
std::pair<std::string, std::vector<std::string>> ByChildren(const std::string& file, bool useCode,
                                                            int32_t block) {
  TTallix root;
  UseStoreCodec(root, [block] { return block; });
  std::vector<std::string> seen;
  std::string error;
  try {
    LoadFromFileByChildren(
        root, file, useCode, [&] { seen = Describe(root); },
        [&] {
          for (const TContainer* child : root.Children()) Describe(*child, 1, seen);
        });
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error.empty()) {
    EXPECT_EQ(root.ChildCount(), 0);
  }
  return {error, seen};
}

// A line of Describe without the hashes of its values ("#" and digits).
std::string WithoutHashes(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#') {
      while (i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') ++i;
      continue;
    }
    out += line[i];
  }
  return out;
}

// The lines before a survey of every value, which Describe leaves out.
void DescribeLastValues(const TContainer& c, std::vector<std::string>& out) {
  if (c.Kind() == ContainerKind::Value) {
    std::string s = c.Name + ":";
    for (int i = 0; i < c.LastValues.Count(); ++i) s += "|" + std::string(c.LastValues[i]);
    out.push_back(s);
  }
  for (const TContainer* child : c.Children()) DescribeLastValues(*child, out);
}

TEST(StoreFile, ReadingByChildrenSeesWhatReadingWholeGives) {
  // Objects the parent rule leaves at the root, lines before a survey in the stream, and hosts
  // enough for pieces of the file to end inside them.
  std::string text =
      "object TTallix\r\n  User = 'admin'\r\n  Limit = 7\r\n"
      "  object THost\r\n    Name = 'pc1'\r\n    Caption = #1057#1077#1088\r\n"
      "    object TItem\r\n      object TValue\r\n        Name = 'v'\r\n"
      "        Values.Strings = (\r\n          'x'\r\n          'x')\r\n"
      "        LastValues.Strings = (\r\n          'old')\r\n      end\r\n    end\r\n"
      "    object TValue\r\n      Name = 'stray'\r\n    end\r\n"
      "    object THost\r\n      Name = 'inner'\r\n    end\r\n  end\r\n"
      "  object TItem\r\n    Name = 'lone'\r\n  end\r\n";
  for (int h = 0; h < 300; ++h) {
    text += "  object THost\r\n    Name = 'pc" + std::to_string(h) +
            "'\r\n    object TItem\r\n      object TValue\r\n        Name = 'w'\r\n"
            "        Values.Strings = (\r\n";
    for (int i = 0; i < (h == 150 ? 100000 : 100); ++i)
      text += "          '" + std::to_string(h * i) + "'\r\n";
    text.resize(text.size() - 2);
    text += ")\r\n      end\r\n    end\r\n  end\r\n";
  }
  const std::string plain = TextToStream(text + "end\r\n");
  testing::ScratchDir dir;
  for (const bool useCode : {true, false})
    for (const int32_t block : {61, 4096}) {
      TTallix coder;
      UseStoreCodec(coder, [block] { return block; });
      std::string bytes = plain;
      if (useCode) CodeStream(coder, plain, bytes, 0);
      for (const size_t keep : {bytes.size(), bytes.size() / 2, bytes.size() / 2 + 1, size_t{41}}) {
        const std::string file = dir.File("db.dat");
        WriteWholeFile(file, bytes.substr(0, keep));
        TTallix whole;
        UseStoreCodec(whole, [block] { return block; });
        std::string error;
        try {
          LoadFromFile(whole, file, useCode);
        } catch (const std::exception& e) {
          error = e.what();
        }
        std::vector<std::string> wholeLast;
        DescribeLastValues(whole, wholeLast);
        const auto seen = ByChildren(file, useCode, block);
        EXPECT_EQ(seen.first, error) << useCode << " " << block << " " << keep;
        // A failed read shows the children read whole before the error, with their step after
        // loading; the whole read keeps the one it was in as well, and takes the step back.
        std::vector<std::string> expected = Describe(whole);
        std::vector<std::string> got = seen.second;
        if (!error.empty()) {
          expected.resize(std::min(got.size(), expected.size()));
          for (auto* lines : {&expected, &got})
            for (std::string& line : *lines) line = WithoutHashes(line);
        }
        EXPECT_TRUE(got == expected) << useCode << " " << keep << " " << FirstDifference(got, expected);
        if (!error.empty() && keep > 41) {
          EXPECT_GT(seen.second.size(), 100u) << useCode << " " << keep;
        }
        if (keep == bytes.size()) {
          EXPECT_EQ(error, "");
          EXPECT_GT(whole.ChildCount(), 300);
        }
        // The step after loading was taken for every batch: the lines before are those now.
        TTallix last;
        UseStoreCodec(last, [block] { return block; });
        std::vector<std::string> batchLast;
        try {
          LoadFromFileByChildren(last, file, useCode, [] {}, [&] {
            for (const TContainer* child : last.Children()) DescribeLastValues(*child, batchLast);
          });
        } catch (const std::exception&) {
        }
        if (error.empty()) {
          EXPECT_EQ(batchLast, wholeLast);
        }
      }
    }
  EXPECT_FALSE(LoadFromFileByChildren(*std::make_unique<TTallix>(), dir.File("none.dat"), true,
                                      [] {}, [] {}));
}

}  // namespace
}  // namespace tallix
