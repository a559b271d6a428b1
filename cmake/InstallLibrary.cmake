# Installs the library (component "library"): the public headers, included as <kensa/...>, the
# static libraries, a CMake package and a pkg-config file, so that a program can write
#   find_package(Kensa REQUIRED)
#   target_link_libraries(app PRIVATE Kensa::core Kensa::pictures Kensa::recipes)
# or build with `pkg-config --cflags --libs kensa`. Nothing beneath the public interface is
# installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kensa DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT library FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/generated/kensa/Version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kensa COMPONENT library)

# A thread-sanitised build links its own OpenMP runtime and is not meant for installing.
if(NOT KENSA_SANITIZE STREQUAL "thread")
  install(TARGETS inspection_core kensa_pictures kensa_recipes kensa_files EXPORT KensaTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)
  set(KENSA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kensa)
  install(EXPORT KensaTargets NAMESPACE Kensa:: DESTINATION ${KENSA_CMAKE_DIR} COMPONENT library)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KensaConfig.cmake.in
                                ${PROJECT_BINARY_DIR}/KensaConfig.cmake
                                INSTALL_DESTINATION ${KENSA_CMAKE_DIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/KensaConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/KensaConfig.cmake ${PROJECT_BINARY_DIR}/KensaConfigVersion.cmake
          DESTINATION ${KENSA_CMAKE_DIR} COMPONENT library)
  # The pkg-config file finds its prefix from where it lies, so any --prefix will do.
  file(RELATIVE_PATH KENSA_PKGCONFIG_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/kensa.pc.in ${PROJECT_BINARY_DIR}/kensa.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/kensa.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT library)
endif()
