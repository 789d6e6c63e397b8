# FFmpeg always comes from the project's own recipe, never from the system.
set(FFMPEG_PREFIX ${PROJECT_SOURCE_DIR}/build/ffmpeg)
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/deps/ffmpeg/build.sh COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS deps/ffmpeg/build.sh deps/ffmpeg/stream_accessors.c)

foreach(library avformat avcodec avfilter avutil swscale)
    add_library(FFmpeg::${library} SHARED IMPORTED)
    set_target_properties(FFmpeg::${library} PROPERTIES
        IMPORTED_LOCATION ${FFMPEG_PREFIX}/lib/lib${library}.so
        INTERFACE_INCLUDE_DIRECTORIES ${FFMPEG_PREFIX}/include)
endforeach()

find_package(Boost 1.81 REQUIRED COMPONENTS filesystem stacktrace_basic)
find_package(fmt REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(glog REQUIRED IMPORTED_TARGET libglog)
pkg_check_modules(exiv2 REQUIRED IMPORTED_TARGET exiv2)
pkg_check_modules(uchardet REQUIRED IMPORTED_TARGET uchardet)
pkg_check_modules(dvdread REQUIRED IMPORTED_TARGET dvdread)
