# What `cmake --install` gives: the two shared libraries with their C headers, a pkg-config file
# and a CMake package for programs that call them, and KQ8VIEW with its icon and desktop entry.
# The test host and everything else of the tests stays in the build tree.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# A caller of the drawing interface makes its device contexts with the platform layer.
target_link_libraries(crvrendr PUBLIC crv_platform)

# Installed programs find the libraries beside them, wherever the prefix lies.
set_target_properties(crv_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(crvrendr PROPERTIES EXPORT_NAME crvrendr INSTALL_RPATH "$ORIGIN")
set_target_properties(kq8view PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

install(TARGETS crvrendr crv_platform EXPORT crvrendrTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development)
install(DIRECTORY include/crvrendr TYPE INCLUDE COMPONENT Development)
install(TARGETS kq8view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES src/viewer/kq8view.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES src/viewer/kq8view.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# pkg-config: `cc program.c $(pkg-config --cflags --libs crvrendr)`. The file finds the prefix
# from where it lies, so that `cmake --install --prefix` may put the copy anywhere.
file(RELATIVE_PATH pkgconfig_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" pkgconfig_to_prefix ${pkgconfig_to_prefix})
configure_file(cmake/crvrendr.pc.in crvrendr.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/crvrendr.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT Development)

# CMake: find_package(crvrendr) gives crvrendr::crvrendr, which brings crvrendr::platform.
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/crvrendr)
install(EXPORT crvrendrTargets NAMESPACE crvrendr:: DESTINATION ${package_dir}
        COMPONENT Development)
configure_package_config_file(cmake/crvrendrConfig.cmake.in crvrendrConfig.cmake
                              INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(crvrendrConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/crvrendrConfig.cmake
              ${PROJECT_BINARY_DIR}/crvrendrConfigVersion.cmake
        DESTINATION ${package_dir} COMPONENT Development)
