# The game's recorded audio, rendered by the build from our own scores and
# recipes with Debian's fluidsynth, FluidR3 General MIDI sound font, espeak-ng,
# sox and lame (scripts/apt-packages.txt): the seven mood tracks
# (audio/scores/{mood}.kdl into {file} of content/soundtrack.kdl) and the
# samples the sound records name (into sfx/, with their masters kept aside). Everything lands in
# build/native/audio, which the web build copies into dist/audio.
#
# Not part of the default build: `cmake --build build/native --target audio`
# (scripts/build.sh web does it). Renders are cached across checkouts, so only
# changed scores render again.
set(JAMBOREE_SOUNDFONT "/usr/share/sounds/sf2/FluidR3_GM.sf2" CACHE FILEPATH "General MIDI sound font for music and samples")
set(JAMBOREE_AUDIO_OUT "${CMAKE_BINARY_DIR}/audio")

file(READ "${PROJECT_SOURCE_DIR}/content/soundtrack.kdl" soundtrack_text)
string(REGEX MATCHALL "music \"[a-z]+\" file=\"[^\"]+\"" soundtrack_entries "${soundtrack_text}")
file(GLOB scorec_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/scorec/*.cpp" "${PROJECT_SOURCE_DIR}/tools/scorec/*.hpp")
set(audio_outputs)
foreach(entry IN LISTS soundtrack_entries)
  string(REGEX REPLACE "music \"([a-z]+)\" file=\"([^\"]+)\"" "\\1;\\2" parts "${entry}")
  list(GET parts 0 mood)
  list(GET parts 1 track_file)
  set(score "${PROJECT_SOURCE_DIR}/audio/scores/${mood}.kdl")
  if(NOT EXISTS "${score}")
    continue()
  endif()
  add_custom_command(OUTPUT "${JAMBOREE_AUDIO_OUT}/${track_file}"
    COMMAND "${PROJECT_SOURCE_DIR}/tools/scorec/render-track.sh" $<TARGET_FILE:scorec> "${score}"
            "${PROJECT_SOURCE_DIR}/content/soundtrack.kdl" "${JAMBOREE_SOUNDFONT}" "${JAMBOREE_AUDIO_OUT}/${track_file}"
            "${CMAKE_BINARY_DIR}/audio-work/${mood}"
    DEPENDS "${score}" "${PROJECT_SOURCE_DIR}/content/soundtrack.kdl" "${PROJECT_SOURCE_DIR}/tools/scorec/render-track.sh"
            scorec ${scorec_sources}
    COMMENT "Rendering the ${mood} music"
    VERBATIM)
  list(APPEND audio_outputs "${JAMBOREE_AUDIO_OUT}/${track_file}")
endforeach()

# The samples, all in one step (their lists are small and render in seconds):
# the masters (JAMBOREE_SAMPLES_DIR, tools/sound) the sheets are baked from,
# and the smaller files that ship.
set(sample_lists "${PROJECT_SOURCE_DIR}/audio/instruments.kdl" "${PROJECT_SOURCE_DIR}/audio/voices.kdl"
                 "${PROJECT_SOURCE_DIR}/audio/foley.kdl")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/audio-work/samples.stamp"
  COMMAND "${PROJECT_SOURCE_DIR}/tools/scorec/render-samples.sh" $<TARGET_FILE:scorec> "${PROJECT_SOURCE_DIR}/audio"
          "${JAMBOREE_SOUNDFONT}" "${JAMBOREE_AUDIO_OUT}/sfx" "${JAMBOREE_SAMPLES_DIR}" "${CMAKE_BINARY_DIR}/audio-work/samples"
          "${CMAKE_BINARY_DIR}/audio-work/samples.stamp"
  DEPENDS ${sample_lists} "${PROJECT_SOURCE_DIR}/tools/scorec/render-samples.sh" scorec ${scorec_sources}
  COMMENT "Rendering the sound samples"
  VERBATIM)
list(APPEND audio_outputs "${CMAKE_BINARY_DIR}/audio-work/samples.stamp")

# The baked sheets: the heaviest jingles and show sounds rendered ahead of
# time with the game's own synthesis and the samples above, into
# sfx-baked/*.mp3, with the sprite table the web client is compiled with
# (rewritten only when it changes, so the client is not rebuilt for nothing).
set(JAMBOREE_BAKED_TABLE "${CMAKE_BINARY_DIR}/audio-work/baked_sprites.cpp")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/audio-work/baked.stamp"
  BYPRODUCTS "${JAMBOREE_BAKED_TABLE}"
  COMMAND soundbake --samples "${JAMBOREE_SAMPLES_DIR}" --sheets "${JAMBOREE_AUDIO_OUT}/sfx-baked"
          --table "${JAMBOREE_BAKED_TABLE}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/audio-work/baked.stamp"
  DEPENDS soundbake "${CMAKE_BINARY_DIR}/audio-work/samples.stamp"
  COMMENT "Baking the sound sheets"
  VERBATIM)
add_custom_target(audio DEPENDS ${audio_outputs} "${CMAKE_BINARY_DIR}/audio-work/baked.stamp")
