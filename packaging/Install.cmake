# Installation and the Debian package.
#
# The programs look for their data files in their own folder (ProgramDir is
# the executable's real folder), so the program folder is installed whole as
# lib/lumivex; bin only holds relative links to the programs, which keeps the
# installed tree movable. Desktop entries, icons, the MIME package and the
# metainfo go to share as the desktop expects them.
#
# Included after every subsystem folder is added, so the program targets exist.
if(LUMIVEX_FUZZ)
  return()
endif()

set(LUMIVEX_PROGRAM_DIR lib/lumivex)
set(_pkg ${CMAKE_CURRENT_LIST_DIR})
set(_out ${CMAKE_BINARY_DIR}/packaging)
set(_programdir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

# Icons: the SVG files are the artwork; the theme's PNG size is drawn from them.
set(_icons lumivex application-x-lumivex application-x-lumivex-htmlpreset)
set(_icon_pngs "")
set(_icon_svgs "")
foreach(_icon ${_icons})
  list(APPEND _icon_svgs ${_pkg}/icons/${_icon}.svg)
  list(APPEND _icon_pngs ${_out}/icons/48x48/${_icon}.png)
endforeach()
add_executable(lumivex-render-icons ${_pkg}/RenderIcons.cpp)
target_compile_options(lumivex-render-icons PRIVATE ${LUMIVEX_WARNINGS})
target_link_libraries(lumivex-render-icons PRIVATE Qt6::Gui Qt6::Svg)
# A build tool, not part of the program folder.
set_target_properties(lumivex-render-icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_out})
add_custom_command(OUTPUT ${_icon_pngs}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:lumivex-render-icons> ${_out}/icons/48x48 48 ${_icon_svgs}
  DEPENDS lumivex-render-icons ${_icon_svgs}
  COMMENT "Drawing the 48x48 icons")
add_custom_target(lumivex-icons ALL DEPENDS ${_icon_pngs})

# The programs, each with its link and its desktop entry. The editor's entry
# has the id the editor's own file association writes per user, which then
# takes its place instead of showing a second "Lumivex" in the menu.
set(_desktop_id_Lumivex lumivex)
set(_desktop_id_LumivexPlayer LumivexPlayer)
set(_launchables "")
set(_binaries "")
file(MAKE_DIRECTORY ${_out}/bin)
foreach(_program Lumivex LumivexPlayer)
  install(TARGETS ${_program} RUNTIME DESTINATION ${LUMIVEX_PROGRAM_DIR})
  file(CREATE_LINK ../${LUMIVEX_PROGRAM_DIR}/${_program} ${_out}/bin/${_program} SYMBOLIC)
  install(FILES ${_out}/bin/${_program} DESTINATION bin)
  set(_id ${_desktop_id_${_program}})
  install(FILES ${_pkg}/${_id}.desktop DESTINATION share/applications)
  string(APPEND _launchables "  <launchable type=\"desktop-id\">${_id}.desktop</launchable>\n")
  string(APPEND _binaries "    <binary>${_program}</binary>\n")
endforeach()
string(REGEX REPLACE "\n$" "" LUMIVEX_METAINFO_LAUNCHABLES "${_launchables}")
string(REGEX REPLACE "\n$" "" LUMIVEX_METAINFO_BINARIES "${_binaries}")

# Data files beside the programs; the help pages once the build makes them.
install(FILES ${_programdir}/Lumivex.jpg DESTINATION ${LUMIVEX_PROGRAM_DIR})
install(DIRECTORY ${_programdir}/help DESTINATION ${LUMIVEX_PROGRAM_DIR} OPTIONAL)

install(FILES ${_pkg}/lumivex.xml DESTINATION share/mime/packages)
install(FILES ${_out}/icons/48x48/lumivex.png DESTINATION share/icons/hicolor/48x48/apps)
install(FILES ${_pkg}/icons/lumivex.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(_icon application-x-lumivex application-x-lumivex-htmlpreset)
  install(FILES ${_out}/icons/48x48/${_icon}.png DESTINATION share/icons/hicolor/48x48/mimetypes)
  install(FILES ${_pkg}/icons/${_icon}.svg DESTINATION share/icons/hicolor/scalable/mimetypes)
endforeach()

configure_file(${_pkg}/org.example.Lumivex.metainfo.xml.in ${_out}/org.example.Lumivex.metainfo.xml @ONLY)
install(FILES ${_out}/org.example.Lumivex.metainfo.xml DESTINATION share/metainfo)

# The Debian package: tools/package builds it into build/package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tamo-Software")
set(CPACK_PACKAGE_CONTACT "Lumivex <lumivex@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Diashows aus eigenen Bildern zusammenstellen und vorführen")
set(CPACK_PACKAGE_DESCRIPTION [=[
Lumivex stellt Bilder zu Diashows zusammen und führt sie vor, im Vollbild
oder im Fenster, mit Überblendungen, Kommentaren und MIDI-Musik.
.
Der Editor Lumivex speichert eine Show als .lvx-Datei; der Player
LumivexPlayer führt sie vor.]=])
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries come from dpkg-shlibdeps; what is loaded by name at run time is
# listed here: Qt's German texts, the fonts the forms were designed for, and
# a General MIDI SoundFont behind /usr/share/sounds/sf2/default-GM.sf2.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-translations-l10n, fonts-liberation, fonts-dejavu-core, timgm6mb-soundfont | sf2-soundfont-gm")
include(CPack)
