# A Debian package of what the install rules put under the prefix, through CPack's DEB generator:
#   cpack -G DEB --config build/<preset>/CPackConfig.cmake     (after a build; scripts/package
#   builds the release preset, with Debian's hardening flags, and runs this)
# It installs under /usr: /usr/games/mirabelto, /usr/share/mirabelto/content, the desktop entry,
# metainfo, hicolor icons, the manual page, bash completion, the copyright file and the changelog.
# Its library dependencies are computed from the program's shared libraries (dpkg-shlibdeps, from
# dpkg-dev); the font the labels need and the link opener are named.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "mirabelto")
set(CPACK_PACKAGE_VENDOR "The Mirabelto developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual game: sort the queue of Ojisan and Obasan against the clock")
# Lines of at most 80 columns, as the control file's extended description wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Seven middle-aged men and women stand in a line. Press Oji or Oba for the one\n"
    "at the front as fast as you can: thirty-second rounds, a tumbling pile of the\n"
    "characters you sorted, and a high score and running total kept between plays.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "The Mirabelto developers <mirabelto@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
# Control files with the modes Debian's tools expect (0644, scripts 0755).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MIRABELTO_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Merged with what dpkg-shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, xdg-utils")

include(CPack)
