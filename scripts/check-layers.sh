#!/usr/bin/env bash
# Checks that no include points up a layer: platform <- Vision <- app <- share <- main. A file
# may include from its own layer and the ones below it only; platform knows nothing of the rest.
# Prints each offending line and ends with status 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform Vision app share main)
rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

status=0
for folder in "${layers[@]}"; do
  [ -d "$folder" ] || continue
  own=$(rank "$folder")
  # file:line:#include "layer/..."
  while IFS= read -r hit; do
    included=${hit#*\#include \"}
    included=${included%%/*}
    theirs=$(rank "$included")
    if [ "$theirs" -gt "$own" ]; then
      echo "check-layers: ${hit%%:#*} includes from $included, a layer above $folder" >&2
      status=1
    fi
  done < <(grep -rnE --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.mm' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$folder" |
           sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"/:#include "/')
done
[ $status -eq 0 ] && echo "check-layers: every include points down or across"
exit $status
