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
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION share/pellora/resources)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/pellora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/icons/pellora-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pellora.png)
endforeach()

# cpack -G DEB: the library packages it needs come from what the program links (dpkg-shlibdeps);
# the font its screens are drawn with is named here.
set(CPACK_PACKAGE_NAME pellora)
set(CPACK_PACKAGE_VENDOR "Pellora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cut an object out of a photo and blend it into another")
set(CPACK_PACKAGE_DESCRIPTION
    "Pellora cuts an object out of a picture with graph-cut segmentation, lets you refine the cut with brush strokes, and blends the piece into another picture with a Laplacian-pyramid blend. The screens, designed for a phone, run in a phone-sized window.")
set(CPACK_PACKAGE_CONTACT "Pellora developers <pellora@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
