#!/usr/bin/env bash
# Sets everything up, builds, and converts the bundled example project in a
# scratch folder (the repository stays clean).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build

demo=scratch/demo
rm -rf "$demo"
mkdir -p "$demo"
# Pack the example project the way the programming software exports it.
python3 - "$demo/plant.zef" examples/plant <<'PY'
import os, sys, zipfile
target, source = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
    for name in sorted(os.listdir(source)):
        archive.write(os.path.join(source, name), name)
PY

cd "$demo"
../../build/trevanta plant.zef \
  -cpuip192.168.10.20 -cpuindex1 \
  -cpuhvx6ip192.168.10.30 -cpuhvx6drop1 \
  -nom1hvx6ip192.168.10.31 -nom1hvx6drop2 </dev/null
echo
xmllint --noout PLANT/unitpro.xef
echo "The converted project PLANT/unitpro.xef is well-formed XML."
echo "Outputs: $(pwd)/PLANT_MBP.zef and the working folder $(pwd)/PLANT/:"
ls PLANT
