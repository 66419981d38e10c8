# `cmake --install`: the libraries with their headers, a CMake package (find_package(ViVeza)) and a
# pkg-config file (viveza.pc); the modules, the program and its window in <libdir>/viveza, where the program
# finds its modules beside itself (bin/ZevFileConverter links to it).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KA_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/viveza)
set(KA_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/viveza)
set(KA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ViVeza)

set(KA_INSTALLED_LIBRARIES XV_Alloc XV_Root XV_Ge XV_Gi XV_DbRoot XV_ViVeza)
install(TARGETS ${KA_INSTALLED_LIBRARIES} EXPORT ViVezaTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${KA_INSTALL_INCLUDEDIR})
# A class is found by its name alone, so the headers of every folder of the libraries lie side by side.
file(GLOB_RECURSE KA_PUBLIC_HEADERS CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/alloc/*.h ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/platform/*.inc
     ${PROJECT_SOURCE_DIR}/core/*.h ${PROJECT_SOURCE_DIR}/core/*.inc)
install(FILES ${KA_PUBLIC_HEADERS} DESTINATION ${KA_INSTALL_INCLUDEDIR})
# A host's own new and delete through the library's heap, so that blocks may cross into the libraries.
install(FILES ${PROJECT_SOURCE_DIR}/alloc/KaAllocOperators.cpp DESTINATION ${CMAKE_INSTALL_DATADIR}/viveza)

# The coordinate-system library serves only the geographic module: installed beside the libraries, not exported.
install(TARGETS XV_GeoCs LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS XV_DbIO XV_DbEntities WorkerPool KaGeoData ZevFileConverter ZevFileConverterWindow
        RUNTIME DESTINATION ${KA_INSTALL_MODULEDIR} LIBRARY DESTINATION ${KA_INSTALL_MODULEDIR})
set_target_properties(XV_DbIO XV_DbEntities WorkerPool KaGeoData ZevFileConverter ZevFileConverterWindow
                      PROPERTIES INSTALL_RPATH "$ORIGIN/..")
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK ../${KA_INSTALL_MODULEDIR}/ZevFileConverter
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ZevFileConverter\" SYMBOLIC)")

install(EXPORT ViVezaTargets NAMESPACE ViVeza:: DESTINATION ${KA_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ViVezaConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/ViVezaConfig.cmake
                              INSTALL_DESTINATION ${KA_INSTALL_CMAKEDIR}
                              PATH_VARS KA_INSTALL_MODULEDIR CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/ViVezaConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ViVezaConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/ViVezaConfigVersion.cmake
        DESTINATION ${KA_INSTALL_CMAKEDIR})

# The prefix is found from the file's own place, so that an installed tree may be moved.
file(RELATIVE_PATH KA_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" KA_PC_PREFIX "${KA_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/viveza.pc.in ${CMAKE_CURRENT_BINARY_DIR}/viveza.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/viveza.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
