# Third-party packages, all from Debian 12 (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
# twrtool's JSON output and argument parsing (both header-only).
find_package(nlohmann_json 3.11 REQUIRED)
find_package(CLI11 2.1 REQUIRED)

pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
pkg_check_modules(RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
# ALSA itself only to silence its start-up messages under PortAudio.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(RTMIDI REQUIRED IMPORTED_TARGET rtmidi)
find_package(FluidSynth QUIET)
if(NOT FluidSynth_FOUND)
  pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
  add_library(FluidSynth::libfluidsynth ALIAS PkgConfig::FLUIDSYNTH)
endif()

if(NOT TWR_ENGINE_ONLY)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Multimedia MultimediaWidgets Svg Test)
  set(CMAKE_AUTOMOC ON)
else()
  find_package(Qt6 REQUIRED COMPONENTS Core)
endif()

if(TWR_BENCH AND NOT TWR_SANITIZE)
  find_package(benchmark REQUIRED)
endif()
