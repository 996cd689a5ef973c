# The program's one version is the application's own, CFBundleShortVersionString in
# resources/Info.plist: project(), the Debian package and `pellora --version` all take it from here.
set(_info_plist ${CMAKE_CURRENT_LIST_DIR}/../resources/Info.plist)
file(READ ${_info_plist} _info)
if(NOT _info MATCHES "<key>CFBundleShortVersionString</key>[ \t\r\n]*<string>([0-9]+(\\.[0-9]+)*)</string>")
  message(FATAL_ERROR "resources/Info.plist: CFBundleShortVersionString must be a version of dotted numbers")
endif()
set(PELLORA_VERSION ${CMAKE_MATCH_1})
# A new version in Info.plist configures the build again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_info_plist})
unset(_info)
unset(_info_plist)
