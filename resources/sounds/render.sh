#!/usr/bin/env bash
# Renders the program's own sounds into OUT (the program folder's Sounds/):
#   闹铃.mp3          the quick reminders' alarm
#   普通话/T*.wav      number words, hour word and minute word of the spoken chime
#   Stars/Thh.wma      the whole-hour announcements, 00..23
#   Knock/*.wav        bells struck by the chime
# Speech is espeak-ng's Mandarin voice, tones come from sox, MP3 and WMA from ffmpeg.
set -euo pipefail
out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out/普通话" "$out/Stars" "$out/Knock"

# Speech with the leading and trailing silence cut, at the rate the player opens.
say() { # voice text target
  local raw="$tmp/$(basename "$3").raw.wav"
  espeak-ng -v "$1" -s 150 -w "$raw" "$2" 2>/dev/null
  sox "$raw" "$3" gain -2 rate 44100 silence 1 0.02 1% reverse silence 1 0.02 1% reverse
}

words=(零 一 二 三 四 五 六 七 八 九)
for i in $(seq 0 9); do
  say cmn "${words[$i]}" "$out/普通话/T0$i.wav" &
done
wait
say cmn "十" "$out/普通话/T10.wav" &
say cmn "点" "$out/普通话/TH.wav" &
say cmn "分" "$out/普通话/TM.wav" &
wait

# Hour names as they are read aloud: 零, 一 .. 九, 十, 十一 .. 十九, 二十 ..
hourword() {
  local h=$1
  if ((h < 10)); then echo "${words[$h]}"
  elif ((h == 10)); then echo "十"
  elif ((h < 20)); then echo "十${words[$((h - 10))]}"
  elif ((h == 20)); then echo "二十"
  else echo "二十${words[$((h - 20))]}"
  fi
}
for h in $(seq 0 23); do
  hh=$(printf '%02d' "$h")
  (
    espeak-ng -v cmn+f3 -s 140 -w "$tmp/star$hh.wav" "现在是北京时间$(hourword "$h")点整" 2>/dev/null
    ffmpeg -nostdin -loglevel error -y -i "$tmp/star$hh.wav" -ar 44100 -c:a wmav2 -b:a 64k "$out/Stars/T$hh.wma"
  ) &
  # Two cores: keep a handful of renders in flight at most.
  (( (h + 1) % 6 == 0 )) && wait
done
wait

# Bells: a struck bell with a few inharmonic partials that die away, and a low gong.
sox -n -r 44100 -c 1 "$out/Knock/Bell.wav" synth 1.6 sine 880 sine 2210 sine 3170 \
  remix - fade q 0.003 1.6 1.5 gain -n -3 2>/dev/null
sox -n -r 44100 -c 1 "$out/Knock/Gong.wav" synth 2.2 sine 196 sine 294 sine 523 \
  remix - fade q 0.01 2.2 2.1 gain -n -3 2>/dev/null

# The alarm: three bursts of a two-tone chirp.
sox -n -r 44100 -c 1 "$tmp/burst.wav" synth 0.12 sine 1000 : synth 0.12 sine 1500 : synth 0.12 sine 1000 : \
  synth 0.25 sine 0 2>/dev/null
sox "$tmp/burst.wav" "$tmp/burst.wav" "$tmp/burst.wav" "$tmp/alarm.wav" gain -n -3
ffmpeg -nostdin -loglevel error -y -i "$tmp/alarm.wav" -c:a libmp3lame -q:a 4 "$out/闹铃.mp3"
