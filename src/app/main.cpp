// The program entry: one copy at a time, COM for the survey, the main window, the loop.
#include <windows.h>
#include <objbase.h>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/ui/win_text.h"
#include "backends/locale_win.h"
#include "backends/wmi_com.h"
#include "platform/com_apartment.h"
#include "survey_win/survey_engine_win.h"
#include "text/datetime.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int cmdShow) {
  using namespace tallix;
  platform::KernelHandle instance =
      app::AcquireSingleInstance(app::kWindowClass, app::kWindowClass);
  if (!instance) return 0;

  SetUserLocale(platform::ReadUserLocale());
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&icc);

  app::WinDialogs dialogs;
  int exitCode = 0;
  try {
    // A failure here is the program's to report like any other, in the error box. COM lasts
    // until the window and its survey are gone.
    platform::ComApartment com;
    platform::InitComSecurity();
    app::MainWindowOptions options;
    options.dialogs = &dialogs;
    options.engine = MakeSurveyEngine();
    app::MainWindow window(std::move(options));
    window.Show(cmdShow);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (window.PreTranslate(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    exitCode = static_cast<int>(msg.wParam);
  } catch (const std::exception& e) {
    dialogs.Message(nullptr, e.what(), app::kProgramTitle, MB_OK | MB_ICONERROR);
    exitCode = 1;
  }
  return exitCode;
}
