# FFmpeg goes into a folder of its own, where it can't shadow a system's.
set(INSTALLED_FFMPEG lib/dravik/ffmpeg)

set_target_properties(ostrel-host dravik dravik-probe PROPERTIES
    INSTALL_RPATH "$ORIGIN/../lib;$ORIGIN/../${INSTALLED_FFMPEG}/lib")

install(TARGETS ostrel-host dravik-codec-parsers dravik dravik-probe
    RUNTIME DESTINATION bin
    LIBRARY DESTINATION lib
    ARCHIVE DESTINATION lib)
install(DIRECTORY src/Host DESTINATION include/dravik FILES_MATCHING PATTERN *.h)
install(DIRECTORY src/Proc/CodecParsers DESTINATION include/dravik/Proc FILES_MATCHING PATTERN *.h)
install(DIRECTORY ${FFMPEG_PREFIX}/include ${FFMPEG_PREFIX}/lib DESTINATION ${INSTALLED_FFMPEG}
    PATTERN pkgconfig EXCLUDE)
