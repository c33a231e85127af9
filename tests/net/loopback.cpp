/*
 * Gives tests TCP ports that answer and ports that stay silent, for a Windows build running under
 * Wine. Listener opens a Winsock socket, while SilentBlock builds one chain of nft commands and
 * hands it to RunUnixShell, which runs it through /bin/sh and gets the output and status back
 * through files in /tmp. Both constructors check the address prefix before they touch the system.
 * OpenDescriptorCount stands apart and reads /proc.
 */
#include "loopback.h"

#include <windows.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tallix::net::test {

namespace {

bool InOwnLoopbackBlock(const std::string& address) { return address.rfind("127.77.", 0) == 0; }

// Wine maps drive Z: to the Unix root by default: "/tmp/a.sh" becomes "Z:\tmp\a.sh".
std::string WindowsPath(std::string unixPath) {
  for (char& c : unixPath)
    if (c == '/') c = '\\';
  return "Z:" + unixPath;
}

std::string ReadAndDelete(const std::string& path) {
  std::string text;
  {
    // The inner scope closes the stream before DeleteFileA, since Windows does not delete a file
    // that is still open without delete sharing.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  DeleteFileA(path.c_str());
  return text;
}

// Runs a shell script as a Unix program and returns its exit status, which the script writes
// to a file: Wine neither waits for a Unix program nor passes its status back.
int RunUnixShell(const std::string& command, std::string& output) {
  const std::string base = "/tmp/tallix_sweep_test_" + std::to_string(GetCurrentProcessId()) + "_" +
                           std::to_string(GetTickCount64());
  {
    // The block closes and flushes the script before the shell starts, and binary mode keeps "\n"
    // from becoming "\r\n". The parentheses make the redirection and $? cover the whole command
    // chain, not just its last part.
    std::ofstream script(WindowsPath(base + ".sh"), std::ios::binary);
    // The status goes in under another name first, so that it is never read half-written.
    script << "(" << command << ") >" << base << ".out 2>&1\necho $? >" << base
           << ".status.part\nmv " << base << ".status.part " << base << ".status\n";
  }
  std::wstring line = L"/bin/sh ";
  for (char c : base + ".sh") line += static_cast<wchar_t>(c);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Stays -1 when the shell cannot be started, or when no status arrives in 3000 polls of 10 ms,
  // so callers can tell this from an exit status.
  int status = -1;
  if (CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                     &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const std::string statusFile = WindowsPath(base + ".status");
    for (int waited = 0; waited < 30000; waited += 10) {
      if (GetFileAttributesA(statusFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
        const std::string statusText = ReadAndDelete(statusFile);
        if (!statusText.empty()) status = std::atoi(statusText.c_str());
        break;
      }
      Sleep(10);
    }
  }
  output = ReadAndDelete(WindowsPath(base + ".out"));
  DeleteFileA(WindowsPath(base + ".sh").c_str());
  return status;
}

}  // namespace

Listener::Listener(const std::string& address, uint16_t port, int backlog) {
  if (!InOwnLoopbackBlock(address)) throw std::logic_error("listeners stay in 127.77.0.0/16");
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  s_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // Serves twice: first as the address to bind, then as the buffer in which getsockname reports
  // the port really bound, which matters when `port` is 0.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  if (s_ == INVALID_SOCKET || bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      listen(s_, backlog) != 0)
    throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port) +
                             " (error " + std::to_string(WSAGetLastError()) + ")");
  int len = sizeof a;
  getsockname(s_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

Listener::~Listener() {
  if (s_ != INVALID_SOCKET) closesocket(s_);
  WSACleanup();
}

SilentBlock::SilentBlock(const std::string& block, uint16_t port,
                         const std::vector<std::string>& answering) {
  // Both prefix checks throw before any nft command runs. The destructor does not run after a
  // throwing constructor, but then there is no table to delete.
  if (!InOwnLoopbackBlock(block)) throw std::logic_error("silent blocks stay in 127.77.0.0/16");
  table_ = "tallix_test_" + std::to_string(GetCurrentProcessId()) + "_" +
           std::to_string(GetTickCount64() % 1000000);
  std::string accept;
  for (const std::string& a : answering) {
    if (!InOwnLoopbackBlock(a)) throw std::logic_error("answering addresses stay in 127.77/16");
    // Rules are tried in order and the first verdict ends the chain, so the accept rules must come
    // before the final drop.
    accept += "nft add rule inet " + table_ + " in iifname lo ip daddr " + a + " tcp dport " +
              std::to_string(port) + " accept && ";
  }
  const std::string command = "nft add table inet " + table_ + " && nft add chain inet " + table_ +
                              " in \"{ type filter hook input priority 0; policy accept; }\" && " +
                              accept + "nft add rule inet " + table_ + " in iifname lo ip daddr " +
                              block + " tcp dport " + std::to_string(port) + " drop";
  std::string output;
  const int status = RunUnixShell(command, output);
  active_ = status == 0;
  if (!active_) failure_ = "nft failed (status " + std::to_string(status) + "): " + output;
}

SilentBlock::~SilentBlock() {
  std::string output;
  // Deleted even when setting it up failed half-way.
  RunUnixShell("nft delete table inet " + table_, output);
}

size_t OpenDescriptorCount() {
  // Wine keeps a socket as a Unix descriptor of the process; /proc lists them.
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA("Z:\\proc\\self\\fd\\*", &entry);
  // A result of 0 therefore also means that the directory could not be listed.
  if (find == INVALID_HANDLE_VALUE) return 0;
  size_t count = 0;
  do {
    if (entry.cFileName[0] != '.') ++count;
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return count;
}

}  // namespace tallix::net::test
