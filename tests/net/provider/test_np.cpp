// The test network provider. mpr.dll calls these four functions; the neighbourhood comes from
// the file named by TALLIX_TEST_NETWORK (network_file.h), read again at every open of the top
// level, and every call is appended to the file named by TALLIX_TEST_NETWORK_LOG when set.
// Without a network file the provider answers as a machine with no network.
#include <windows.h>
#include <winnetwk.h>
// npapi.h declares the entry points without C linkage; extern "C" keeps their names plain.
extern "C" {
// clang-format off
#include <npapi.h>
// clang-format on
}

#include <memory>
#include <mutex>
#include <string>

#include "network_file.h"

namespace tallix::test_np {
namespace {

// Goes out as the provider of each entry, and NPOpenEnum takes it as a name for the top level.
constexpr wchar_t kProviderName[] = L"Tallix Test Network";
constexpr DWORD kNetType = 0x00FE0000;  // a type no real provider uses

std::mutex lock;                         // guards `current`
std::shared_ptr<const Network> current;  // the neighbourhood of the last top-level open

// The state behind an enumeration handle: NPOpenEnum allocates it and NPCloseEnum frees it. Its
// own reference keeps the neighbourhood alive and unchanged when a later top-level open replaces
// `current`.
struct Enumeration {
  std::shared_ptr<const Network> network;
  size_t node = 0;
  size_t next = 0;  // the next child to hand out
};

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
  // On success n is the length without the terminator; for a buffer that is too small it is the
  // size required. An overlong value thus reads as unset.
  return n > 0 && n < MAX_PATH * 2 ? std::wstring(buffer, n) : std::wstring();
}

void Log(const std::string& line) {
  const std::wstring path = Environment(L"TALLIX_TEST_NETWORK_LOG");
  if (path.empty()) return;
  // Append access alone makes each write land at the end of the file, and the line goes out with
  // its newline in one write. A failure here is ignored, so logging does not change what the
  // provider answers.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// Null means no network and makes NPOpenEnum answer WN_NO_NETWORK. An empty file is different: it
// yields a network whose top level opens but has no children.
std::shared_ptr<const Network> LoadNetwork() {
  const std::wstring path = Environment(L"TALLIX_TEST_NETWORK");
  if (path.empty()) return nullptr;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  std::string text;
  char chunk[65536];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  CloseHandle(file);
  return std::make_shared<const Network>(ParseNetwork(text));
}

std::string NameOf(const Network& net, size_t node) {
  return node == 0 ? std::string("(top)") : Utf8FromWide(net.nodes[node].remoteName);
}

// Rounds up to a multiple of 8, so 41 becomes 48 and 48 stays. This keeps the pointers in
// consecutive structures aligned relative to the buffer's start.
size_t Aligned(size_t n) { return (n + 7) & ~size_t{7}; }

// Packs children of `e` into the caller's buffer: the structures from its start, their texts
// from its end, as the system's providers do.
DWORD Pack(Enumeration& e, DWORD wanted, BYTE* buffer, DWORD size, DWORD& count, DWORD& needed) {
  const Network& net = *e.network;
  const Node& parent = net.nodes[e.node];
  size_t low = 0;
  // The free space lies between `low`, which rises by one structure per entry, and `high`, which
  // falls by the texts; they must not cross.
  size_t high = size;
  count = 0;
  while (count < wanted && e.next < parent.children.size()) {
    const Node& n = net.nodes[parent.children[e.next]];
    // Three texts, each with its terminator. A five-character remote name without a comment takes
    // (6 + 1 + 20) * 2 = 54 bytes, so with the 48-byte structure of a 64-bit build the entry needs
    // 102.
    const size_t textBytes =
        (n.remoteName.size() + 1 + n.comment.size() + 1 + wcslen(kProviderName) + 1) *
        sizeof(wchar_t);
    const size_t entry = Aligned(sizeof(NETRESOURCEW));
    if (low + entry + textBytes > high) {
      // Only a first entry that does not fit is an error, reported with the size it needs. A later
      // one ends the batch with success, and since e.next has not moved past it, the next call
      // starts with it.
      if (count == 0) {
        needed = static_cast<DWORD>(entry + textBytes);
        return WN_MORE_DATA;
      }
      break;
    }
    // Takes space from the end of the buffer and returns the address of the copy, which the
    // structure then points to. The texts therefore stay valid only as long as the caller's
    // buffer.
    auto put = [&](const std::wstring& text) {
      high -= (text.size() + 1) * sizeof(wchar_t);
      auto* out = reinterpret_cast<wchar_t*>(buffer + high);
      text.copy(out, text.size());
      out[text.size()] = L'\0';
      return out;
    };
    NETRESOURCEW r{};
    r.dwScope = RESOURCE_GLOBALNET;
    r.dwType = n.displayType == RESOURCEDISPLAYTYPE_SHARE ? RESOURCETYPE_DISK : RESOURCETYPE_ANY;
    r.dwDisplayType = n.displayType;
    r.dwUsage = n.usage;
    r.lpLocalName = nullptr;
    r.lpRemoteName = put(n.remoteName);
    r.lpComment = put(n.comment);
    r.lpProvider = put(kProviderName);
    memcpy(buffer + low, &r, sizeof r);
    low += entry;
    ++count;
    ++e.next;
  }
  return count > 0 ? WN_SUCCESS : WN_NO_MORE_ENTRIES;
}

}  // namespace
}  // namespace tallix::test_np

using namespace tallix::test_np;

// Capabilities not listed here answer 0, meaning unsupported. Only global enumeration is
// announced, in line with NPOpenEnum, which refuses other scopes.
extern "C" DWORD WINAPI NPGetCaps(DWORD index) {
  Log("NPGetCaps\t" + std::to_string(index));
  switch (index) {
    case WNNC_SPEC_VERSION:
      return WNNC_SPEC_VERSION51;
    case WNNC_NET_TYPE:
      return kNetType;
    case WNNC_DRIVER_VERSION:
      return 1;
    case WNNC_ENUMERATION:
      return WNNC_ENUM_GLOBAL;
    case WNNC_START:
      return 1;  // started
    default:
      return 0;
  }
}

extern "C" DWORD WINAPI NPOpenEnum(DWORD scope, DWORD type, DWORD usage, LPNETRESOURCEW resource,
                                   LPHANDLE handle) {
  (void)type;
  (void)usage;
  if (!handle) return WN_BAD_POINTER;
  // The top level can be asked for in three ways: no resource, a resource without a remote name,
  // or the provider's own name.
  const bool top = !resource || !resource->lpRemoteName ||
                   std::wstring_view(resource->lpRemoteName) == kProviderName;
  std::shared_ptr<const Network> net;
  {
    // The lock covers only the swap and the copy of the pointer. The network itself is const, so
    // it can be read afterwards without the lock.
    std::lock_guard guard(lock);
    if (top) current = LoadNetwork();
    // Opens below the top use the last loaded neighbourhood. Before any top-level open it is null,
    // and they answer WN_NO_NETWORK.
    net = current;
  }
  const std::string name = top ? "(top)" : Utf8FromWide(resource->lpRemoteName);
  auto answer = [&](DWORD result) {
    Log("NPOpenEnum\t" + name + "\t" + std::to_string(result));
    return result;
  };
  if (!net) return answer(WN_NO_NETWORK);
  if (scope != RESOURCE_GLOBALNET) return answer(WN_NOT_SUPPORTED);
  size_t node = 0;
  if (!top) {
    // The match is exact, including case.
    const auto found = net->byName.find(resource->lpRemoteName);
    if (found == net->byName.end()) return answer(WN_BAD_NETNAME);
    node = found->second;
  }
  const Node& n = net->nodes[node];
  // Node 0 is exempt because its usage stays 0: no line of the file gives it a kind.
  if (node != 0 && !(n.usage & RESOURCEUSAGE_CONTAINER)) return answer(WN_NOT_CONTAINER);
  if (n.denied) return answer(WN_ACCESS_DENIED);
  *handle = new Enumeration{net, node, 0};
  return answer(WN_SUCCESS);
}

extern "C" DWORD WINAPI NPEnumResource(HANDLE handle, LPDWORD count, LPVOID buffer, LPDWORD size) {
  if (!handle || !count || !size) return WN_BAD_POINTER;
  auto& e = *static_cast<Enumeration*>(handle);
  const Node& n = e.network->nodes[e.node];
  const std::string name = NameOf(*e.network, e.node);
  // Waits before any result is worked out, on each call and not just the first.
  if (n.delayMs) Sleep(n.delayMs);
  DWORD result;
  DWORD got = 0;
  DWORD needed = 0;
  if (n.noEntry) {
    result = WN_SUCCESS;
  } else if (n.failAfter >= 0 && e.next >= static_cast<size_t>(n.failAfter)) {
    result = ERROR_UNEXP_NET_ERR;
  } else {
    DWORD wanted = *count;
    // Cuts the batch so that the error falls exactly after N entries. With fail-after=3 and
    // batches of 2, the calls return 2 entries, then 1, then the error. A container with fewer
    // than N children runs out normally instead.
    if (n.failAfter >= 0) wanted = std::min<DWORD>(wanted, n.failAfter - e.next);
    result = Pack(e, wanted, static_cast<BYTE*>(buffer), *size, got, needed);
    // The caller's size is changed only here, to tell it how large a buffer the next entry needs.
    if (result == WN_MORE_DATA) *size = needed;
  }
  *count = got;
  Log("NPEnumResource\t" + name + "\t" + std::to_string(result) + "\t" + std::to_string(got));
  return result;
}

extern "C" DWORD WINAPI NPCloseEnum(HANDLE handle) {
  if (!handle) return WN_BAD_HANDLE;
  // Takes ownership, so the enumeration is freed on return, after its name has been logged. The
  // handle must not be used again.
  std::unique_ptr<Enumeration> e(static_cast<Enumeration*>(handle));
  Log("NPCloseEnum\t" + NameOf(*e->network, e->node));
  return WN_SUCCESS;
}
