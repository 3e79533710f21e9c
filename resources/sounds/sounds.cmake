# Renders the program's own sounds into the program folder at build time (render.sh).
set(HORALUNE_SOUNDS_DIR ${HORALUNE_APP_DIR}/Sounds)
set(HORALUNE_SOUNDS_STAMP ${CMAKE_BINARY_DIR}/sounds.stamp)
add_custom_command(
  OUTPUT ${HORALUNE_SOUNDS_STAMP}
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/render.sh ${HORALUNE_SOUNDS_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${HORALUNE_SOUNDS_STAMP}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/render.sh
  COMMENT "Rendering sounds into Sounds/"
  VERBATIM)
add_custom_target(horalune_sounds ALL DEPENDS ${HORALUNE_SOUNDS_STAMP})
