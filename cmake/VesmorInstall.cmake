# What `cmake --install` puts where: the program, its desktop entry, icons in
# the hicolor theme, AppStream metainfo and the documentation.
set(VESMOR_HOMEPAGE "https://vesmor.cn/receipts/" CACHE STRING
  "The program's home page, named in the AppStream metainfo")
set(VESMOR_SCREENSHOT_URL "${VESMOR_HOMEPAGE}screenshot-main.png" CACHE STRING
  "Where the screenshot of the main window (docs/screenshot-main.png) is published")

set(desktop_src ${PROJECT_SOURCE_DIR}/resources/desktop)
set(desktop_out ${CMAKE_BINARY_DIR}/desktop)
configure_file(${desktop_src}/vesmor-receipts.desktop.in ${desktop_out}/${VESMOR_APP_ID}.desktop @ONLY)
configure_file(${desktop_src}/vesmor-receipts.metainfo.xml.in
  ${desktop_out}/${VESMOR_APP_ID}.metainfo.xml @ONLY)

install(TARGETS vesmor-receipts RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${desktop_out}/${VESMOR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_out}/${VESMOR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(icon_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/app.svg
  DESTINATION ${icon_dir}/scalable/apps RENAME ${VESMOR_APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${desktop_src}/icons/${size}.png
    DESTINATION ${icon_dir}/${size}x${size}/apps RENAME ${VESMOR_APP_ID}.png)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/templates.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vesmor-receipts)
