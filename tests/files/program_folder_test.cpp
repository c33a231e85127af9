/*
 * Checks that the running program's own path names an existing file, ends in the test executable's
 * name, and equals its folder with that name joined directly on.
 */
#include "files/program_folder.h"

#include <gtest/gtest.h>

#include "files/files.h"

namespace tallix {
namespace {

TEST(ProgramFolder, IsTheFolderOfThisVeryExecutable) {
  const std::string path = ProgramPath();
#ifdef _WIN32
  const std::string name = "files_tests.exe";
#else
  const std::string name = "files_tests";
#endif
  ASSERT_GE(path.size(), name.size());
  EXPECT_EQ(path.substr(path.size() - name.size()), name);
  EXPECT_EQ(ProgramFolder() + name, path);
  EXPECT_TRUE(FileExists(path));
}

}  // namespace
}  // namespace tallix
