# H.264 and HEVC streams in each framing.

# Two groups of six pictures, two slices each. The parameter sets stand in the record alone.
clip="-f lavfi -i testsrc=s=128x128:r=25:d=0.48"
h264="-c:v libx264 -threads 1 -g 6 -sc_threshold 0 -slices 2"
hevc="-c:v libx265 -preset ultrafast -x265-params log-level=none:pools=1:keyint=6:min-keyint=6:scenecut=0:slices=2"
encode $clip -pix_fmt yuv420p $h264 h264.mp4
encode $clip -pix_fmt yuv420p $hevc:open-gop=0 hevc.mp4

# Streams that vary the fields of the configuration records. The muxer leaves the SEI of such a stream out.
encode $clip -frames:v 1 -pix_fmt yuv420p $h264 -profile:v baseline -level 1b baseline.264
encode $clip -frames:v 1 -pix_fmt yuv422p10le $h264 -level 4.1 high422.264
encode $clip -frames:v 1 -pix_fmt yuv420p $hevc:info=0 main.265
encode $clip -frames:v 1 -pix_fmt yuv444p12le $hevc:info=0:level-idc=51:high-tier=1 rext.265
encode $clip -frames:v 6 -pix_fmt yuv420p10le $hevc:info=0:temporal-layers=1:bframes=3 layers.265

# The record and the first length-prefixed packets, on their own.
for codec in h264 hevc; do
    python3 -c "import re, sys; data = open('$codec.mp4', 'rb').read(); at = re.search(b'avcC|hvcC', data).start()
sys.stdout.buffer.write(data[at + 4:at - 4 + int.from_bytes(data[at - 4:at], 'big')])" >$codec.record
    encode -i $codec.mp4 -c copy -map 0 -frames:v 3 -f data $codec.packets
done
