// The test prefix's program for opening report files (.doc, .rtf, .htm, .mht): it appends the
// path it was given to the file named by TALLIX_OPEN_LOG, one line a file, after its own start
// time (so that openers started one after another can be put in order), and ends.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  wchar_t log[2048];
  const DWORD n = GetEnvironmentVariableW(L"TALLIX_OPEN_LOG", log, 2048);
  if (!argv || argc < 2 || n == 0 || n >= 2048) return 1;
  char path[4096];
  const int len = WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, path, sizeof path, nullptr, nullptr);
  if (len <= 0) return 1;
  FILE* f = _wfopen(log, L"ab");
  if (!f) return 1;
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const unsigned long long start =
      (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  std::fprintf(f, "%020llu %s\n", start, path);
  std::fclose(f);
  return 0;
}
