#!/usr/bin/env bash
# Fails when the engine library holds writable data at namespace scope other than the lookup
# tables filled once at start-up (and the flags that make that fill happen once).
#   check_writable_data.sh LIBRARY
set -euo pipefail
library=$1
allowed='^kensa::(AngleTbl|DistTbl|FullTurn|RingPt(X|Y|R|Ang)|RingSetEnd|AnnPt(X|Y|Ang)|AnnSetEnd)$'
allowed+='|^kensa::(FillPolarTables|BuildPointSets)\(\)::(filled|built)$'
allowed+='|^(guard variable for )?kensa::\(anonymous namespace\)::HasAvx2\(\)::avx2$'
# Type information and virtual tables are constant (relocated at start-up only).
allowed+='|^(typeinfo|typeinfo name|vtable) for '
# B/b: zero-initialised data, D/d: initialised data, G/g and S/s: small data of either kind.
writable=$(nm -C --defined-only "$library" | awk '$2 ~ /^[BbDdGgSs]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u)
unexpected=$(grep -Ev "$allowed" <<<"$writable" || true)
if [ -n "$unexpected" ]; then
  echo "writable data at namespace scope in $library:" >&2
  echo "$unexpected" >&2
  exit 1
fi
echo "writable data: only the shared lookup tables"
