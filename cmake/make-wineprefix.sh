#!/bin/sh
# Creates a quiet 64-bit Wine prefix: Windows 10, no Mono/Gecko prompts, a virtual
# desktop (without a window manager under Xvfb every window would cost seconds).
set -e
prefix="$1"
rm -rf "$prefix"
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
/usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 winecfg -v win10 </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f </dev/null >/dev/null 2>&1
# No debugger on a crash: a crashing test ends at once (exit code 5) instead of waiting in
# winedbg.
/usr/lib/wine/wine64 reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f </dev/null >/dev/null 2>&1 || true
# The test network provider (tests/net/provider), built into the programs' folder beside the
# prefix: mpr.dll loads it in every process, and it answers as "no network" unless a test names
# a neighbourhood file.
np_dll="Z:$(printf '%s' "$(cd "$(dirname "$prefix")" && pwd)/bin/tallix_test_np.dll" | tr / '\\')"
np_key='HKLM\System\CurrentControlSet\Services\TallixTestNP\NetworkProvider'
/usr/lib/wine/wine64 reg add "$np_key" /v ProviderPath /d "$np_dll" /f </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 reg add "$np_key" /v Name /d 'Tallix Test Network' /f </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 reg add 'HKLM\System\CurrentControlSet\Control\NetworkProvider\Order' \
  /v ProviderOrder /d TallixTestNP /f </dev/null >/dev/null 2>&1
# The Word double as "Word.Application" (a local server; tests may also register its class
# in their own process), and a recording opener for the report files, so that nothing starts
# wordpad or a browser. The programs lie in the build's bin folder beside the prefix.
bin="Z:$(cd "$(dirname "$prefix")" && pwd | sed 's|/|\\|g')\\bin"
clsid='{6D1C2F0A-3B7E-4C52-9A61-5E2B7D3A9F10}'
reg() { /usr/lib/wine/wine64 reg add "$@" /f </dev/null >/dev/null 2>&1; }
reg 'HKLM\Software\Classes\Word.Application\CLSID' /ve /d "$clsid"
reg "HKLM\\Software\\Classes\\CLSID\\$clsid\\LocalServer32" /ve /d "$bin\\word_double_server.exe"
reg 'HKLM\Software\Classes\TallixTest.Opener\shell\open\command' /ve /d "\"$bin\\record_open.exe\" \"%1\""
for ext in .doc .rtf .htm .mht; do
  reg "HKLM\\Software\\Classes\\$ext" /ve /d TallixTest.Opener
done
/usr/lib/wine/wineserver -w
test -f "$prefix/system.reg"
