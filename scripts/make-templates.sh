#!/bin/sh
# Makes the shipped report templates (templates/*.doc) from their RTF sources
# (templates/source/*.rtf) with LibreOffice, headless. Not part of the build: run it after
# changing a source and commit the .doc it writes. Needs libreoffice-writer-nogui.
set -e
cd "$(dirname "$0")/.."
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for source in templates/source/*.rtf; do
  soffice -env:UserInstallation="file://$profile" --headless --convert-to doc:"MS Word 97" \
    --outdir templates "$source" >/dev/null
  echo "templates/$(basename "$source" .rtf).doc"
done
