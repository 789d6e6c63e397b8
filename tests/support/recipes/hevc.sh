# HEVC streams that vary the header syntax.

# The fade makes x265 weight its predictions.
for format in yuv420p yuv422p yuv444p gray; do
    encode -f lavfi -i 'testsrc2=size=132x140:rate=25,fade=out:4:16' -frames:v 16 -pix_fmt $format $format.y4m
done

# stream NAME FORMAT OPTION...
stream() {
    x265 --log-level error --no-progress --pools 1 --frame-threads 1 --preset veryfast --no-info \
        --input "$2.y4m" -o "$1.265" "${@:3}"
}

# Lists for x265: one of its own for luma, which the chroma lists repeat and so are predicted from.
first=1
for size in 4 8 16 32; do
    for mode in INTRA INTER; do
        first=$((first + 7))
        for plane in LUMA CHROMAU CHROMAV; do
            echo "$mode${size}X${size}_$plane ="
            seq -s, $first $((first + (size == 4 ? 15 : 63)))
            [ $size -lt 16 ] || printf '%s\n' "$mode${size}X${size}_${plane}_DC =" $((size + 3))
        done
    done
done >lists.txt

stream pyramid yuv420p --bframes 3 --b-adapt 0 --b-pyramid --ref 4 --weightp --weightb --ctu 16 --slices 3 --aud
stream open-gop yuv420p --bframes 3 --b-adapt 0 --keyint 8 --open-gop --repeat-headers --no-sao --no-temporal-mvp
stream leading yuv420p --bframes 3 --b-adapt 0 --keyint 8 --min-keyint 8 --no-open-gop --radl 2 --no-deblock
stream temporal-layers yuv420p --bframes 3 --b-adapt 0 --temporal-layers --hrd --vbv-maxrate 900 --vbv-bufsize 300
stream fields yuv420p --interlace tff --frames 4 --amp --rect --tskip --deblock 2:-1 --cbqpoffs -3 --crqpoffs 4
stream vui yuv420p --frames 2 --sar 37:20 --overscan crop --videoformat pal --range full --chromaloc 2 \
    --display-window 2,4,6,8 --colorprim smpte170m --transfer bt470bg --colormatrix fcc
stream hdr10 yuv420p --frames 2 -D 10 --level-idc 4.1 --high-tier --colorprim bt2020 --transfer smpte2084 \
    --colormatrix bt2020nc
stream still yuv420p --frames 1 --profile mainstillpicture
stream 422 yuv422p --frames 4 -D 12 --constrained-intra --log2-max-poc-lsb 12
stream lossless yuv444p --frames 2 --lossless
stream gray gray --frames 2
stream scaling-lists yuv420p --frames 2 --scaling-list lists.txt
encode -i pyramid.265 -c copy pyramid.mp4

# Parameter sets that change under the same ids.
cat vui.265 422.265 temporal-layers.265 >changing.265
