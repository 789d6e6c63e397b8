# Bare AV1, VP9 and AAC streams, whose configuration records the tests build.

# video NAME SIZE PIXEL_FORMAT OPTIONS...
video() {
    encode -f lavfi -i "testsrc=s=$2:r=5:d=0.4" -pix_fmt "$3" "${@:4}" "$1.ivf"
}
av1="-c:v libaom-av1 -cpu-used 8"
vp9="-c:v libvpx-vp9 -deadline realtime"

video av1-420 64x48 yuv420p $av1 -denoise-noise-level 10
video av1-hdr 66x34 yuv420p10le $av1 -color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc -color_range pc
video av1-444 64x48 yuv444p $av1 -aom-params timing-info=constant
video av1-422 64x48 yuv422p10le $av1 -aom-params timing-info=model
video av1-12bit 64x48 yuv420p12le $av1 -error-resilience default
video av1-gray 64x48 gray $av1
video av1-srgb 64x48 gbrp $av1 -color_primaries bt709 -color_trc iec61966-2-1 -colorspace rgb
video av1-still 64x48 yuv420p $av1 -still-picture 1 -frames:v 1

video vp9-420 320x240 yuv420p $vp9 -colorspace bt709
video vp9-422 64x48 yuv422p $vp9 -colorspace smpte170m -color_range pc
video vp9-10bit 320x200 yuv420p10le $vp9 -colorspace bt2020nc
video vp9-12bit 64x48 yuv444p12le $vp9 -colorspace bt470bg

encode -f lavfi -i sine=d=0.2 -ac 2 stereo.aac \
    -ac 1 -ar 8000 -profile:a aac_main main.aac \
    -ac 6 -ar 48000 surround.aac \
    -ac 4 -aac_pce 1 pce.aac \
    -af aformat=channel_layouts=quad -aac_pce 1 quad.aac
