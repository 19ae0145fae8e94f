#!/bin/sh
# Timed CLI runs, side by side in one run: loading a 100,000-row address list into the
# in-memory engine (CP932 CSV, UTF-8 CSV, .xlsx) against sqlite3's own .import of the same CSV
# into memory, and one LIKE + ORDER BY query on each.
# usage: bench/merge/bench_load.sh [ROWS] [BUILD_DIR]
set -e
rows=${1:-100000}
build=${2:-build}
cli=$(realpath "$build/bin/moribantera-cli")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 /work/shared/bench/gen_csv.py "$rows" "$work/utf8.csv" 2>/dev/null || python3 "$here/../../../shared/bench/gen_csv.py" "$rows" "$work/utf8.csv"
mkdir "$work/cp932" "$work/utf8"
iconv -f UTF-8 -t CP932 "$work/utf8.csv" > "$work/cp932/addr.csv"
cp "$work/utf8.csv" "$work/utf8/addr.csv"
python3 "$here/make_xlsx.py" "$work/utf8.csv" "$work/addr.xlsx"
best() {  # the best of three runs of a command, in seconds
  b=""
  for i in 1 2 3; do
    s=$(date +%s.%N); "$@" > /dev/null; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc)" = 1 ]; then b=$t; fi
  done
  printf '%.3f s' "$b"
}
like="WHERE [Name] LIKE '%山%' ORDER BY [Addr1], [No] DESC"
echo "rows: $rows"
echo "sqlite3 .import UTF-8 CSV into :memory:      $(best sqlite3 :memory: -cmd '.mode csv' -cmd ".import $work/utf8.csv t" 'SELECT count(*) FROM t')"
echo "  + LIKE and ORDER BY                         $(best sqlite3 :memory: -cmd '.mode csv' -cmd ".import $work/utf8.csv t" "SELECT count(*) FROM (SELECT * FROM t $like)")"
echo "ours: load CP932 CSV (decoding included)      $(best "$cli" query "$work/cp932/addr.csv" 'SELECT count(*) FROM [addr.csv]')"
echo "  + LIKE and ORDER BY                         $(best "$cli" query "$work/cp932/addr.csv" "SELECT count(*) FROM (SELECT * FROM [addr.csv] $like)")"
echo "ours: load UTF-8 CSV                          $(best "$cli" query "$work/utf8/addr.csv" 'SELECT count(*) FROM [addr.csv]')"
echo "ours: load .xlsx                              $(best "$cli" query "$work/addr.xlsx" 'SELECT count(*) FROM [Sheet1$]')"
echo "  + LIKE and ORDER BY                         $(best "$cli" query "$work/addr.xlsx" "SELECT count(*) FROM (SELECT * FROM [Sheet1\$] $like)")"
echo "ours: program start, 3-row CSV                $(head -3 "$work/cp932/addr.csv" > "$work/small.csv"; best "$cli" query "$work/small.csv" 'SELECT count(*) FROM [small.csv]')"
