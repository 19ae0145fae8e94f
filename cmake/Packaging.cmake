# `cpack -G DEB` in the build folder makes the Debian package of what `cmake --install` installs.
# Its dependencies come from the libraries the programs actually link (dpkg-shlibdeps), plus the
# fonts that stand in for the documents' MS fonts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME moribantera)
set(CPACK_PACKAGE_VENDOR "Moribantera")
set(CPACK_PACKAGE_CONTACT "Moribantera developers <dev@moribantera.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Label, business card and postcard designer")
set(CPACK_PACKAGE_DESCRIPTION "Design Japanese labels, business cards and postcards on the papers of a label-sheet \
catalogue and print them; moribantera-cli renders documents without a window.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY moribantera)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ocr-b, qt6-image-formats-plugins")
include(CPack)
