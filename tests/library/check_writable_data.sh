#!/usr/bin/env bash
# Fails when the engine library holds writable data at namespace scope other than the lookup
# tables (and the flags that make their set-up happen once), and the cached answers to which
# vector instructions the processor has.
#   check_writable_data.sh LIBRARY   (objdump from binutils)
set -euo pipefail
library=$1
allowed='^kensa::(PolarTbl|FullTurn|RingPt(X|Y|R|Ang)|RingSetEnd|AnnPt(X|Y|Ang)|AnnSetEnd)$'
allowed+='|^kensa::(PreparePolarTables|BuildPointSets)\(\)::(prepared|built)$'
allowed+='|^(guard variable for )?kensa::Processor\(\)::features$'
# The compiler's pointer to the exception personality routine.
allowed+='|DW\.ref\.__gxx_personality_v0$'
# The compiler's pointers to the type information of the exceptions a catch clause names.
allowed+='|DW\.ref\._ZTI'
# What AddressSanitizer adds beside each global.
allowed+='|^__odr_asan\.|^___asan_gen_'
# Objects in the writable data sections (.data, .bss and their thread-local kinds); constants
# that need relocating (.data.rel.ro) are read-only once the program has started.
writable=$(objdump -t -C "$library" |
  sed -nE 's/^.* O (\.(data|bss|tdata|tbss)[^ \t]*)[ \t]+[0-9a-f]+[ \t]+(.*)$/\1 \3/p' |
  grep -v '^\.data\.rel\.ro' | cut -d' ' -f2- | sort -u)
unexpected=$(grep -Ev "$allowed" <<<"$writable" || true)
if [ -n "$unexpected" ]; then
  echo "writable data at namespace scope in $library:" >&2
  echo "$unexpected" >&2
  exit 1
fi
echo "writable data: only the shared lookup tables"
