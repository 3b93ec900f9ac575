# What lets a host find the installed libraries: a CMake package and a pkg-config file. Both can be moved with them.

include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZebImg)
install(EXPORT ZebImgTargets NAMESPACE ZebImg:: FILE ZebImgConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(ZebImgConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZebImgConfigVersion.cmake DESTINATION ${package_dir})

file(RELATIVE_PATH pc_to_include ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/zebimg.pc.in zebimg.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zebimg.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
