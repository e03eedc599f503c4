#!/usr/bin/env bash
# The terminal driver in a real terminal: the demo window in tmux gets typed
# and pasted text, Tab, a list key, Ctrl+C (a key, not an interrupt), modified
# keys, the menu by F10 and by a mouse click, and Exit; afterwards, and after
# a crash, the terminal is back as the shell had it.
. "$(dirname "$0")/lib.sh"

DEMO="$FIXWELL_BIN/termdemo"
[ -x "$DEMO" ] || fail "no demo program at $DEMO"

# Modes a program can leave switched on, all of them off when it is gone.
expect_terminal_restored() {
  expect_flag alternate_on 0
  expect_flag mouse_any_flag 0
  expect_flag mouse_sgr_flag 0
  expect_flag mouse_button_flag 0
  expect_flag keypad_flag 0
  expect_flag cursor_flag 1
  # stty -a printed after the program: line editing and echo are on again.
  wait_for_re '(^| )icanon( |$)'
  wait_for_re '(^| )echo( |$)'
}

# ---- A session with the demo, then Exit ------------------------------------
# After the demo, cat -v shows what Shift+Tab sends: with extended keys left
# on it would be the CSI u sequence the demo itself got.
tmux_start "bash -c '\"$DEMO\"; echo RESTORED \$?; stty -a; cat -v'" "extended-keys on"
wait_for "Name:"
wait_for "Focus: txtName"
expect_flag alternate_on 1
expect_flag mouse_sgr_flag 1

send_text "hello wörld"
wait_for "hello wörld"
# A paste as tmux sends it to a program that asked for bracketed pastes.
tmux_cmd set-buffer -- " and more"
tmux_cmd paste-buffer -p
wait_for "hello wörld and more"

send_keys Tab
wait_for "Focus: lstItems"
send_keys Down
wait_for "Item: Alpha"

send_keys C-c
wait_for "KeyUp 67 shift 2"
[ "$(pane_flag pane_dead)" = 0 ] || fail "Ctrl+C ended the program"

# Keys as tmux encodes them, each with its PC code and shift state. tmux
# forwards a terminal's Ctrl+M as C-Enter when extended keys are on.
for pair in "C-Down:40 shift 2" "F4:115 shift 0" "C-PgDn:34 shift 2" "M-Up:38 shift 4" \
  "S-Down:40 shift 1" "C-Enter:77 shift 2" "End:35 shift 0"; do
  send_keys "${pair%%:*}"
  wait_for "KeyUp ${pair#*:} "
done

send_keys S-Tab
wait_for "Focus: txtName"
send_keys M-o
wait_for "OK pressed: hello wörld and more"

# The menu by F10: the bar opens, Esc closes it again.
send_keys F10
send_keys Down
wait_for "Exit"
send_keys Escape Escape
wait_gone "Exit"

# The menu by the mouse: a click on the title, then on the item.
capture
locate "File"
click "$ROW" "$COL"
wait_for "Exit"
locate "Exit"
click "$ROW" "$COL"

wait_for "RESTORED 0"
expect_terminal_restored
send_keys S-Tab Enter
send_text "END"
send_keys Enter
wait_for "END"
grep -qF '[9;2u' "$TMUX_CAPTURE" && fail "extended key reporting was left on"

# ---- A crash after drawing -----------------------------------------------
tmux_stop
tmux_start "bash -c '\"$DEMO\" --crash; echo CRASHED \$?; stty -a; sleep 30'"
wait_for "Name:"
send_keys x
wait_for "CRASHED 139"
expect_terminal_restored

echo "PASS"
