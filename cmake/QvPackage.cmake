# The Debian package: everything `cmake --install` lays under QV/CTE, below one prefix, with the
# support tool on the PATH. The simulator is a test tool and stays out of it.
# What an installation runs; `--target programa` builds just that.
add_custom_target(programa)
add_dependencies(programa VAREr2 cte-tool DEDida)

set(QV_PACKAGE_PREFIX /opt/qvcte CACHE STRING "Where the Debian package installs QV/CTE")

# cte-tool on the PATH: a link into the package's prefix, made only while CPack stages the
# package (a plain `cmake --install --prefix <root>` must not write outside <root>).
install(CODE "
  if(DEFINED ENV{DESTDIR} AND CMAKE_INSTALL_PREFIX STREQUAL \"${QV_PACKAGE_PREFIX}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}/usr/bin\")
    file(CREATE_LINK \"${QV_PACKAGE_PREFIX}/QV/CTE/cte-tool\" \"\$ENV{DESTDIR}/usr/bin/cte-tool\"
         SYMBOLIC)
  endif()" COMPONENT programa)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qvcte)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QV Sistemas")
set(CPACK_PACKAGE_CONTACT "Suporte QV <suporte@qvsistemas.com.br>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Emissor de CT-e e CT-e OS (VAREr2) para o ERP QV")
set(CPACK_PACKAGING_INSTALL_PREFIX ${QV_PACKAGE_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/pacote)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL programa)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME qvcte_${PROJECT_VERSION}_amd64.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the binaries link, read from them by dpkg-shlibdeps; what they load at run time
# without linking (the fonts the reports draw with) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client, firebird3.0-server")
include(CPack)
