# Real slice data for the benchmarks. The noise keeps the pictures large.

clip="-f lavfi -i testsrc2=s=640x360:r=25:d=0.2,noise=alls=30:allf=t,format=yuv420p -b:v 8M"
encode $clip -c:v libx264 -preset veryfast -threads 1 cabac.264
encode $clip -c:v libx264 -preset veryfast -threads 1 -coder cavlc cavlc.264
encode $clip -c:v libx265 -preset ultrafast -x265-params log-level=none:pools=none hevc.265
