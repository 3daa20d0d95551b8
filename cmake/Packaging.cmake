# The Debian package: `cpack -G DEB` in a build folder (the release flavour: scripts/package).
# Dependencies are those dpkg-shlibdeps finds for the installed programs.
set(CPACK_PACKAGE_NAME fotorake)
set(CPACK_PACKAGE_VENDOR Tarnwell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}.0)
set(CPACK_PACKAGE_CONTACT "Tarnwell <fotorake@tarnwell.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture harvester for web sites")
# The extended description; CPack puts the summary above it and indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Fotorake crawls web sites from the start addresses of a project's tasks,
downloads the pictures that pass a filter profile and keeps them in a picture
library to browse, search and maintain. The package holds the desktop program
fotorake, the command-line program fotorake-cli and fotorake-scriptbox, the
sandbox in which page scripts run.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Reports and pictures open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)

# Debian's policy: a copyright file and a changelog compressed to the full, without a time stamp.
set(_fotorake_changelog ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
execute_process(COMMAND gzip -9nc INPUT_FILE ${CMAKE_SOURCE_DIR}/res/debian/changelog
                OUTPUT_FILE ${_fotorake_changelog} COMMAND_ERROR_IS_FATAL ANY)
include(GNUInstallDirs)
install(FILES ${CMAKE_SOURCE_DIR}/res/debian/copyright ${_fotorake_changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/fotorake COMPONENT Unspecified)

include(CPack)
