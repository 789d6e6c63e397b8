# Long files for `./dev bench`, about 3.5 GB: ten seconds are encoded, and then repeated.

encode -f lavfi -i testsrc2=s=1920x1080:r=25:d=10,noise=alls=12:allf=t,format=yuv420p -f lavfi -i anoisesrc=r=48000:d=10 \
    -c:v libx264 -preset veryfast -b:v 8M -maxrate 9M -bufsize 8M -g 50 -c:a aac -ac 2 -b:a 128k ten-seconds.mp4

repeat() {
    encode -stream_loop $(($1 * 6 - 1)) -i ten-seconds.mp4 -c copy "$2"
}
repeat 4 film.mp4
repeat 4 film.mkv
repeat 4 film.ts
repeat 10 ten-minutes.mp4
repeat 35 two-gigabytes.mp4

encode -i ten-seconds.mp4 -target pal-dvd -b:v 6M ten-seconds.mpg
encode -stream_loop 23 -i ten-seconds.mpg -map 0:v -map 0:a -c copy -f dvd -muxrate 10080k title.mpg
VIDEO_FORMAT=PAL dvdauthor -o disc -t title.mpg 2>dvdauthor.log
VIDEO_FORMAT=PAL dvdauthor -o disc -T 2>>dvdauthor.log
rm ten-seconds.* title.mpg
