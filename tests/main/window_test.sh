#!/usr/bin/env bash
# The window host on a virtual X display (Xvfb), checked against the headless host:
#   1. the example script run in the window ends on the very frame the headless run ends on, in
#      either language, with the same pictures in both;
#   2. a mouse drag sent with xdotool moves the selection rectangle exactly as the same drag in a
#      headless script does;
#   3. a click is a tap, and Escape is the back button;
#   4. the desktop's keyboard types into the Sina Weibo compose sheet, and Post sends exactly what
#      was typed to the outbox; the window shows the installed icon;
#   5. in the mail composer's body a double click selects a word and a drag selects across a
#      line, as what Ctrl+C then puts on the desktop's clipboard shows; a Chinese text typed
#      into it (through the window's text input) is exactly what the sent mail's body carries;
#   6. SIGTERM (as the close button) ends the program with status 0.
# Every run names its language (English; step 1 runs in both), so the machine's does not matter.
# Every wait has a time limit. Exit 77 (skipped) when a tool is missing.
#
# usage: window_test.sh PELLORA_BINARY SOURCE_DIR
set -uo pipefail

pellora=$1
source_dir=$2

for tool in Xvfb xdotool xprop import compare timeout python3 xclip; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "window test skipped: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

# shellcheck source=settings.sh
source "$source_dir/tests/main/settings.sh"

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "window test FAILED: $*"
  for log in "$work"/*.log; do
    [ -f "$log" ] && { echo "--- $(basename "$log")"; tail -n 15 "$log"; }
  done
  exit 1
}
# Stopped from outside (out of time): the logs' ends still show how far it came.
trap 'fail "stopped (out of time?)"' TERM

# Waits up to $2 seconds for the command in the remaining words to succeed.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

# --- a display of our own: Xvfb picks a free number and writes it to fd 3 ---
Xvfb -displayfd 3 -screen 0 800x1200x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 15 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
echo "display $DISPLAY"

# The language of the runs.
lang=en

headless() { # script home
  timeout 120 "$pellora" --headless --lang "$lang" --script "$1" --home "$2" >"$work/headless.log" 2>&1 ||
    fail "the headless run of $(basename "$1") failed"
}

start_window() { # script home log
  # --foreground: timeout passes our SIGTERM on once. Without it, it also signals its whole
  # process group, and a second SIGTERM that lands after the program has shut its window down
  # (and the toolkit has put the default action back) kills it with status 143.
  timeout --foreground 240 "$pellora" --lang "$lang" --script "$1" --home "$2" >"$3" 2>&1 &
  app_pid=$!
}

script_done() { grep -q "the script ran to its end" "$1"; }
app_alive() { kill -0 "$app_pid" 2>/dev/null; }

window_id=""
find_window() { window_id=$(timeout 5 xdotool search --name '^Pellora$' 2>/dev/null | head -n 1) && [ -n "$window_id" ]; }

capture() { timeout 10 import -window "$window_id" "png:$1" 2>/dev/null; }

# True when the window shows exactly the picture.
shows() {
  capture "$work/frame.png" || return 1
  local differing
  differing=$(compare -metric AE "$work/frame.png" "$1" null: 2>&1)
  [ "$differing" = "0" ]
}
shows_not() { capture "$work/frame.png" && ! shows "$1"; }

wait_for_script() { # log
  wait_for 120 script_done "$1" || { app_alive || fail "pellora ended early"; fail "the script did not end in the window"; }
  find_window || fail "no window named Pellora"
}

stop_window() {
  kill -TERM "$app_pid"
  local status=0
  wait_for 15 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "pellora did not end on SIGTERM"
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "pellora ended with status $status after SIGTERM"
}

# --- 1. the example script: the window's last frame is the headless run's last screenshot ---
example="$source_dir/examples/cut-and-blend.script"
# The script's last screenshot: nothing it does after that changes the screen.
last_shot=$(awk '$1 == "screenshot" { shot = $2 } END { print shot }' "$example")
for lang in en zh-Hans; do
  headless "$example" "$work/headless-home-$lang"
  start_window "$example" "$work/window-home-$lang" "$work/window-$lang.log"
  wait_for_script "$work/window-$lang.log"
  final="$work/headless-home-$lang/$last_shot"
  wait_for 20 shows "$final" || fail "the window's frame differs from the headless screenshot in $lang ($(compare -metric AE "$work/frame.png" "$final" null: 2>&1) pixels)"
  for picture in result edited; do
    cmp -s "$work/headless-home-$lang/$picture.png" "$work/window-home-$lang/$picture.png" ||
      fail "the $picture pictures of the headless run and the window differ in $lang"
    cmp -s "$work/headless-home-en/$picture.png" "$work/window-home-$lang/$picture.png" ||
      fail "the $picture picture in $lang differs from the English one"
  done
  stop_window
  echo "ok: the example script ends on the headless run's frame ($lang)"
done
lang=en

# --- 2. an xdotool drag moves the selection rectangle like a scripted drag ---
cat >"$work/foreground.script" <<'EOF'
advance 0.5
tap skipButton
advance 0.5
tap imageOneButton
advance 0.5
tap sceneButton
advance 0.5
scene Landmark 1
advance 0.5
tap doneButton
advance 0.5
screenshot ready.png
EOF
{ cat "$work/foreground.script"; printf 'drag 160 283 200 313\nadvance 0.5\nscreenshot dragged.png\n'; } >"$work/dragged.script"
headless "$work/dragged.script" "$work/drag-home"
start_window "$work/foreground.script" "$work/drag-window-home" "$work/drag.log"
wait_for_script "$work/drag.log"
wait_for 10 shows "$work/drag-home/ready.png" || fail "the window does not show the foreground with its selection"
# At scale 2: from the rectangle's middle (160, 283) to (200, 313) points, in a few moves.
timeout 10 xdotool mousemove --window "$window_id" 320 566 mousedown 1 \
  mousemove --window "$window_id" 340 580 mousemove --window "$window_id" 370 600 \
  mousemove --window "$window_id" 400 626 mouseup 1 || fail "xdotool could not drag"
wait_for 10 shows "$work/drag-home/dragged.png" || fail "the drag did not move the selection as the scripted drag does"
shows_not "$work/drag-home/ready.png" || fail "the selection did not move"
echo "ok: a mouse drag moves the selection rectangle"

stop_window

# --- 3. a click is a tap, and Escape is the back button ---
cat >"$work/picker.script" <<'EOF'
advance 0.5
tap skipButton
advance 0.5
screenshot editor.png
tap imageOneButton
advance 0.5
screenshot picker.png
EOF
headless "$work/picker.script" "$work/picker-home"
start_window "$work/picker.script" "$work/picker-window-home" "$work/picker.log"
wait_for_script "$work/picker.log"
wait_for 10 shows "$work/picker-home/picker.png" || fail "the window does not show the picture-source screen"
timeout 10 xdotool key --window "$window_id" Escape || fail "xdotool could not press Escape"
wait_for 10 shows "$work/picker-home/editor.png" || fail "Escape did not return to the editor"
# "Front Pic", the bottom bar's first button, at (26, 546) points.
timeout 10 xdotool mousemove --window "$window_id" 52 1092 click 1 || fail "xdotool could not click"
wait_for 10 shows "$work/picker-home/picker.png" || fail "a click on Front Pic did not open the picture-source screen"
echo "ok: a click is a tap and Escape is the back button"

stop_window

# What the one file matching the pattern holds: a post's text (post-text) or a mail's decoded
# body (mail-body); fails while there is not exactly one such file.
only_file() { # pattern what
  python3 - "$1" "$2" <<'PY'
import email, glob, plistlib, sys
found = glob.glob(sys.argv[1])
if len(found) != 1:
    sys.exit(1)
with open(found[0], "rb") as f:
    if sys.argv[2] == "post-text":
        print(plistlib.load(f)["text"])
    else:
        print(email.message_from_binary_file(f).get_payload(decode=True).decode("utf-8"))
PY
}

# --- 4. typing into the compose sheet ---
# The example's cut and blend (without its pictures and the save), then the share screen's Sina
# Weibo row: the sheet opens with its text focused, the caret after "#Pellora#".
sed -e '/^tap savebutton/,$d' -e '/^screenshot /d' -e '/^share-image /d' "$example" >"$work/share.script"
{ cat "$work/share.script"; printf 'tap sinabutton\nadvance 0.5\n'; } >"$work/weibo.script"
start_window "$work/weibo.script" "$work/weibo-home" "$work/weibo.log"
wait_for_script "$work/weibo.log"
icon=$(timeout 5 xprop -id "$window_id" _NET_WM_ICON 2>&1)
[[ "$icon" == *"Icon (64 x 64)"* ]] || fail "the window shows no icon (${icon:0:80})"
# Types the text with the desktop's keyboard, then clicks the button on the right of the sheet's
# header (Post, Send) at (288, 22) points. Keys go to the window that has the desktop's focus; a
# moment lets the focus settle first. A character the keyboard map lacks (Chinese) is typed
# through a key xdotool maps to it for the moment and then maps back: the slow pace gives the
# program time to read the key while it still means that character.
type_and_send() {
  timeout 10 xdotool windowfocus --sync "$window_id" || fail "xdotool could not focus the window"
  sleep 1
  timeout 60 xdotool type --delay 250 "$1" || fail "xdotool could not type"
  timeout 10 xdotool mousemove --window "$window_id" 576 44 click 1 || fail "xdotool could not click the header's button"
}
typed="Posted from the window, 100% typed"
type_and_send "$typed"
post_text() { only_file "$work/weibo-home/data/outbox/*-sinaweibo/post.plist" post-text; }
wait_for 10 post_text >/dev/null || fail "Post left no outbox entry"
[ "$(post_text)" = "#Pellora#$typed" ] || fail "the post carries \"$(post_text)\", not what was typed"
stop_window
echo "ok: what is typed into the compose sheet is what is posted; the window shows the icon"

# --- 5. a Chinese text in the mail composer ---
# The composer shows only with a sender address set; its body has focus, the caret at its end.
write_setting "$work/mail-home/config/Settings.plist" MailComposer SenderAddress tester@example.org
{ cat "$work/share.script"; printf 'tap feedbackbutton\nadvance 0.5\n'; } >"$work/mail.script"
start_window "$work/mail.script" "$work/mail-home" "$work/mail.log"
wait_for_script "$work/mail.log"
# The body reads "Hello," and "here is what I think of Pellora:" on its first two lines, at 143
# and 161 points down, from 10 points in; the caret waits on the empty third line.
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
copied() { # expected
  timeout 10 xdotool key --window "$window_id" ctrl+c || fail "xdotool could not press Ctrl+C"
  wait_for 10 bash -c "[ \"\$(timeout 5 xclip -o -selection clipboard 2>/dev/null)\" = \"$1\" ]" ||
    fail "Ctrl+C copied \"$(clipboard)\", not \"$1\""
}
timeout 10 xdotool windowfocus --sync "$window_id" || fail "xdotool could not focus the window"
sleep 1
timeout 10 xdotool mousemove --window "$window_id" 60 286 click --repeat 2 --delay 80 1 ||
  fail "xdotool could not double-click"
copied "Hello"
# From before the line's first letter to past its end.
timeout 10 xdotool mousemove --window "$window_id" 16 322 mousedown 1 mousemove --window "$window_id" 200 324 \
  mousemove --window "$window_id" 620 322 mouseup 1 || fail "xdotool could not drag across the body"
copied "here is what I think of Pellora:"
echo "ok: a double click and a drag select in the mail's body, and Ctrl+C copies the selection"
# A click in the room below the text puts the caret back at its end.
timeout 10 xdotool mousemove --window "$window_id" 300 800 click 1 || fail "xdotool could not click below the text"
chinese="抠图很好用，谢谢！"
type_and_send "$chinese"
mail_body() { only_file "$work/mail-home/data/outbox/mail/*.eml" mail-body; }
wait_for 10 mail_body >/dev/null || fail "Send left no mail in the outbox"
expected="<p>Hello,</p><p>here is what I think of Pellora:</p><p>$chinese</p>"
[ "$(mail_body)" = "$expected" ] || fail "the mail's body is \"$(mail_body)\", not the typed text"
echo "ok: a Chinese text typed into the mail composer is what the mail carries"

# --- 6. the end ---
stop_window
echo "ok: the window closes with status 0"
