#!/bin/sh
# Timed CLI runs, interleaved in one run: loading a 100,000-row address list into the
# in-memory engine (CP932 CSV, UTF-8 CSV, .xlsx) against sqlite3's own .import of the same UTF-8
# CSV into memory, and one LIKE + ORDER BY query on each. Every command runs once per round, the
# rounds one after another, so a change in the machine's load hits all of them alike; the best
# round of each is shown.
# usage: bench/merge/bench_load.sh [ROWS] [BUILD_DIR] [ROUNDS]
set -e
rows=${1:-100000}
build=${2:-build}
rounds=${3:-5}
cli=$(realpath "$build/bin/moribantera-cli")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 /work/shared/bench/gen_csv.py "$rows" "$work/utf8.csv" 2>/dev/null || python3 "$here/../../../shared/bench/gen_csv.py" "$rows" "$work/utf8.csv"
mkdir "$work/cp932" "$work/utf8"
iconv -f UTF-8 -t CP932 "$work/utf8.csv" > "$work/cp932/addr.csv"
cp "$work/utf8.csv" "$work/utf8/addr.csv"
python3 "$here/make_xlsx.py" "$work/utf8.csv" "$work/addr.xlsx"
head -3 "$work/cp932/addr.csv" > "$work/small.csv"
like="WHERE [Name] LIKE '%山%' ORDER BY [Addr1], [No] DESC"

# name|command, one per line; run through sh so the quoting stays as written.
cat > "$work/cases" <<CASES
sqlite3 .import UTF-8 CSV into :memory:|sqlite3 :memory: -cmd '.mode csv' -cmd '.import $work/utf8.csv t' 'SELECT count(*) FROM t'
  + LIKE and ORDER BY|sqlite3 :memory: -cmd '.mode csv' -cmd '.import $work/utf8.csv t' "SELECT count(*) FROM (SELECT * FROM t $like)"
ours: load CP932 CSV (decoding included)|"$cli" query "$work/cp932/addr.csv" 'SELECT count(*) FROM [addr.csv]'
  + LIKE and ORDER BY|"$cli" query "$work/cp932/addr.csv" "SELECT count(*) FROM (SELECT * FROM [addr.csv] $like)"
ours: load UTF-8 CSV|"$cli" query "$work/utf8/addr.csv" 'SELECT count(*) FROM [addr.csv]'
ours: load .xlsx|"$cli" query "$work/addr.xlsx" 'SELECT count(*) FROM [Sheet1\$]'
  + LIKE and ORDER BY|"$cli" query "$work/addr.xlsx" "SELECT count(*) FROM (SELECT * FROM [Sheet1\$] $like)"
ours: program start, 3-row CSV|"$cli" query "$work/small.csv" 'SELECT count(*) FROM [small.csv]'
CASES

n=$(wc -l < "$work/cases")
round=1
while [ "$round" -le "$rounds" ]; do
  i=1
  while [ "$i" -le "$n" ]; do
    cmd=$(sed -n "${i}p" "$work/cases" | cut -d'|' -f2-)
    s=$(date +%s.%N); sh -c "$cmd" > /dev/null; e=$(date +%s.%N)
    echo "$i $(echo "$e - $s" | bc)" >> "$work/times"
    i=$((i + 1))
  done
  round=$((round + 1))
done
echo "rows: $rows, best of $rounds interleaved rounds, load average $(cut -d' ' -f1-3 /proc/loadavg)"
i=1
while [ "$i" -le "$n" ]; do
  name=$(sed -n "${i}p" "$work/cases" | cut -d'|' -f1)
  best=$(awk -v k="$i" '$1 == k { if (b == "" || $2 < b) b = $2 } END { printf "%.3f", b }' "$work/times")
  printf '%-46s %s s\n' "$name" "$best"
  i=$((i + 1))
done
