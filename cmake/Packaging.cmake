# What a Debian package adds to the program's install rules: the manual
# pages, the AppStream metadata, the package's documents and examples; and
# the package itself (cpack -G DEB in the build folder).

find_program(GZIP_PROGRAM gzip REQUIRED)

# Manual pages, with the version filled in, installed compressed.
set(halvern_man_pages "")
foreach(page Halvern.1 halvern-poweroff.5)
    configure_file("${PROJECT_SOURCE_DIR}/docs/man/${page}" "${PROJECT_BINARY_DIR}/man/${page}" @ONLY)
    add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/man/${page}.gz"
        COMMAND "${GZIP_PROGRAM}" -9 -n -f -k "${PROJECT_BINARY_DIR}/man/${page}"
        DEPENDS "${PROJECT_BINARY_DIR}/man/${page}" VERBATIM)
    list(APPEND halvern_man_pages "${PROJECT_BINARY_DIR}/man/${page}.gz")
    string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section "${page}")
    install(FILES "${PROJECT_BINARY_DIR}/man/${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${section}")
endforeach()

configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in" "${PROJECT_BINARY_DIR}/packaging/changelog" @ONLY)
add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/packaging/changelog.gz"
    COMMAND "${GZIP_PROGRAM}" -9 -n -f -k "${PROJECT_BINARY_DIR}/packaging/changelog"
    DEPENDS "${PROJECT_BINARY_DIR}/packaging/changelog" VERBATIM)
add_custom_target(halvern_package_files ALL
    DEPENDS ${halvern_man_pages} "${PROJECT_BINARY_DIR}/packaging/changelog.gz")

set(halvern_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/halvern")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${PROJECT_BINARY_DIR}/packaging/changelog.gz"
        DESTINATION "${halvern_doc_dir}")
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/docs/guide.md"
        DESTINATION "${halvern_doc_dir}")
# The demo data folder: its tool only records what it would do.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/demo-data" DESTINATION "${halvern_doc_dir}/examples")
# A nightly Halvern --run by a systemd timer, to copy and adapt.
install(FILES "${PROJECT_SOURCE_DIR}/resources/systemd/halvern-run.service"
              "${PROJECT_SOURCE_DIR}/resources/systemd/halvern-run.timer"
        DESTINATION "${halvern_doc_dir}/examples")
# The week schedule's Halvern --due every minute, to copy and adapt.
install(FILES "${PROJECT_SOURCE_DIR}/resources/systemd/halvern-due.service"
              "${PROJECT_SOURCE_DIR}/resources/systemd/halvern-due.timer"
        DESTINATION "${halvern_doc_dir}/examples")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvern)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "The Halvern developers <maintainers@halvern.example.org>")
set(CPACK_PACKAGE_VENDOR "The Halvern developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "remote PC shutdown utility for named groups of PCs")
# The synopsis is the summary above; this is the long description, without
# semicolons, which CMake would take for list separators.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Halvern keeps named groups of PCs and switches off the ticked PCs of the
ticked groups, optionally after a countdown and with a message shown on
the remote screens. Abort! cancels pending countdowns. Linux PCs are
reached through OpenSSH, Windows PCs through Samba's net rpc. A run can
also start by itself at a set time of day, and the program lives in the
system tray.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://halvern.example.org/")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries come from the binaries (dpkg-shlibdeps: Qt Charts for the
# Report window's chart and Qt SVG for saving it; the pictures are drawn at
# build time); the shutdown tool starts ssh for Linux PCs and Samba's net for
# Windows PCs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "openssh-client")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "samba-common-bin")
# Import PCs scans a subnet with nmap where it is installed.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "nmap")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
