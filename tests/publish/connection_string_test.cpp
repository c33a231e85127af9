/*
 * Checks which parts of a connection string count as a password, and that an argument starting
 * with "@" is replaced by the first line of the named file.
 */
#include "publish/connection_string.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "files/files.h"
#include "scratch_dir.h"

namespace tallix::publish {
namespace {

TEST(ConnectionString, PasswordsAreMaskedInAnyCaseAndForm) {
  struct Case {
    std::string in, masked;
    std::vector<std::string> passwords;
  };
  // Inside braces a semicolon does not end the value and "}}" stands for one "}", so {se;cr}}et}
  // yields se;cr}et. The mask covers the whole stretch from "=" to the next separator, blanks
  // included. "Pwd=" is masked yet yields no password.
  const Case cases[] = {
      {"DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Uid=u;Pwd=secret",
       "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Uid=u;Pwd=***",
       {"secret"}},
      {"pwd=a;PASSWORD=b;Database=x", "pwd=***;PASSWORD=***;Database=x", {"a", "b"}},
      {" PwD = {se;cr}}et} ;Uid=u", " PwD =***;Uid=u", {"se;cr}et"}},
      {"DRIVER=SQLite3;Database=/tmp/pwd=x.db", "DRIVER=SQLite3;Database=/tmp/pwd=x.db", {}},
      {"Pwd=", "Pwd=***", {}},
      {"Pwd", "Pwd", {}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskPassword(c.in), c.masked) << c.in;
    EXPECT_EQ(Passwords(c.in), c.passwords) << c.in;
  }
}

TEST(ConnectionString, AnAtSignReadsTheFirstLineOfAFile) {
  testing::ScratchDir dir;
  const std::string file = dir.File("строка.txt");
  WriteWholeFile(file,
                 "\xEF\xBB\xBF"
                 "DRIVER=SQLite3;Database=C:\\б.db\r\nsecond line\r\n");
  EXPECT_EQ(ConnectionArgument("@" + file), "DRIVER=SQLite3;Database=C:\\б.db");
  EXPECT_EQ(ConnectionArgument("DRIVER=SQLite3"), "DRIVER=SQLite3");
  // The file exists but its first line is empty, which is refused like a missing file.
  WriteWholeFile(file, "\n");
  EXPECT_THROW(ConnectionArgument("@" + file), Exception);
  EXPECT_THROW(ConnectionArgument("@" + dir.File("missing.txt")), Exception);
  EXPECT_THROW(ConnectionArgument(""), Exception);
}

}  // namespace
}  // namespace tallix::publish
