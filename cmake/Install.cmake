# Installing and packaging: PREFIX/bin/pellora with its resources in PREFIX/share/pellora/resources,
# a desktop entry and icons. The program finds its resources from its own place, so the build tree
# gets the same layout: BUILD/share/pellora/resources links to the source tree's resources.
include(GNUInstallDirs)
# Installing and packaging take the program as built: they do not build every test program first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share/pellora)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/resources ${CMAKE_BINARY_DIR}/share/pellora/resources SYMBOLIC)
# The window's icon is found beside the resources, as installed.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share/icons/hicolor/64x64/apps)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/desktop/icons/pellora-64.png
     ${CMAKE_BINARY_DIR}/share/icons/hicolor/64x64/apps/pellora.png SYMBOLIC)

# The program looks for ../share/pellora/resources beside its own folder: keep the two together.
install(TARGETS pellora RUNTIME DESTINATION bin)
# LICENSES.md, the record of where the pictures come from, is a document: the program never reads it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION share/pellora/resources PATTERN LICENSES.md EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/pellora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/icons/pellora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pellora.png)
endforeach()

# The documents a Debian package carries, made at configure time so that installing needs no
# build step: the copyright file from LICENSE and resources/LICENSES.md, the changelog and the
# manual page compressed as Debian has them (gzip -9n: no name or time stamp inside).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(PELLORA_GZIP gzip REQUIRED)
set(_doc_build ${CMAKE_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${_doc_build})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/resources/LICENSES.md
  ${PROJECT_SOURCE_DIR}/scripts/make-copyright.py ${PROJECT_SOURCE_DIR}/packaging/changelog
  ${PROJECT_SOURCE_DIR}/packaging/licenses/CC-BY-4.0.txt ${PROJECT_SOURCE_DIR}/packaging/licenses/CC-BY-SA-3.0.txt
  ${PROJECT_SOURCE_DIR}/packaging/licenses/CC-BY-SA-4.0.txt)
execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/make-copyright.py ${_doc_build}/copyright
                RESULT_VARIABLE _made)
if(NOT _made EQUAL 0)
  message(FATAL_ERROR "The package's copyright file cannot be made (scripts/make-copyright.py)")
endif()
# The changelog's newest entry is the version the package gets.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog _newest LIMIT_COUNT 1)
if(NOT _newest MATCHES "^pellora \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${_newest}\": its newest entry must be version "
                      "${PROJECT_VERSION}, the one in resources/Info.plist")
endif()
configure_file(${PROJECT_SOURCE_DIR}/docs/pellora.1 ${_doc_build}/pellora.1 @ONLY)
foreach(_pair "packaging/changelog;changelog.gz" "${_doc_build}/pellora.1;pellora.1.gz")
  list(GET _pair 0 _from)
  list(GET _pair 1 _to)
  execute_process(COMMAND ${PELLORA_GZIP} -9nc ${_from} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_FILE ${_doc_build}/${_to} RESULT_VARIABLE _made)
  if(NOT _made EQUAL 0)
    message(FATAL_ERROR "gzip ${_from} failed")
  endif()
endforeach()
set(_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/pellora)
install(FILES ${_doc_build}/copyright ${_doc_build}/changelog.gz ${PROJECT_SOURCE_DIR}/resources/LICENSES.md
        DESTINATION ${_doc_dir})
install(FILES ${_doc_build}/pellora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${_doc_dir}/examples FILES_MATCHING PATTERN "*.script")

# cpack -G DEB: the library packages it needs come from what the program links (dpkg-shlibdeps);
# the font its screens are drawn with is named here, and xdg-open, which opens links and mail.
set(CPACK_PACKAGE_NAME pellora)
set(CPACK_PACKAGE_VENDOR "Pellora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cut an object out of a photo and blend it into another")
# Lines of the extended description stay within 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Pellora cuts an object out of a photo and pastes it seamlessly into another."
  "Drag a rectangle around the object and graph-cut segmentation separates it"
  "from its surroundings; brush strokes marking background or foreground refine"
  "the cut. The piece, moved and scaled over a second picture, is merged into it"
  "with a Laplacian-pyramid blend under a soft mask. The result can be edited,"
  "saved to the album or shared."
  ""
  "Pictures come from an album folder or a built-in catalogue of scenes. The"
  "screens, designed for a phone, run in a phone-sized window, or headless with"
  "a script of steps.")
set(CPACK_PACKAGE_CONTACT "Pellora developers <pellora@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The library packages are added by cmake/PackageStage.cmake, which also strips, dates the files
# from the changelog and adds the lintian overrides.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageStage.cmake)
set(CPACK_PELLORA_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(CPACK_PELLORA_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
