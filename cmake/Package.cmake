# What lets a host find the installed libraries: a CMake package and a pkg-config file. The CMake package can be moved
# with them; the pkg-config file names the prefix, which `pkg-config --define-prefix` finds again after a move.

include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZebImg)
install(EXPORT ZebImgTargets NAMESPACE ZebImg:: FILE ZebImgConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(ZebImgConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZebImgConfigVersion.cmake DESTINATION ${package_dir})

# `cmake --install --prefix` names the prefix only when it installs, so the file is finished then.
set(pc_prefix @pc_prefix@)
configure_file(cmake/zebimg.pc.in zebimg.pc.in @ONLY)
install(CODE "set(pc_prefix \"\${CMAKE_INSTALL_PREFIX}\")
              configure_file(${PROJECT_BINARY_DIR}/zebimg.pc.in ${PROJECT_BINARY_DIR}/zebimg.pc @ONLY)")
install(FILES ${PROJECT_BINARY_DIR}/zebimg.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
