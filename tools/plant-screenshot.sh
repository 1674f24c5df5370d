#!/usr/bin/env bash
# Takes the README's picture of the plant overview (docs/plant.png): a local
# mosquitto, the real quenmark-plant, five units published by hand in each
# state (recording, an alarm, silent, port lost, offline), and headless
# Chromium's view of the page at 1280x720. Usage: tools/plant-screenshot.sh
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

tools/install-deps.sh test
if ! command -v mosquitto_pub >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends mosquitto-clients
fi
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --parallel "$(nproc)" --target quenmark-plant

. tools/background.sh

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
mqtt_port=$(free_port)
web_port=$(free_port)
printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$mqtt_port" >"$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" >"$work/mosquitto.log" 2>&1 &
pids+=($!)
printf '[MQTT]\nHost=127.0.0.1\nPort=%s\n[Web]\nListen=127.0.0.1:%s\n' "$mqtt_port" "$web_port" >"$work/plant.ini"
sleep 0.5
build/quenmark-plant --settings "$work/plant.ini" 2>"$work/plant.log" &
pids+=($!)
sleep 1

now() { date +%Y-%m-%dT%H:%M:%S.000%:z; }
ago() { date -d "-$1 seconds" +%Y-%m-%dT%H:%M:%S.000%:z; }
meta=$(cat <<'JSON'
{"values":[{"field":"dc_voltage","name":"DC Voltage","unit":"V","resolution":1.0},{"field":"dc_current","name":"DC Current","unit":"A","resolution":0.1},{"field":"hf_current","name":"HF Current","unit":"A","resolution":0.1},{"field":"output_setting","name":"Output Setting","unit":"%","resolution":1.0},{"field":"frequency","name":"Frequency","unit":"kHz","resolution":0.1},{"field":"temperature1","name":"Temperature 1","unit":"°C","resolution":1.0},{"field":"temperature2","name":"Temperature 2","unit":"°C","resolution":1.0}]}
JSON
)
publish() {  # unit what payload [retain]
  mosquitto_pub -p "$mqtt_port" -t "quenmark/$1/$2" -m "$3" ${4:+-r} -q 1
}
alarm() {  # name state raised
  printf '{"name":"%s","state":"%s","raised":"%s","cleared":null}' "$1" "$2" "$3"
}
reading() {  # seconds-ago dc-voltage
  printf '{"seq":1,"time":"%s","dc_voltage":%s,"dc_current":12.4,"hf_current":3.1,"output_setting":55,"frequency":20.1,"temperature1":31,"temperature2":33,"status1":255,"status2":255,"alarms":[]}' "$(ago "$1")" "$2"
}
unit() {  # name status alarms reading-seconds-ago dc-voltage
  publish "$1" meta "$meta" r
  publish "$1" status "$2" r
  publish "$1" alarms "$3" r
  publish "$1" reading "$(reading "$4" "$5")"
}
unit press1 online '[]' 0 221
unit press2 online "[$(alarm 'F. High' raised "$(ago 95)"),$(alarm 'T. High' cleared "$(ago 400)")]" 0 219
unit press3 online "[$(alarm 'No Report' raised "$(ago 754)")]" 754 220
unit press4 online "[$(alarm 'Comm Lost' acknowledged "$(ago 1880)")]" 1880 218
unit press5 offline '[]' 7200 0
sleep 1

chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1280,720 \
  --virtual-time-budget=3000 --user-data-dir="$work/chromium" --screenshot="$top/docs/plant.png" \
  "http://127.0.0.1:$web_port/" 2>"$work/chromium.log" || { cat "$work/chromium.log" >&2; exit 1; }
grep -v dbus "$work/chromium.log" >&2 || true
cat "$work/plant.log" >&2
echo "docs/plant.png"
