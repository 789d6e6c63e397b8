# A small DVD, as a folder (disc/) and as an image (disc.iso).
#
#   title  set   cells (seconds)      content
#   1      1     10 | 2 | 4 + 4       PAL; English AC-3, and French AC-3 from 12 s on; subtitle streams 0x20 (English)
#                                     and 0x22 (German), and 0x21, which the disc doesn't list
#   2      2     20 | 4               PAL, interlaced, MPEG audio; most of its bytes lie in the second cell, some of
#                                     its video object units last 7 s, and both cells end in a still
#   3      3     4.004 | 4.004        NTSC, LPCM
#
# Timestamps restart at every "|". Each picture shows its number within the title as twelve bars, white for 1, lowest
# bit on the left.

# clip NAME RATE FIRST_FRAME FRAMES FILTER OPTION...
clip() {
    local name=$1 rate=$2 first=$3 frames=$4 filter=$5 height=288
    shift 5
    [ "$rate" = 25 ] || height=240
    encode -f lavfi -i "color=s=12x2:r=$rate,trim=end_frame=$frames,format=gray,
                        geq='255*mod(floor((N+$first)/pow(2,X)),2)',
                        scale=352:$height:flags=neighbor,format=yuv420p,$filter" \
        "$@" -c:v mpeg2video -g 12 -bf 2 -sc_threshold 1000000000 -q:v 6 -maxrate 8M -bufsize 1835008 -aspect 4:3 \
        -threads 1 -f dvd -muxrate 10080000 -packetsize 2048 "$name.mpg"
}

# Noise, so that no two audio frames are alike. tone SECONDS SEED
tone() { echo "-f lavfi -i anoisesrc=r=48000:d=$1:c=pink:a=0.3:seed=$2"; }

# subtitle CLIP STREAM START END
subtitle() {
    echo "<subpictures><stream><spu image='subtitle.png' start='$3' end='$4'/></stream></subpictures>" >subtitle.xml
    VIDEO_FORMAT=PAL spumux -s "$2" subtitle.xml <"$1.mpg" >muxed.mpg 2>spumux.log
    mv muxed.mpg "$1.mpg"
}

ac3="-c:a ac3 -b:a 64k"
clip 1a 25 0 250 null $(tone 9.98 1) $ac3
clip 1b 25 250 50 null $(tone 1.98 2) $ac3
clip 1c 25 300 200 null $(tone 7.99 3) -map 0 -map 1 -map 1 $ac3 -ac:a:1 2
clip 2a 25 0 500 setfield=tff $(tone 19.98 4) -c:a mp2 -b:a 32k -flags +ildct
clip 2b 25 500 100 noise=c0s=40:allf=t,setfield=tff $(tone 3.98 5) -c:a mp2 -b:a 32k -flags +ildct
clip 3a 30000/1001 0 120 null $(tone 4 6) -c:a pcm_dvd
clip 3b 30000/1001 120 120 null $(tone 4 7) -c:a pcm_dvd

# Noise, so that a subtitle takes more than one sector.
encode -f lavfi -i "color=s=128x64,format=gray,geq='255*gt(random(0),0.5)'" -frames:v 1 -pix_fmt rgba subtitle.png
subtitle 1a 0 1 2
subtitle 1a 1 0.1 1
subtitle 1b 2 0.5 1.5
subtitle 1c 0 2 3

cat >disc.xml <<'XML'
<dvdauthor dest="disc">
  <vmgm><menus><video format="pal"/></menus></vmgm>
  <titleset><titles>
    <audio lang="en"/><audio lang="fr"/>
    <subpicture lang="en"><stream mode="normal" id="0"/></subpicture>
    <subpicture lang="de"><stream mode="normal" id="2"/></subpicture>
    <pgc><vob file="1a.mpg"/><vob file="1b.mpg" chapters="0"/><vob file="1c.mpg" chapters="0,3.8"/></pgc>
  </titles></titleset>
  <titleset><titles>
    <audio lang="it"/>
    <pgc pause="inf"><vob file="2a.mpg" pause="inf"/><vob file="2b.mpg"/></pgc>
  </titles></titleset>
  <titleset><titles>
    <audio lang="ja"/>
    <pgc><vob file="3a.mpg"/><vob file="3b.mpg"/></pgc>
  </titles></titleset>
</dvdauthor>
XML
VIDEO_FORMAT=PAL dvdauthor -x disc.xml >dvdauthor.log 2>&1 || { cat dvdauthor.log >&2 && false; }

# dvdauthor lists every subtitle stream that it meets. Take the third track, 0x21, off the list.
for file in disc/VIDEO_TS/VTS_01_0.{IFO,BUP}; do
    printf '\2' | dd of="$file" bs=1 seek=$((0x255)) conv=notrunc status=none
done

genisoimage -quiet -dvd-video -V HOLIDAYS -o disc.iso disc

# What the clips of title 1 hold, so that a packet's content can be told by its checksum.
for clip in 1a 1b 1c; do
    ffprobe -v error -show_data_hash CRC32 -show_entries stream=index,id:packet=stream_index,pts,data_hash -of csv \
        "$clip.mpg" >"$clip.packets"
done
rm ./*.mpg ./*.xml subtitle.png

# Seeds for fuzz/DVD.cpp: the end of a path, then the beginnings of a title's files.
for set in 1 2 3; do
    {
        printf '%-32s' /VIDEO_TS/:title=1
        head -c 4096 disc/VIDEO_TS/VIDEO_TS.IFO
        head -c 6144 "disc/VIDEO_TS/VTS_0${set}_0.IFO"
        head -c 49152 "disc/VIDEO_TS/VTS_0${set}_1.VOB"
    } >"$set.seed"
done
