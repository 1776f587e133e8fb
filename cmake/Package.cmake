# `cpack -G DEB` in the build tree makes telvora_VERSION_ARCH.deb from the install rules.
# dpkg-shlibdeps finds the libraries the programs link; the rest are named here: the Qt
# platform plugins (loaded at run time, never linked) and the terminal's font.
set(CPACK_PACKAGE_NAME telvora)
set(CPACK_PACKAGE_VENDOR "The Telvora developers")
set(CPACK_PACKAGE_CONTACT "Telvora developers <telvora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "communications program for serial lines and modems")
set(CPACK_PACKAGE_DESCRIPTION
    "Terminal emulation (ANSI, VT-102, VT-52, Vidtex) over serial lines, modems and pseudo\n"
    "terminals, file transfers (ZModem, YModem, XModem, Kermit), macros, and a PC-to-PC\n"
    "file manager. Includes the key-map editor tvkeymap, the dialog editor tvdlged,\n"
    "tvsession for session files and the remote installer tvhostinst.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY telvora)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TELVORA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lrzsz, ckermit")
set(CPACK_GENERATOR DEB)
include(CPack)
