#!/usr/bin/env bash
# The program's options as --help lists them are the options the manual page documents and the bash
# completion offers, and the completion gives each option's fixed values: an option added in one
# place and forgotten in another fails here.
#   options_check.sh GAME MANPAGE COMPLETION
set -u
game=${1:?program}
manpage=${2:?manual page source}
completion=${3:?bash completion script}
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

help=$("$game" --help) || { echo "FAIL: $game --help failed"; exit 1; }
# The option lines: two blanks, maybe "-X, ", then the long name.
options=$(echo "$help" | sed -n 's/^  \(-[A-Za-z], \|    \)\(--[a-z][a-z-]*\).*/\2/p' | sort -u)
[ "$(echo "$options" | wc -l)" -ge 15 ] || fail "too few options read from --help: $options"

# The manual writes "\-\-name" in its .TP lines.
for o in $options; do
  grep -q "^\.B[IR]\? .*$(echo "$o" | sed 's/-/\\\\-/g')\\b" "$manpage" || fail "the manual page does not document $o"
done
documented=$(sed -n 's/^\.B[IR]\? \(\\-[A-Za-z]", "\)\?\(\(\\-\)\{2\}[a-z][a-z\\-]*\).*/\2/p' "$manpage" | sed 's/\\-/-/g' | sort -u)
for o in $documented; do
  echo "$options" | grep -qx -- "$o" || fail "the manual page documents $o, which --help does not list"
done
if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manpage" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
fi

# Completion, driven as bash drives it: COMP_WORDS and COMP_CWORD in, COMPREPLY out.
complete_words() {
  bash -c 'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _mirabelto; printf "%s\n" "${COMPREPLY[@]}"' \
    "$completion" "$@" | sort
}
offered=$(complete_words mirabelto --)
[ "$offered" = "$options" ] || fail "completion of -- offers $(echo $offered), --help lists $(echo $options)"
# Each option whose value is a fixed list in --help ("--ads fill|nofill") completes to that list.
while read -r option values; do
  want=$(echo "$values" | tr '|' '\n' | sort)
  got=$(complete_words mirabelto "$option" "")
  [ "$got" = "$want" ] || fail "completion after $option gives $(echo $got), --help says $values"
done < <(echo "$help" | sed -n 's/^      \(--[a-z-]*\) \([a-z]*\(|[a-z]*\)\+\)\( .*\)\?$/\1 \2/p')
echo "$help" | grep -q -- '--autoplay right|wrong|mixed' || fail "--help lost the values of --autoplay"

check() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@" | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$want" ] || fail "completing '$*' gives '$got', not '$want'"
}
check "--autoplay" mirabelto --auto
check "mixed" mirabelto --autoplay m
check "--ads=nofill" mirabelto --ads=no
check "nofill" mirabelto --ads = n
check "InGame InGameEnd InGamePrev" mirabelto --until-scene InG
check "--headless --help" mirabelto --he
check "" mirabelto -- --he
check "" mirabelto --seed ""

[ "$failures" -eq 0 ] || exit 1
echo "$(echo "$options" | wc -l) options agree between --help, the manual page and the completion"
