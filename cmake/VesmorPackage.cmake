# The Debian package (cpack -G DEB; scripts/package). Library dependencies
# come from the binary (dpkg-shlibdeps); what it loads at run time is named here:
# the Chinese fonts and the Qt plugins for SQLite, PostgreSQL and SVG.
set(CPACK_PACKAGE_NAME vesmor-receipts)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vesmor")
set(CPACK_PACKAGE_CONTACT "Vesmor <receipts@vesmor.cn>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Receipt system of a training school's front office")
set(CPACK_PACKAGE_DESCRIPTION
  "Vesmor教育培训学校收据打印软件: look up students, write numbered receipts of up to 40
course-item lines, print them through report templates, keep the reference
data, see statistics as grids or charts and export them, back up the data.
Simplified Chinese user interface; SQLite file or PostgreSQL server.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VESMOR_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-wqy-microhei, fonts-arphic-uming, libqt6sql6-sqlite, libqt6svg6")
# Server connections and server backups.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, postgresql-client")

include(CPack)
