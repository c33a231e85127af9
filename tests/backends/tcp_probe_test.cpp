/*
 * Checks ProbeTcp against real loopback sockets: one that listens, one closed again, one whose
 * queue is full, and names that lead nowhere. Listener supplies the port for each case, and the
 * times tell a refusal from an expired timeout.
 */
#include "backends/tcp_probe.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>

namespace tallix::platform {
namespace {

// A TCP socket listening on 127.0.0.1 at a port of the system's choosing.
class Listener {
 public:
  explicit Listener(int backlog = 4) {
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    s_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // sin_port was left 0, so bind picked a free port, and getsockname is how it becomes known.
    int len = sizeof a;
    EXPECT_EQ(getsockname(s_, reinterpret_cast<sockaddr*>(&a), &len), 0);
    port_ = ntohs(a.sin_port);
    EXPECT_EQ(listen(s_, backlog), 0);
  }
  ~Listener() {
    Close();
    WSACleanup();
  }
  // Clearing the handle lets a test close early and the destructor call this again.
  void Close() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
    s_ = INVALID_SOCKET;
  }
  uint16_t Port() const { return port_; }

 private:
  SOCKET s_ = INVALID_SOCKET;
  uint16_t port_ = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST(TcpProbe, ListeningPortAnswers) {
  Listener listener;
  EXPECT_TRUE(ProbeTcp("127.0.0.1", listener.Port(), 2000));
  EXPECT_TRUE(ProbeTcp("localhost", listener.Port(), 2000));
}

TEST(TcpProbe, ClosedPortIsRefusedAtOnce) {
  Listener listener;
  const uint16_t port = listener.Port();
  listener.Close();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ProbeTcp("127.0.0.1", port, 5000));
  EXPECT_FALSE(ProbeTcp("127.0.0.2", port, 5000));
  EXPECT_LT(Seconds(start), 2.0);  // a refusal, not the timeout
}

TEST(TcpProbe, SilentPortIsGivenUpAtTheTimeout) {
  // A listener that never accepts answers only while its queue has room; after that the
  // system drops the connection requests unanswered, as a switched-off host does.
  Listener listener(0);
  int answered = 0;
  std::chrono::steady_clock::time_point start;
  for (;;) {
    // Restarted before each probe, so the time measured is that of the unanswered one alone.
    start = std::chrono::steady_clock::now();
    if (!ProbeTcp("127.0.0.1", listener.Port(), 400)) break;
    ASSERT_LT(++answered, 20) << "the queue never filled";
  }
  const double seconds = Seconds(start);
  // The timeout was 400 ms; the lower bound leaves some room for timer inaccuracy.
  EXPECT_GE(seconds, 0.35);
  EXPECT_LT(seconds, 2.0);
}

TEST(TcpProbe, BadNamesFail) {
  // The port does listen, so a failure can only come from the name.
  Listener listener;
  for (const char* name : {"", "no-such-host.invalid"})
    EXPECT_FALSE(ProbeTcp(name, listener.Port(), 1000)) << '"' << name << '"';
  EXPECT_FALSE(ProbeTcp(std::string("127.0.0.1\0x", 11), listener.Port(), 1000));
}

}  // namespace
}  // namespace tallix::platform
