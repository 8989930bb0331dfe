# What `cmake --install` puts where. The operator's component `orvane` is one program folder,
# <prefix>/lib/orvane, holding Orvane, Kestrup, PelkClient with the libraries it loads, the codec
# plug-ins and the files the build puts beside the program (skins, translations, sounds, faces,
# version.txt), as the build folder bin/ holds them; `orvane` on the PATH, a desktop entry and
# the program's icon in the hicolor theme. The programs find their libraries beside themselves
# ($ORIGIN). The developers' tools (the simulator, the demos, the RTSP peer) are the component
# `tools`, installed into the same folder; the package leaves them out.
#
#   cmake --install build/ci --component orvane --prefix /usr --strip

include_guard(GLOBAL)

set(ORVANE_PROGRAM_FOLDER lib/orvane)

# Programs and libraries of the operator's installation, in the order they depend on each other.
set(orvane_installed_targets
  Quoril Flumet Rendax Varnel ZeltCloudClientAPI HCNetSDK dhnetsdk onvifclient
  PelkClient Lumacor Sonvel Tavrin OrvaneGui Orvane Kestrup)
set(orvane_tool_targets devicesim pelkdemo livedemo livesoak)

function(orvane_install_targets component)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      continue()
    endif()
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target}
      RUNTIME DESTINATION ${ORVANE_PROGRAM_FOLDER} COMPONENT ${component}
      LIBRARY DESTINATION ${ORVANE_PROGRAM_FOLDER} COMPONENT ${component} NAMELINK_SKIP)
  endforeach()
endfunction()

# A build without the GUI program (the sanitizer build) builds OrvaneGui only for what uses it.
if(NOT TARGET Orvane)
  list(REMOVE_ITEM orvane_installed_targets OrvaneGui)
endif()
orvane_install_targets(orvane ${orvane_installed_targets})
orvane_install_targets(tools ${orvane_tool_targets})

if(TARGET Orvane)
  # What the build copies or generates beside the program; a build without sox or without
  # the translation tools has none of some, and the program starts without them.
  foreach(folder skin translations sound face)
    install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}
      DESTINATION ${ORVANE_PROGRAM_FOLDER} COMPONENT orvane OPTIONAL)
  endforeach()
  install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/version.txt
    DESTINATION ${ORVANE_PROGRAM_FOLDER} COMPONENT orvane OPTIONAL)
  # The mark of an installed program folder: the programs never keep a user's files in it,
  # even when the user may write there (root), and Kestrup updates it through the package
  # manager (client/base/settings/CBaseFolderRule.h).
  install(FILES ${CMAKE_SOURCE_DIR}/gui/desktop/installed
    DESTINATION ${ORVANE_PROGRAM_FOLDER} COMPONENT orvane)

  # `orvane` on the PATH: a relative link, so a staged or relocated tree stays whole.
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK ../${ORVANE_PROGRAM_FOLDER}/Orvane \"\${bin}/orvane\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/orvane -> ../${ORVANE_PROGRAM_FOLDER}/Orvane\")"
    COMPONENT orvane)

  install(FILES ${CMAKE_SOURCE_DIR}/gui/desktop/orvane.desktop
    DESTINATION share/applications COMPONENT orvane)
  install(FILES ${CMAKE_SOURCE_DIR}/gui/desktop/orvane.1 DESTINATION share/man/man1 COMPONENT orvane)
  # The software centres' description; the release date is the configure day (SOURCE_DATE_EPOCH
  # when set), as version.txt's.
  string(TIMESTAMP ORVANE_METAINFO_DATE "%Y-%m-%d" UTC)
  configure_file(${CMAKE_SOURCE_DIR}/gui/desktop/orvane.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/desktop/example.orvane.orvane.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/example.orvane.orvane.metainfo.xml
    DESTINATION share/metainfo COMPONENT orvane)
  install(FILES ${CMAKE_SOURCE_DIR}/gui/desktop/orvane.svg
    DESTINATION share/icons/hicolor/scalable/apps COMPONENT orvane)
  file(GLOB icon_sizes RELATIVE ${CMAKE_SOURCE_DIR}/gui/desktop/icons
    ${CMAKE_SOURCE_DIR}/gui/desktop/icons/*)
  foreach(size IN LISTS icon_sizes)
    install(FILES ${CMAKE_SOURCE_DIR}/gui/desktop/icons/${size}/orvane.png
      DESTINATION share/icons/hicolor/${size}/apps COMPONENT orvane)
  endforeach()
endif()

# The RTSP peer is a script; it runs with the system's python3 from wherever it lies.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/rtspserver/rtsp-server.py
  DESTINATION ${ORVANE_PROGRAM_FOLDER} COMPONENT tools)
