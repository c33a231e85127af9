#!/bin/sh
# Rebuilds the catalogue WMI.lst (code page 1251, CR LF) from its UTF-8 source WMI.lst.utf8.
# Run after every change of the source; a test checks that the two agree.
set -e
here=$(dirname "$0")
sed 's/\r*$/\r/' "$here/WMI.lst.utf8" | iconv -f UTF-8 -t CP1251 > "$here/WMI.lst.tmp"
mv "$here/WMI.lst.tmp" "$here/WMI.lst"
