#pragma once
// A neighbourhood for the test network provider (tests/net/provider): the test writes it,
// the provider serves it to mpr.dll in this process, and its call log is read back.
#include <string>
#include <vector>

namespace tallix::test {

class TestNetwork {
 public:
  // An empty neighbourhood file and log in a scratch folder of this process, named to the
  // provider through its environment variables. `tag` keeps the folders of tests apart.
  explicit TestNetwork(const std::string& tag);
  // Unnames them, so the provider answers "no network" again, and removes the folder.
  ~TestNetwork();
  TestNetwork(const TestNetwork&) = delete;
  TestNetwork& operator=(const TestNetwork&) = delete;

  // Appends a resource line: kind domain, server, share, group, generic or network; depth 0
  // is the top level; flags as the provider reads them ("denied", "delay=50", ...).
  TestNetwork& Add(int depth, const std::string& kind, const std::string& name,
                   const std::string& comment = "", const std::string& flags = "");
  // Writes the lines added so far (every walk rereads the file when it starts).
  void Write() const;

  // The provider's calls so far, one a line ("NPOpenEnum\t\\\\ALPHA\t0", ...).
  std::vector<std::string> Log() const;
  // Log lines that start with `prefix`.
  std::vector<std::string> LogOf(const std::string& prefix) const;
  // Opens that succeeded, and closes: equal once every enumeration was closed.
  size_t OpenedCount() const;
  size_t ClosedCount() const;

  // Forgets the log so far.
  void ClearLog() const;

  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  std::string file_;
  std::string log_;
  std::string text_;
};

}  // namespace tallix::test
