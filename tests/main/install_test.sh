#!/usr/bin/env bash
# Pellora as a user gets it, installed or packaged, started from an unrelated working folder
# with no PELLORA_RESOURCES: it must find its own resources.
#   install: cmake --install into a scratch prefix; the desktop entry validates, the icons are
#            at their sizes, and the installed program draws the intro, the editor and the scene
#            catalogue exactly as the build tree's program does, with no picture missing; the
#            installed examples run to their end as the README runs them, in either language.
#   package: cpack -G DEB; the control fields name the libraries it links and the font, the
#            file list holds the program, resources, desktop entry, icons and documents under /usr
#            only, every file and the archive carry the changelog's date, lintian --pedantic notes
#            nothing but the size of /usr/share (nor, in an unhardened build, the hardening it
#            lacks), the copyright file names existing pictures under their photos' licences and
#            holds the legal code of the licences Debian does not ship, and the program unpacked
#            from it answers with the package's version and draws the same screens.
# Exit 77 (skipped) when a tool is missing. On a failure, or when stopped (TERM), the test prints
# the end of each log it wrote.
#
# usage: install_test.sh install|package BUILD_DIR BUILD_TREE_PELLORA [hardened|unhardened]
set -uo pipefail

mode=$1
build=$(cd "$2" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
reference_program=$(realpath "$3")
hardening=${4:-hardened}

tools=(cmp)
[ "$mode" = install ] && tools+=(desktop-file-validate ffmpeg)
[ "$mode" = package ] && tools+=(cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian readelf)
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$mode test skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$mode test FAILED: $*"
  find "$work" -name '*log' -type f | sort | while read -r log; do
    echo "--- ${log#"$work"/} (last lines)"
    tail -n 20 "$log"
  done
  exit 1
}
trap 'fail "stopped (out of time?)"' TERM

# shellcheck source=settings.sh
source "$source_dir/tests/main/settings.sh"

sizes=(16 24 32 48 64 128 256 512)
cat >"$work/screens.script" <<'SCRIPT'
advance 0.5
screenshot intro.png
tap skipButton
advance 0.5
screenshot editor.png
tap imageOneButton
advance 0.5
tap sceneButton
advance 0.5
screenshot catalogue.png
SCRIPT

# Runs a program on the script from a folder of its own, on a fresh home, in English.
# run_screens NAME PROGRAM [VAR=VALUE...]
run_screens() {
  local name=$1 program=$2
  shift 2
  mkdir -p "$work/$name/cwd" "$work/$name/home"
  (cd "$work/$name/cwd" &&
    env -u PELLORA_RESOURCES -u PELLORA_HOME PELLORA_LANG=en "$@" \
      "$program" --headless --script "$work/screens.script" --home "$work/$name/home") \
    >"$work/$name/log" 2>&1
}

# The program draws every screen of the script as the build tree's does, and misses no picture.
check_program() {
  local program=$1
  [ -x "$program" ] || fail "no program at $program"
  run_screens reference "$reference_program" || fail "the build tree's program failed: $(tail -n 5 "$work/reference/log")"
  run_screens checked "$program" || fail "the program failed: $(tail -n 5 "$work/checked/log")"
  if grep -E "no picture|resources are missing|Cannot read the string table" "$work/checked/log"; then
    fail "resources missing"
  fi
  for shot in intro editor catalogue; do
    cmp -s "$work/reference/home/$shot.png" "$work/checked/home/$shot.png" ||
      fail "$shot.png differs from the build tree's"
  done
  # Without its resources the same program shows nothing: it says where it looked and fails.
  mkdir -p "$work/empty"
  ! run_screens bare "$program" PELLORA_RESOURCES="$work/empty" || fail "the program ran without its resources"
  grep -q "resources are missing: PELLORA_RESOURCES names $work/empty" "$work/bare/log" ||
    fail "without its resources: $(tail -n 5 "$work/bare/log")"
}

# The installed examples, each from a fresh home and a folder of its own, as the README runs
# them. run_example NAME SCRIPT LANGUAGE, where LANGUAGE is --lang's value on a machine set to the
# other language, or "machine" for a machine set to Chinese (LANG=zh_CN.UTF-8) and no --lang.
run_example() {
  local name=$1 script=$2 language=$3 home="$work/examples/$1"
  local machine=zh_CN.UTF-8 how=(--lang "$language")
  case $language in
  machine) how=() ;;
  zh-Hans) machine=en_US.UTF-8 ;;
  esac
  mkdir -p "$work/examples/cwd" "$home"
  # The camera is a video of the rocket's scene, made by the README's recipe.
  if [ "$script" = camera-cut-and-blend.script ]; then
    write_setting "$home/config/Settings.plist" Camera Device "$work/examples/rocket.avi"
  fi
  (cd "$work/examples/cwd" &&
    env -u PELLORA_RESOURCES -u PELLORA_HOME -u PELLORA_LANG -u LC_ALL -u LC_MESSAGES LANG="$machine" \
      "$prefix/bin/pellora" --headless --script "$prefix/share/doc/pellora/examples/$script" --home "$home" "${how[@]}") \
    >"$home.log" 2>&1 || fail "the installed $script failed ($language): $(tail -n 3 "$home.log")"
}

# The pictures NAME and OTHER wrote are the same.
same_pictures() { # NAME OTHER PICTURE...
  local name=$1 other=$2
  shift 2
  for picture in "$@"; do
    cmp -s "$work/examples/$name/$picture" "$work/examples/$other/$picture" ||
      fail "$picture of the $name example differs from the $other one's"
  done
}

check_examples() {
  mkdir -p "$work/examples"
  ffmpeg -loglevel error -loop 1 -i "$prefix/share/pellora/resources/logo1.jpg" -t 3 -r 10 -c:v mjpeg -q:v 3 \
    "$work/examples/rocket.avi" >"$work/ffmpeg.log" 2>&1 || fail "ffmpeg could not make the camera's video"
  for language in en zh-Hans machine; do
    run_example "blend-$language" cut-and-blend.script "$language"
    run_example "camera-$language" camera-cut-and-blend.script "$language"
    run_example "tutorial-$language" tutorial.script "$language"
  done
  run_example share-en share-english.script en
  run_example share-zh share-chinese.script zh-Hans
  # The language changes the screens, not the pictures made; a machine set to Chinese gives the
  # Chinese screens.
  for language in zh-Hans machine; do
    same_pictures "blend-$language" blend-en result.png edited.png
    same_pictures "camera-$language" camera-en result.png
  done
  same_pictures blend-machine blend-zh-Hans 02-editor.png 15-photo-editor-edited.png 18-share.png
  same_pictures tutorial-machine tutorial-zh-Hans tutorial-1.png
  ! cmp -s "$work/examples/blend-en/02-editor.png" "$work/examples/blend-zh-Hans/02-editor.png" ||
    fail "the English and Chinese editors look the same"
  for name in blend-en blend-zh-Hans blend-machine; do
    [ "$(ls "$work/examples/$name/data/album" | wc -l)" -eq 1 ] || fail "the $name example saved no picture to the album"
  done
  for name in share-en share-zh; do
    [ -n "$(ls "$work/examples/$name/data/outbox")" ] || fail "the $name example left nothing in the outbox"
  done
}

png_size() { # width x height from the PNG header
  local bytes
  read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((bytes[2] << 8) | bytes[3]))x$(((bytes[6] << 8) | bytes[7]))"
}

case $mode in
install)
  prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install failed"
  [ -f "$prefix/share/pellora/resources/Info.plist" ] || fail "resources not installed"
  # The pictures' record is a document, not a resource.
  [ -f "$prefix/share/doc/pellora/LICENSES.md" ] && [ ! -e "$prefix/share/pellora/resources/LICENSES.md" ] ||
    fail "LICENSES.md belongs under share/doc/pellora only"
  desktop-file-validate "$prefix/share/applications/pellora.desktop" || fail "the desktop entry does not validate"
  for key in Name Comment Exec Icon; do
    grep -q "^$key=." "$prefix/share/applications/pellora.desktop" || fail "the desktop entry has no $key"
  done
  grep -qx "Categories=Graphics;Photography;" "$prefix/share/applications/pellora.desktop" || fail "categories"
  for size in "${sizes[@]}"; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/pellora.png"
    [ -f "$icon" ] || fail "no icon $icon"
    [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "$icon is $(png_size "$icon")"
  done
  check_program "$prefix/bin/pellora"
  check_examples
  ;;
package)
  cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed"
  debs=("$work"/package/pellora_*.deb)
  [ -f "${debs[0]}" ] || fail "no pellora_*.deb: $(ls "$work/package")"
  deb=${debs[0]}
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = pellora ] || fail "Package: $(field Package)"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
  [ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
  [ -n "$(field Version)" ] && [ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] ||
    fail "Version, Maintainer and Description must be set"
  grep -q "\bxdg-utils\b" <<<"$(field Recommends)" || fail "Recommends lacks xdg-utils: $(field Recommends)"
  depends=$(field Depends)
  for needed in libc6 libopencv-core libopencv-imgproc libcairo2 libpango-1.0-0 libsdl2 libexif12 fonts-wqy-microhei; do
    grep -q "\b$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
  done
  dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
  for path in ./usr/bin/pellora ./usr/share/pellora/resources/Info.plist \
    ./usr/share/pellora/resources/en.lproj/Localizable.strings ./usr/share/pellora/resources/logo1.jpg \
    ./usr/share/applications/pellora.desktop ./usr/share/icons/hicolor/48x48/apps/pellora.png \
    ./usr/share/doc/pellora/copyright ./usr/share/doc/pellora/changelog.gz ./usr/share/man/man1/pellora.1.gz \
    ./usr/share/doc/pellora/examples/cut-and-blend.script ./usr/share/doc/pellora/examples/tutorial.script \
    ./usr/share/doc/pellora/LICENSES.md ./usr/share/lintian/overrides/pellora; do
    grep -qx "$path" "$work/files" || fail "the package lacks $path"
  done
  ! grep -qx ./usr/share/pellora/resources/LICENSES.md "$work/files" || fail "LICENSES.md is packaged as a resource"
  outside=$(grep -v -e '^\./usr/' -e '^\./$' "$work/files")
  [ -z "$outside" ] || fail "files outside /usr: $outside"
  # Reproducible: every file, the control files and the archive's members carry the changelog's
  # date, whenever the package is made.
  stamp=$(TZ=UTC date -d "@$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Timestamp)" '+%Y-%m-%d %H:%M') ||
    fail "no date in packaging/changelog"
  { dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv && dpkg-deb --ctrl-tarfile "$deb" | TZ=UTC tar -tv; } >"$work/entries" ||
    fail "cannot list the package"
  TZ=UTC ar tv "$deb" | awk '{ print $4, $5, $7, $6 }' | while read -r month day year hour; do
    TZ=UTC date -d "$month $day $year $hour" '+%Y-%m-%d %H:%M'
  done >"$work/members"
  other=$(awk '{ print $4, $5 }' "$work/entries" | cat - "$work/members" | grep -vx "$stamp" | sort -u)
  [ -z "$other" ] || fail "dates other than the changelog's $stamp: $other"

  # Lintian, pedantic and with its notes: nothing but the size of /usr/share (an override in the
  # package says why for each tag it silences); an unhardened build may lack the hardening.
  lintian --pedantic --display-info "$deb" >"$work/lintian.log" 2>&1
  status=$?
  allowed=': arch-dep-package-has-big-usr-share '
  [ "$hardening" = hardened ] || allowed+='|: hardening-'
  tags=$(grep -E '^[EWIPX]: ' "$work/lintian.log" | grep -vE "$allowed")
  [ -z "$tags" ] && [ "$status" -eq 0 ] || fail "lintian (status $status): ${tags:-see its log}"
  dpkg-deb -x "$deb" "$work/root" || fail "cannot unpack the package"
  # The stack protector, which lintian does not look for.
  if [ "$hardening" = hardened ]; then
    readelf --wide --dyn-syms "$work/root/usr/bin/pellora" >"$work/symbols" || fail "readelf cannot read the program"
    grep -q '\b__stack_chk_fail\b' "$work/symbols" || fail "the program has no stack protector"
  fi

  # The copyright file: every picture it names is shipped, and a scene, its thumbnail (counted
  # from 0 where the scenes count from 1) and the intro pages carry their photos' licences.
  copyright="$work/root/usr/share/doc/pellora/copyright"
  awk '/^Files:/{files=1} /^[A-Z][a-z-]*:/ && !/^Files:/{files=0} files' "$copyright" | tr -s ' \t' '\n\n' |
    grep '^resources/' >"$work/licensed"
  [ -s "$work/licensed" ] || fail "the copyright file names no picture"
  while read -r picture; do
    [ -f "$work/root/usr/share/pellora/$picture" ] || fail "the copyright file names $picture, which the package lacks"
  done <"$work/licensed"
  licence_of() { # the License field of the paragraph whose Files names the picture
    awk -v want="resources/$1" '/^Files:/{files=1; hit=0} /^[A-Z][a-z-]*:/ && !/^Files:/{files=0}
      files { for (i = 1; i <= NF; i++) if ($i == want) hit=1 } hit && /^License:/ { sub(/^License: /, ""); print; exit }' "$copyright"
  }
  while read -r picture expected; do
    [ "$(licence_of "$picture")" = "$expected" ] || fail "$picture is under \"$(licence_of "$picture")\", not $expected"
  done <<'TABLE'
logo1.jpg public-domain
slogo0.jpg public-domain
logo2.jpg GPL-2+
aniamal2.jpg CC-BY-SA-3.0
saniamal2.jpg CC-BY-SA-3.0
aniamal4.jpg CC-BY-4.0
occaion5.jpg CC0-1.0
logo4.jpg LGPL-3
111.png CC0-1.0 and public-domain
TABLE
  [ -z "$(licence_of mask.png)" ] || fail "mask.png is drawn by the program, not made from a photo"
  grep -qx "License: Expat" "$copyright" || fail "the copyright file lacks the program's licence"
  # The legal code Debian does not ship is there whole: each stand-alone License paragraph, read
  # back (one leading space off, " ." an empty line), is the text as packaging/licenses has it.
  for licence in CC-BY-4.0 CC-BY-SA-3.0 CC-BY-SA-4.0; do
    awk -v name="$licence" 'previous == "" && $0 == "License: " name { inside = 1; next } inside && !/^ / { exit }
      inside { print ($0 == " ." ? "" : substr($0, 2)) } { previous = $0 }' "$copyright" >"$work/$licence.txt"
    sed 's/[[:space:]]*$//' "$source_dir/packaging/licenses/$licence.txt" | cat -s >"$work/$licence.expected"
    [ -s "$work/$licence.txt" ] && cmp -s "$work/$licence.txt" "$work/$licence.expected" ||
      fail "the copyright file does not hold the text of $licence whole"
  done

  version=$("$work/root/usr/bin/pellora" --version) || fail "pellora --version failed"
  [ "$version" = "pellora $(field Version)" ] || fail "pellora --version says \"$version\", the package is $(field Version)"
  check_program "$work/root/usr/bin/pellora"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "$mode test passed"
