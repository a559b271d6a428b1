# Installs the engine as a library: headers under include/kensa (included by their path, as in
# this tree), libkensa.a, and a package configuration so that a program can write
#   find_package(Kensa REQUIRED)
#   target_link_libraries(app PRIVATE Kensa::core)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

foreach(dir bitmap imaging barcode)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kensa/${dir}
          COMPONENT library FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/generated/imaging/Version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kensa/imaging COMPONENT library)

# A thread-sanitised build links its own OpenMP runtime and is not meant for installing.
if(NOT KENSA_SANITIZE STREQUAL "thread")
  install(TARGETS inspection_core EXPORT KensaTargets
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
endif()
