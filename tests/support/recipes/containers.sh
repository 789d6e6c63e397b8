# Small files for the tests of the host layer, the container parser and the probe.

picture() { echo "-f lavfi -i testsrc=s=${3:-96x64}:r=${2:-25}:d=${1:-2},format=yuv420p"; }
tone() { echo "-f lavfi -i sine=r=${2:-48000}:d=${1:-2}"; }
h264="-c:v libx264 -g 12 -bf 2 -sc_threshold 0 -threads 1"
x265_params="log-level=none:pools=none:keyint=12:min-keyint=12:scenecut=0:bframes=3:b-adapt=0"
hevc="-c:v libx265 -preset ultrafast -x265-params $x265_params"

# replace FILE OLD NEW: the same bytes with the first OLD replaced; both are Python literals.
replace() {
    python3 -c "import sys; data = open('$1', 'rb').read(); assert $2 in data
sys.stdout.buffer.write(data.replace($2, $3, 1))"
}

# One of each container, two seconds long.
encode $(picture) $(tone) $h264 -c:a aac -metadata title="Grüße" -metadata artist=Nobody -metadata:s:a language=deu \
    -metadata creation_time=2020-02-03T04:05:06Z clip.mp4 \
    $h264 -c:a aac clip.ts \
    -c:v libvpx-vp9 -g 12 -deadline realtime -c:a libopus clip.webm \
    -c:v mpeg2video -c:a mp2 clip.mpg \
    -c:v mpeg1video -c:a mp2 mpeg1.mpg \
    -c:v mpeg4 -c:a libmp3lame clip.avi \
    -c:v wmv2 -c:a wmav2 clip.asf \
    -c:v flv -c:a libmp3lame -ar 44100 clip.swf \
    -c:v mpeg2video -c:a pcm_s16le clip.mxf \
    -c:v libtheora -c:a libvorbis clip.ogg
encode -i clip.mp4 -c copy clip.mov -c copy clip.3gp -c copy clip.mkv -c copy clip.flv \
    -an -c copy raw.h264 -vn -c copy clip.aac
python3 -c "import sys, zlib; data = open('clip.swf', 'rb').read()
sys.stdout.buffer.write(b'CWS' + data[3:8] + zlib.compress(data[8:]))" >compressed.swf
encode $(picture) $hevc raw.hevc $hevc:vui-timing-info=0 untimed.hevc -c:v mpeg2video -f mpeg2video raw.m2v
encode $(tone) -c:a libmp3lame clip.mp3 -ar 8000 clip.wav -c:a libmp3lame mp3.wav
encode $(picture 1 10 32x24) -pix_fmt pal8 -c:v rawvideo palette.avi clip.gif -f apng -plays 0 clip.apng \
    -frames:v 1 still.png -frames:v 1 still.jpg -frames:v 1 still.bmp -frames:v 1 still.gif -frames:v 1 still.pix

# Inputs whose first packets a seek to time 0 does not bring back.
cover="-map 0 -map 1 -c:v copy -disposition:v attached_pic"
encode $(tone 3) -i still.png $cover cover.flac $cover cover.mp3 $cover -c:a aac cover.m4a
encode -itsoffset 1 -i clip.mp4 -i clip.mp4 -map 0:v -map 1:a -c copy late-video.mp4 \
    -map 0:v -map 1:a -c copy late-video.mkv
encode -ss 0.7 -i clip.mp4 -c copy edit-list.mp4
encode -i clip.mp4 -c copy -live 1 -f matroska - >no-index.mkv

# Timestamps. 2^33 ticks of 90 kHz are 95443.7 s, and the muxer starts at 1.4 s.
encode -i clip.ts -c copy -output_ts_offset 95441.3 wrap.ts
encode $(picture 14 25 32x32) $(tone 14) -c:v mpeg2video -c:a ac3 -b:a 64k -f dvd cell.vob
cat cell.vob cell.vob >two-cells.vob
# Cut in the middle of a group of pictures, with a sound track that neither its head nor its tail has.
encode $(picture 14) $(tone 14) -c:v mpeg2video -bf 2 -c:a mp2 -b:a 128k -f vob other-cell.vob
{ tail -c +$((6 * 2048 + 1)) other-cell.vob && cat cell.vob other-cell.vob other-cell.vob; } >late-track.vob
encode $(picture) -c:v mpeg2video -bf 2 b-frames.m2v
encode $(picture 2 25 16x16) clip.y4m
# The same without time stamps: PTS_DTS_flags cleared in every PES header of the video and the audio.
python3 -c "import re, sys
sys.stdout.buffer.write(re.sub(rb'(?s)(\x00\x00\x01[\xe0\xbd]...).', rb'\1\000', open('cell.vob', 'rb').read()))" >untimed.vob
# The last packet of this noise is shorter than the padding that is to be cut off.
encode -f lavfi -i anoisesrc=r=44100:d=0.4:seed=1 -c:a libvorbis trimmed.ogg
encode $(picture 2) $(tone 3 8000) -c:v mpeg4 -c:a pcm_u8 uneven.mov
encode -i uneven.mov -c:v copy -c:a flac -live 1 -f matroska - >uneven-live.mkv
encode $(picture 2 50) -c:v libx264 -bf 0 -threads 1 fifty.mkv
# The track's DefaultDuration says 40 ms, while the frames come every 20 ms.
replace fifty.mkv "bytes.fromhex('23e3838401312d00')" "bytes.fromhex('23e3838402625a00')" >wrong-rate.mkv

# Groups of pictures: twelve frames each.
encode $(picture) $h264 -x264-params b-adapt=0 h264-closed.mp4 $h264 -x264-params b-adapt=0:open-gop=1 h264-open.mp4 \
    $hevc:open-gop=0 hevc-closed.mp4 $hevc:open-gop=1 hevc-open.mp4
for name in h264-closed h264-open hevc-closed hevc-open; do
    encode -i $name.mp4 -c copy $name.ts
done
# Without its table of sync samples, a track claims that all its frames are key frames.
replace hevc-closed.mp4 "b'stss'" "b'free'" >all-sync.mp4

# Stream properties.
encode $(picture 0.2) $h264 -color_primaries bt709 -color_trc bt709 -colorspace bt709 -vf setsar=4/3 bt709.mp4 \
    $h264 -flags +ildct -top 1 interlaced.mp4 \
    $hevc -pix_fmt yuv420p10le -color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc hdr.mkv \
    -c:v libvpx-vp9 -deadline realtime -pix_fmt yuva420p alpha.webm \
    -c:v libaom-av1 -cpu-used 8 av1.mkv
encode -i av1.mkv -c copy av1.ivf
encode -i clip.mp4 -an -c copy -metadata:s:v rotate=90 rotated.mp4
encode $(tone 1) -ac 8 -c:a aac surround.aac -c:a aac clip.m4a -ac 7 -c:a aac seven.m4a -c:a aac audio.mov
replace clip.m4a "b'mp4a'" "b'drms'" >drm.m4p
replace audio.mov "b'mp4a'" "b'drms'" >drm.mov
encode $(tone 1 8000) -metadata ARTIST=Nobody -metadata MyTag=mine -metadata title=$'Caf\xe9 del Mar' \
    -metadata timecode=01:00:00:00 -metadata tyer=1999 tags.flac

# A JPEG for each EXIF orientation: an APP1 segment whose only entry is tag 0x0112.
python3 -c "data = open('still.jpg', 'rb').read()
for n in range(1, 9):
    app1 = 'ffe1 0022 457869660000 4d4d002a00000008 0001 0112 0003 00000001 000%d0000 00000000' % n
    open('orientation-%d.jpg' % n, 'wb').write(data[:2] + bytes.fromhex(app1) + data[2:])"

# Subtitles and character sets.
cat >utf8.srt <<'TEXT'
1
00:00:00,500 --> 00:00:01,500
Съешь же ещё этих мягких французских булок, да выпей чаю.

2
00:00:02,000 --> 00:00:03,000
В чащах юга жил бы цитрус? Да, но фальшивый экземпляр!

3
00:00:04,000 --> 00:00:05,000
Широкая электрификация южных губерний даст мощный толчок подъёму сельского хозяйства.
TEXT
{ printf '\xff\xfe' && iconv -f UTF-8 -t UTF-16LE utf8.srt; } >utf16le.srt
{ printf '\xfe\xff' && iconv -f UTF-8 -t UTF-16BE utf8.srt; } >utf16be.srt
iconv -f UTF-8 -t WINDOWS-1251 utf8.srt >cp1251.srt
encode -i utf8.srt clip.ass
replace clip.ass "b'v4.00+'" "b'v4.00'" >clip.ssa
encode -i clip.mp4 -i utf8.srt -map 0 -map 0:a -map 1 -c copy -metadata:s:s language=rus -metadata:s:s title=a/b \
    -disposition:a:0 0 -disposition:a:1 default tracks.mkv

# An AVI file whose stream header has 16000 ticks a second for sound of 8000 samples a second.
encode -f lavfi -i sine=r=8000:d=2.048 -c:a pcm_s16le pcm.avi
replace pcm.avi "b'\x01\0\0\0\x40\x1f\0\0'" "b'\x01\0\0\0\x80\x3e\0\0'" >overlapping.avi
