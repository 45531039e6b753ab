# The Debian package (scripts/package runs cpack): what cmake --install puts in place,
# under /usr. Its runtime dependencies come from dpkg-shlibdeps, so they name Debian's
# library packages (never -dev ones) at the versions the build linked against.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qingluan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "岚舟")
set(CPACK_PACKAGE_CONTACT "Qingluan maintainers <qingluan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "publish local articles to a group of emlog blogs")
# One string with line breaks: the lines of the control file's long description.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Qingluan keeps a list of emlog sites, logs into each site's admin as a browser\n"
  "form would, and publishes articles from a local folder to many sites at a time.\n"
  "It reads, creates and deletes categories, deletes articles, imports and exports\n"
  "site lists, starts the update at set times of day (also as a systemd user\n"
  "service) and converts Chinese to pinyin. The window is qingluan, the command\n"
  "line qingluan-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's texts are Chinese: without a CJK font they show as boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
include(CPack)
