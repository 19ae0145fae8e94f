#!/bin/bash
# The merge-print benchmark: N Japanese address records (gen_csv.py of the shared benchmark
# inputs) printed 24-up to PDF by moribantera-cli and, where it is installed, by gLabels on
# the same CSV. Three runs each; the table gives the median wall time, the median peak memory
# (/usr/bin/time -v), the page count and the ratio. The 1,000-record PDF is checked: pdftotext
# gives every record's postal code, address and name in label order, and zbarimg reads the
# Code 39 barcodes of page 1 as the records' codes.
#
# usage: bench/merge-print/run.sh [BUILD_DIR] [--sizes "1000 10000 100000"] [--runs 3]
#        [--glabels-max 10000] [--work DIR] [--no-install]
# MB_BENCH_INPUTS: the folder holding gen_csv.py and addr-24up.glabels (default ../shared/bench
# beside the repository, else /work/shared/bench).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build="$repo/build"
sizes="1000 10000 100000"
runs=3
glabels_max=10000
work=""
install=1
while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --glabels-max) glabels_max="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --no-install) install=0; shift ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) build=$(cd "$1" && pwd); shift ;;
  esac
done

inputs="${MB_BENCH_INPUTS:-}"
if [ -z "$inputs" ]; then
  if [ -f "$repo/../shared/bench/gen_csv.py" ]; then inputs="$repo/../shared/bench"; else inputs=/work/shared/bench; fi
fi
[ -f "$inputs/gen_csv.py" ] || { echo "gen_csv.py not found in $inputs (set MB_BENCH_INPUTS)" >&2; exit 2; }
cli="$build/bin/moribantera-cli"
maker="$build/bin/make_merge_job"
[ -x "$cli" ] && [ -x "$maker" ] || { echo "build moribantera-cli and make_merge_job first ($build)" >&2; exit 2; }

# The bench's own tools (not needed by the tests): gLabels, zbar, poppler, GNU time.
if [ "$install" = 1 ]; then
  need=()
  command -v glabels-3-batch >/dev/null || need+=(glabels)
  command -v zbarimg >/dev/null || need+=(zbar-tools)
  command -v pdftotext >/dev/null || need+=(poppler-utils)
  [ -x /usr/bin/time ] || need+=(time)
  if [ ${#need[@]} -gt 0 ]; then
    echo "installing ${need[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}" >&2
  fi
fi

[ -n "$work" ] || work=$(mktemp -d /tmp/merge-print.XXXXXX)
mkdir -p "$work/data"
export QT_QPA_PLATFORM=offscreen

# Runs a command under /usr/bin/time -v; prints "wall_seconds peak_kib".
timed() {
  local log="$work/time.log"
  /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$work/stderr.log" || { echo "failed: $*" >&2; tail -5 "$work/stderr.log" >&2; return 1; }
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$log")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  echo "$wall $rss"
}

# Median of the runs' "wall rss" lines: "wall rss" (each column's median).
median() {
  python3 -c '
import sys, statistics
rows = [list(map(float, l.split())) for l in sys.stdin if l.strip()]
print("%.2f %d" % (statistics.median(r[0] for r in rows), statistics.median(r[1] for r in rows)))'
}

check_output() {
  local pdf="$1" csv="$2"
  python3 - "$pdf" "$csv" <<'PY'
import csv, subprocess, sys
pdf, table = sys.argv[1], sys.argv[2]
text = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", pdf, "-"], capture_output=True, check=True).stdout.decode()
squash = lambda s: "".join(s.split())
text = squash(text)
at, bad = 0, 0
for row in csv.DictReader(open(table, encoding="utf-8")):
    for want in ("〒" + row["Zip"], row["Addr1"], row["Addr2"], row["Name"] + "様"):
        i = text.find(squash(want), at)
        if i < 0:
            bad += 1
            if bad <= 5: print("  missing in label order: record %s: %s" % (row["No"], want))
        else:
            at = i + len(squash(want))
print("text check: %s" % ("every record's postal code, address and name in label order" if bad == 0 else "%d missing" % bad))
sys.exit(1 if bad else 0)
PY
  pdftoppm -f 1 -l 1 -r 300 -png "$pdf" "$work/page" >/dev/null
  local page; page=$(ls "$work"/page*.png | head -1)
  local codes want
  codes=$(zbarimg -q --raw "$page" 2>/dev/null | sort | tr '\n' ' ')
  want=$(for i in $(seq 1 24); do printf 'C%08d\n' "$i"; done | sort | tr '\n' ' ')
  rm -f "$work"/page*.png
  if [ "$codes" = "$want" ]; then echo "barcode check: page 1, 24 Code 39 barcodes read as C00000001 … C00000024"; else echo "barcode check FAILED: read '$codes'"; return 1; fi
}

printf '\n| N | pages | ours: wall (median of %d) | ours: peak memory | gLabels: wall | gLabels: peak memory | gLabels ÷ ours |\n' "$runs"
printf '|---|---|---|---|---|---|---|\n'
results=()
for n in $sizes; do
  csv="$work/data/addr-$n.csv"
  [ -f "$csv" ] || python3 "$inputs/gen_csv.py" "$n" "$csv"
  # Our text reader takes UTF-8 without a byte-order mark from the folder's schema file.
  grep -q "^\[addr-$n.csv\]" "$work/data/schema.ini" 2>/dev/null ||
    printf '[addr-%s.csv]\r\nColNameHeader=True\r\nFormat=CSVDelimited\r\nCharacterSet=65001\r\n' "$n" >> "$work/data/schema.ini"
  doc="$work/addr-$n.vmd"
  "$maker" --data "$work/data" --table "addr-$n.csv" "$doc" 2>"$work/maker.log" || { cat "$work/maker.log" >&2; exit 1; }
  pdf="$work/ours-$n.pdf"
  ours=$(for r in $(seq 1 "$runs"); do timed "$cli" print "$doc" --pdf "$pdf"; done | median)
  pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
  if [ "$n" = 1000 ]; then results+=("$(check_output "$pdf" "$csv")") || results+=("check failed for N=1000"); fi
  g_wall="–"; g_rss="–"; ratio="–"
  if command -v glabels-3-batch >/dev/null && [ "$n" -le "$glabels_max" ]; then
    gpdf="$work/glabels-$n.pdf"
    glabels=$(for r in $(seq 1 "$runs"); do timed glabels-3-batch -o "$gpdf" -i "$csv" "$inputs/addr-24up.glabels"; done | median)
    g_wall=${glabels% *}; g_rss=${glabels#* }
    ratio=$(python3 -c "print('%.1f' % ($g_wall / ${ours% *}))")
    g_wall="$g_wall s"; g_rss="$((g_rss / 1024)) MiB"
  fi
  printf '| %s | %s | %s s | %s MiB | %s | %s | %s |\n' "$n" "$pages" "${ours% *}" "$(( ${ours#* } / 1024 ))" "$g_wall" "$g_rss" "$ratio"
done
echo
for r in "${results[@]}"; do echo "$r"; done
echo "files in $work"
