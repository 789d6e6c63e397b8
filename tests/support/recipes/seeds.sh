# Starting points for the fuzzers of AAC, VP9 and AV1.

encode -f lavfi -i sine=d=0.05 -c:a aac mono.aac -ac 4 -c:a aac -aac_pce 1 pce.aac

clip="-f lavfi -i testsrc=s=32x32:r=25:d=0.12"
for format in yuv420p yuv444p12le gbrp; do
    encode $clip -pix_fmt $format -c:v libvpx-vp9 -deadline realtime vp9-$format.ivf \
        -pix_fmt $format -c:v libaom-av1 -cpu-used 8 av1-$format.ivf
done

# An av1C record is four bytes before the same OBUs; 44 bytes of IVF headers precede those.
{ printf '\x81\x00\x0c\x00' && head -c $((44 + $(od -An -tu4 -j32 -N4 av1-yuv420p.ivf))) av1-yuv420p.ivf | tail -c +45; } \
    >record.av1C
printf '\x01\x00\x00\x00\x00\x0a\x82\x02\x02\x02\x00\x00' >record.vpcC
printf '\x12\x10' >stereo.asc
printf '\x2b\x92\x08\x00' >sbr.asc
