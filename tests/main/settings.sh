# Sourced by the whole-program tests. write_setting FILE GROUP KEY VALUE writes a user settings
# file holding the one string setting GROUP -> KEY (the folders made as needed). VALUE is not
# escaped: it must not hold &, < or >.
write_setting() {
  mkdir -p "$(dirname "$1")"
  cat >"$1" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>$2</key>
	<dict>
		<key>$3</key>
		<string>$4</string>
	</dict>
</dict>
</plist>
PLIST
}
