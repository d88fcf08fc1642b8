#!/usr/bin/env bash
# Checks the layering of src/ (docs/architecture.md): a file includes only
# its own folder and the layers below it, and nothing below src/front/ uses
# the standard streams, whose only reader and writer is the front end.
# Prints every include that runs back up or sideways and every use of a
# stream, and exits 1 for any.
# Usage: tools/check_layers.sh [SRC_DIR]
set -euo pipefail
src=${1:-$(dirname "$0")/../src}

# Each layer's rank, from the bottom; eval and movegen stand side by side.
declare -A rank=([bitboard]=0 [board]=1 [eval]=2 [movegen]=2 [search]=3 [engine]=4 [front]=5)

status=0
for dir in "$src"/*/; do
  layer=$(basename "$dir")
  [ -n "${rank[$layer]+set}" ] || { echo "check_layers: src/$layer is no known layer" >&2; status=1; continue; }
  while IFS=: read -r file line text; do
    used=$(sed -n 's/^ *# *include *"\([a-z_]*\)\/.*/\1/p' <<<"$text")
    [ -n "$used" ] || { echo "check_layers: ${file#"$src"/}:$line includes no layer's header: $text" >&2; status=1; continue; }
    [ "$used" = "$layer" ] && continue
    if [ -z "${rank[$used]+set}" ] || [ "${rank[$used]}" -ge "${rank[$layer]}" ]; then
      echo "check_layers: ${file#"$src"/}:$line: $layer includes $used: $text" >&2
      status=1
    fi
  done < <(grep -rnH --include='*.cpp' --include='*.h' '^ *# *include *"' "$dir" || true)
  [ "$layer" = front ] && continue
  while IFS= read -r use; do
    echo "check_layers: ${use#"$src"/}: a standard stream below src/front" >&2
    status=1
  done < <(grep -rnHE --include='*.cpp' --include='*.h' \
    'std::(cout|cerr|clog|cin)\b|\b(printf|puts|putchar|getchar|scanf)\(|\b(stdin|stdout|stderr)\b' "$dir" || true)
done
[ "$status" -eq 0 ] && echo "check_layers: every include runs down the layers, and only src/front uses the standard streams"
exit "$status"
