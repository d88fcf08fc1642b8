# The Debian package of what `cmake --install` installs, made by CPack from a
# build folder: `cpack -G DEB` there, or tools/package.sh, which builds the
# portable engine first. It is named kelvarin_<version>_<architecture>.deb,
# with the architecture dpkg gives for this machine (or, cross-built, Debian's
# name of the target's: arm64), and installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvarin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_PACKAGE_CONTACT "Merrowin <dev@kelvarin.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for the UCI protocol")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kelvarin is a chess engine: a console program that a chess GUI or a match
manager starts and talks to over the Universal Chess Interface (UCI). It
searches by iterative deepening over a principal-variation alpha-beta search,
on one or many threads sharing one transposition table, plays Chess960, can
limit its strength, and probes Syzygy endgame tablebases.

XBoard plays against it through PolyGlot, its UCI adapter.")
# man, which a minimal system lacks, shows the manual page the package ships.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS man-db)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "polyglot, xboard")
# The Depends line names the packages of the shared libraries the engine
# links (the C and C++ run-time libraries, Fathom's libfathom1), as
# dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# As Debian ships programs: without their symbol tables, in a package
# compressed as dpkg-deb compresses by default, its control files readable by
# all and written by root alone.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
