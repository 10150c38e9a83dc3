#!/bin/sh
# Converts a project with every device address given and checks its review
# report in a real browser (check_report.py).
#
# usage: convert_and_check.sh CONVERTER SOURCE NAME SCRATCH SCREENSHOT [--attention TEXT LINE]...
# SOURCE is a folder whose files make the archive NAME.zef, or an .xef file
# that becomes the archive's unitpro.xef. CONVERTER_OPTIONS, when set, are
# further options of the converter (-OFFSET).
set -eu
converter=$1 source=$2 name=$3 scratch=$4 screenshot=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$scratch"
mkdir -p "$scratch"
python3 - "$source" "$scratch/$name.zef" <<'PY'
import os, sys, zipfile
source, target = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
    if os.path.isdir(source):
        for name in sorted(os.listdir(source)):
            archive.write(os.path.join(source, name), name)
    else:
        archive.write(source, "unitpro.xef")
PY

cd "$scratch"
"$converter" "$name.zef" \
  -cpuip192.168.10.20 -cpuindex1 -cpuhvx6ip192.168.10.30 -cpuhvx6drop63 \
  -nom1hvx6ip192.168.10.31 -nom1hvx6drop2 -nom2hvx6ip192.168.10.32 -nom2hvx6drop3 \
  ${CONVERTER_OPTIONS:-} </dev/null >console.txt
folder=$(echo "$name" | tr '[:lower:]' '[:upper:]')
exec python3 "$here/check_report.py" "$scratch/$folder" "$screenshot" --archive "$scratch/$name.zef" "$@"
