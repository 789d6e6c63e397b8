# H.264 streams that vary the header syntax, and what x264 says of each level's limits.

# The fade makes x264 weight its predictions.
encode -f lavfi -i 'testsrc2=size=96x64:rate=25,fade=out:4:24' -frames:v 24 -pix_fmt yuv420p clip.y4m

stream() {
    x264 --quiet --no-progress --threads 1 -o "$1.264" "${@:2}" clip.y4m 2>/dev/null
}

stream baseline --profile baseline --level 1b --slices 2 --constrained-intra
stream main-cavlc --profile main --no-cabac --bframes 2 --b-adapt 0 --direct temporal --no-deblock
stream pyramid --bframes 3 --b-adapt 0 --b-pyramid normal --ref 5 --weightp 2 --slices 3 --deblock 2:-1 --aud
stream open-gop --bframes 3 --b-adapt 0 --b-pyramid strict --open-gop --keyint 8 --sps-id 7
stream mbaff --tff --vf crop:0,0,6,4
stream intra-refresh --intra-refresh --keyint 8 --bframes 0 --chroma-qp-offset 5
stream hrd --nal-hrd cbr --bitrate 2000 --vbv-bufsize 100 --pic-struct
stream vui --sar 37:20 --overscan crop --videoformat pal --range pc --chromaloc 2 --crop-rect 2,4,6,8 \
    --colorprim smpte170m --transfer bt470bg --colormatrix fcc
stream hdr10 --output-depth 10 --colorprim bt2020 --transfer smpte2084 --colormatrix bt2020nc --cll 1000,400 \
    --mastering-display 'G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,50)'
stream gray --output-csp i400 --crop-rect 1,1,2,2
stream 422 --output-csp i422 --output-depth 10 --bff --crop-rect 2,2,4,4
stream lossless --output-csp i444 --qp 0 --crop-rect 1,1,2,2
stream default-matrix --cqm jvt --frames 1
stream own-matrix --output-csp i444 --cqm4i "$(seq -s, 10 25)" --cqm4pc "$(seq -s, 250 -15 25)" \
    --cqm8i "$(seq -s, 8 71)" --cqm8p "$(seq -s, 130 -2 4)"
encode -i pyramid.264 -c copy pyramid.mp4

# Given settings beyond every level, and no frames, x264 names each limit that they break.
limits() {
    x264 --preset ultrafast --threads 1 --ref 16 --fps 1000000 --vbv-maxrate 2000000 --vbv-bufsize 100 --demuxer raw \
        -o /dev/null "$@" /dev/null 2>&1 | sed -n 's/.*> level limit (\(.* frames, \)\?\([0-9]*\).*/\2/p' | xargs
}

# level, MaxFS, MaxDpbMbs, MaxBR, MaxMBPS
for level in 9 10 11 12 13 20 21 22 30 31 32 40 41 42 50 51 52 60 61 62; do
    echo "$level $(limits --level $level --input-res 16384x2192)"
done >levels.txt

# profile, the highest bit rate at level 1.3
bitrate() {
    echo "$1 $(limits --level 13 --input-res 16x16 --profile "$@" | cut -d' ' -f1)"
}
{
    bitrate baseline
    bitrate main --bframes 1
    bitrate high --8x8dct
    bitrate high10 --output-depth 10
    bitrate high422 --output-csp i422
    bitrate high444 --output-csp i444
} >bitrates.txt
