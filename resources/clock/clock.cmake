# Draws the clock widgets' faces, hand skins and digit strips into the program folder's
# Clock/ at build time (ClockArt.cpp).
add_executable(horalune_clockart ${PROJECT_SOURCE_DIR}/resources/clock/ClockArt.cpp)
target_link_libraries(horalune_clockart PRIVATE Qt6::Gui)
set(HORALUNE_CLOCK_STAMP ${CMAKE_BINARY_DIR}/clock.stamp)
add_custom_command(
  OUTPUT ${HORALUNE_CLOCK_STAMP}
  COMMAND horalune_clockart ${HORALUNE_APP_DIR}/Clock
  COMMAND ${CMAKE_COMMAND} -E touch ${HORALUNE_CLOCK_STAMP}
  DEPENDS horalune_clockart
  COMMENT "Drawing clock faces into Clock/"
  VERBATIM)
add_custom_target(horalune_clock ALL DEPENDS ${HORALUNE_CLOCK_STAMP})
