// The owners and converters every Windows layer uses at the Win32 and COM edge.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/com_apartment.h"
#include "platform/com_error.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "survey/wmi.h"

namespace tallix::platform {
namespace {

bool IsOpen(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != FALSE;
}

TEST(KernelHandle, ClosesOnceAndOnlyWhatItOwns) {
  EXPECT_FALSE(KernelHandle(INVALID_HANDLE_VALUE));  // CreateFile's failure is no handle
  EXPECT_FALSE(KernelHandle());

  KernelHandle event = MakeManualEvent();
  ASSERT_TRUE(event);
  const HANDLE raw = event.get();
  KernelHandle moved = std::move(event);
  EXPECT_FALSE(event);
  EXPECT_EQ(moved.get(), raw);
  EXPECT_TRUE(IsOpen(raw));

  moved = KernelHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));  // the old one is closed
  EXPECT_FALSE(IsOpen(raw));

  const HANDLE kept = moved.release();
  EXPECT_FALSE(moved);
  EXPECT_TRUE(IsOpen(kept));
  CloseHandle(kept);
}

TEST(Wide, RoundTripsAndReplacesMalformedInput) {
  const std::string text = "Сервер №1 \xF0\x9F\x98\x80";
  const std::wstring wide = Wide(text);
  EXPECT_EQ(wide.size(), 12u);  // the emoji is a surrogate pair
  EXPECT_EQ(wide.substr(0, 6), L"Сервер");
  EXPECT_EQ(Narrow(wide), text);
  EXPECT_EQ(Wide("a\xFF"
                 "b"),
            L"a\xFFFD"
            L"b");
  EXPECT_EQ(Narrow(std::wstring(L"x") + wchar_t(0xD800)), "x\xEF\xBF\xBD");  // a lone surrogate
  EXPECT_EQ(Wide(""), L"");
}

TEST(ComApartment, StartsAreCheckedAndBalanced) {
  // On a thread of its own: the test's thread may have entered COM already.
  std::thread([] {
    {
      ComApartment outer(COINIT_MULTITHREADED);
      ComApartment again(COINIT_MULTITHREADED);  // S_FALSE, balanced as well
      try {
        ComApartment other(COINIT_APARTMENTTHREADED);
        ADD_FAILURE() << "a second apartment model was accepted";
      } catch (const EComError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("CoInitializeEx: ", 0), 0u) << message;
        EXPECT_NE(message.find("0x80010106"), std::string::npos) << message;
      }
    }
    // Both starts were left: the thread may now enter the other model.
    EXPECT_NO_THROW(ComApartment sta(COINIT_APARTMENTTHREADED));
  }).join();
}

TEST(ComError, ComFailuresAreNoWmiFailures) {
  try {
    CheckHr(E_ACCESSDENIED, "Opening");
    ADD_FAILURE() << "no exception";
  } catch (const wmi::EWmiError&) {
    ADD_FAILURE() << "a COM failure was thrown as a WMI failure";
  } catch (const EComError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("Opening: ", 0), 0u) << message;
    EXPECT_NE(message.find("0x80070005"), std::string::npos) << message;
    EXPECT_EQ(e.ClassName(), "EComError");
  }
  EXPECT_NO_THROW(CheckHr(S_FALSE, "Not a failure"));
}

}  // namespace
}  // namespace tallix::platform
