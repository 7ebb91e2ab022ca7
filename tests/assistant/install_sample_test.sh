#!/usr/bin/env bash
# The install of Ostrabe's sample data: a fresh folder gets the whole set, and
# a folder with a brand index of its own, or with some brand files of its own,
# keeps every file it had, byte for byte.
# Arguments: cmake executable, build folder, sample folder of the source tree.
set -euo pipefail
cmake=$1 build=$2 sample=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
install_into() { "$cmake" --install "$build" --prefix "$1" --component ostrabe_sample >/dev/null; }

# Fresh folder: the index and every brand file, unchanged.
install_into "$tmp/fresh"
diff -r "$sample" "$tmp/fresh" || fail "fresh install differs from the sample set"
[ "$(find "$tmp/fresh" -type f | wc -l)" -ge 4 ] || fail "too few files installed"

# A second install over the first changes nothing.
touch -d '2001-01-01' "$tmp/fresh/liste.dat"
install_into "$tmp/fresh"
[ "$(stat -c %Y "$tmp/fresh/liste.dat")" = "$(date -d 2001-01-01 +%s)" ] || fail "liste.dat rewritten"

# The user's own index: nothing is installed, nothing is touched.
mkdir -p "$tmp/own/db"
printf 'Ma marque\r\n' > "$tmp/own/liste.dat"
printf '[Ma marque]\r\n[Mon modèle]\r\nkg=900\r\n' > "$tmp/own/db/Ma marque.dat"
cp -a "$tmp/own" "$tmp/own.before"
install_into "$tmp/own"
diff -r "$tmp/own.before" "$tmp/own" || fail "a folder with its own liste.dat was changed"

# No index but a brand file of the user's: the set is installed around it.
mkdir -p "$tmp/partial/db"
printf '[Renault]\r\n[Mon modèle]\r\nkg=900\r\n' > "$tmp/partial/db/Renault.dat"
cp "$tmp/partial/db/Renault.dat" "$tmp/renault.own"
install_into "$tmp/partial"
cmp "$tmp/renault.own" "$tmp/partial/db/Renault.dat" || fail "the user's Renault.dat was replaced"
cmp "$sample/liste.dat" "$tmp/partial/liste.dat" || fail "liste.dat not installed"
cmp "$sample/db/Peugeot.dat" "$tmp/partial/db/Peugeot.dat" || fail "Peugeot.dat not installed"

# A dangling link named liste.dat is the user's too.
mkdir -p "$tmp/link"
ln -s "$tmp/elsewhere/liste.dat" "$tmp/link/liste.dat"
install_into "$tmp/link"
[ ! -e "$tmp/elsewhere/liste.dat" ] || fail "wrote through a link named liste.dat"
[ ! -e "$tmp/link/db" ] || fail "installed beside a liste.dat link"
echo "ok"
