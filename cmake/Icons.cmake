# The artwork is drawn once as SVG; the build renders the PNG sizes the icon
# theme and the programs use. VISTRELLO_ICON_DIR mirrors share/icons/.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(VISTRELLO_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(VISTRELLO_ICON_SVG ${PROJECT_SOURCE_DIR}/dist/icons/vistrello.svg)
set(VISTRELLO_TRAY_SVG ${PROJECT_SOURCE_DIR}/dist/icons/vistrello-symbolic.svg)

set(VISTRELLO_APP_ICONS)
foreach(size 16 22 24 32 48 64 128 256)
  set(out ${VISTRELLO_ICON_DIR}/hicolor/${size}x${size}/apps/vistrello.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VISTRELLO_ICON_DIR}/hicolor/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${out} ${VISTRELLO_ICON_SVG}
    DEPENDS ${VISTRELLO_ICON_SVG} VERBATIM)
  list(APPEND VISTRELLO_APP_ICONS ${out})
endforeach()

# Panels draw tray icons at 16 to 48 pixels, twice that on dense screens.
set(VISTRELLO_TRAY_ICONS)
foreach(size 16 22 24 32 48 64 96)
  set(out ${VISTRELLO_ICON_DIR}/tray/vistrello-symbolic-${size}.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VISTRELLO_ICON_DIR}/tray
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${out} ${VISTRELLO_TRAY_SVG}
    DEPENDS ${VISTRELLO_TRAY_SVG} VERBATIM)
  list(APPEND VISTRELLO_TRAY_ICONS ${out})
endforeach()

add_custom_target(icons ALL DEPENDS ${VISTRELLO_APP_ICONS} ${VISTRELLO_TRAY_ICONS})
