# What a Windows program carries besides its code: an icon rendered from the project's SVG and a
# version resource, so that Explorer, the Start menu, the uninstall list and the Task Scheduler
# show what it is and which release; and an application manifest (data/windows/
# program.manifest.in): the common controls 6, DPI awareness per monitor, the supported systems.
find_program(TALLY_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(TALLY_ICOTOOL icotool REQUIRED)

# The sizes Windows picks from for small and large icons at 100 % to 200 % scaling; a 256 pixel
# one, kept as PNG, serves Explorer's large views.
set(TALLY_WINDOWS_ICON_SIZES 16 24 32 48 64)

# icon: the name of an SVG under data/icons (org.tallyhall.Tallyhall). Sets output_variable to
# the .ico, made once under icons/ of the build, and a target of that name plus "_ico" that
# makes it.
function(tally_windows_icon icon output_variable)
  set(ico ${CMAKE_BINARY_DIR}/icons/${icon}.ico)
  set(${output_variable} ${ico} PARENT_SCOPE)
  if(TARGET ${icon}_ico)
    return()
  endif()
  set(svg ${PROJECT_SOURCE_DIR}/data/icons/${icon}.svg)
  set(dir ${CMAKE_BINARY_DIR}/icons)
  set(pngs "")
  set(render "")
  foreach(size IN LISTS TALLY_WINDOWS_ICON_SIZES)
    set(png ${dir}/${icon}-${size}.png)
    list(APPEND pngs ${png})
    list(APPEND render
         COMMAND ${TALLY_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg})
  endforeach()
  set(large ${dir}/${icon}-256.png)
  add_custom_command(
    OUTPUT ${ico}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    ${render}
    COMMAND ${TALLY_RSVG_CONVERT} --width=256 --height=256 --output=${large} ${svg}
    COMMAND ${TALLY_ICOTOOL} --create --output=${ico} ${pngs} --raw=${large}
    DEPENDS ${svg}
    VERBATIM)
  add_custom_target(${icon}_ico DEPENDS ${ico})
endfunction()

# Gives a program its icon, manifest and version resource. description: what Explorer shows as the file's
# description.
function(tally_windows_resources target icon description)
  tally_windows_icon(${icon} TALLY_ICON)
  set(TALLY_PROGRAM ${target})
  set(TALLY_DESCRIPTION ${description})
  set(TALLY_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/program.manifest.in ${TALLY_MANIFEST} @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${TALLY_ICON};${TALLY_MANIFEST}")
  add_dependencies(${target} ${icon}_ico)
endfunction()
