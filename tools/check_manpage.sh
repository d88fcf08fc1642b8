#!/usr/bin/env bash
# Checks the manual page against the engine it documents: it renders without
# a warning, man-db reads its NAME line (for whatis and apropos), its header
# names the version the engine gives, and it describes every option the
# engine announces, as "Name (type, default D, MIN to MAX)". Exits 77 (skipped)
# where groff is not installed.
# Usage: tools/check_manpage.sh path/to/kelvarin.6 path/to/kelvarin
set -euo pipefail

page=$1
engine=$2
command -v groff >/dev/null || { echo "check_manpage: groff is not installed" >&2; exit 77; }

warnings=$(groff -ww -z -man "$page" 2>&1)
[ -z "$warnings" ] || { echo "check_manpage: groff warns about $page:" >&2; echo "$warnings" >&2; exit 1; }
if command -v lexgrog >/dev/null; then
  lexgrog "$page" >/dev/null || { echo "check_manpage: man-db cannot read the NAME line of $page" >&2; exit 1; }
fi

# Plain text, on lines wide enough that no option's heading is broken.
text=$(groff -man -Tascii -P-cbou -rLL=200n "$page" | sed 's/^ *//')
footer=$(grep . <<<"$text" | tail -n 1 | tr -s ' ')
version=$("$engine" --version)
[[ $footer == "$version "* ]] ||
  { echo "check_manpage: the page's footer '$footer' does not start with '$version'" >&2; exit 1; }

status=0
while read -r line; do
  [[ $line =~ ^option\ name\ (.*)\ type\ ([a-z]+)(\ default\ (.*))?$ ]] || continue
  name=${BASH_REMATCH[1]} type=${BASH_REMATCH[2]} rest=${BASH_REMATCH[4]}
  case $type in
    spin) [[ $rest =~ ^(.*)\ min\ (.*)\ max\ (.*)$ ]]
          heading="$name (spin, default ${BASH_REMATCH[1]}, ${BASH_REMATCH[2]} to ${BASH_REMATCH[3]})" ;;
    button) heading="$name (button)" ;;
    *) heading="$name ($type, default $rest)" ;;
  esac
  grep -qxF "$heading" <<<"$text" || { echo "check_manpage: no '$heading' in $page" >&2; status=1; }
done < <(echo uci | "$engine")
[ "$status" -eq 0 ] && echo "check_manpage: $page renders cleanly and documents every option of $version"
exit "$status"
