#!/bin/sh
# Makes the address-book fixtures from their UTF-8 sources in src/: each line gets CR LF and the
# text becomes UTF-16LE without a byte-order mark, as the program writes a book. The file names
# stay the sources' own (UTF-8 on disk), the old default book's half-width name among them.
# Run from this folder after changing a source; the .adr files are committed.
set -eu
cd "$(dirname "$0")"
for source in src/*.txt; do
    name=$(basename "$source" .txt)
    sed 's/$/\r/' "$source" | iconv -f UTF-8 -t UTF-16LE > "$name.adr"
done
