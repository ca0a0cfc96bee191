# Debian packages of the three programs, built by CPack's DEB generator, one package per install
# component: korva-control (the panel), korva-relay (the relay as a system service) and
# korva-headsim (the simulated head). The programs' own install() rules sit next to their
# targets; everything else a package carries is installed here. `scripts/package` builds them.

include(GNUInstallDirs)

set(KORVA_PACKAGE_VENDOR "KORVA Control Deluxe developers")
set(KORVA_PACKAGE_MAINTAINER
    "KORVA Control Deluxe developers <maintainers@korva.example>")
set(KORVA_PACKAGE_HOMEPAGE "https://korva.example/")
# Date of this version, for the Debian changelog and the AppStream release.
set(KORVA_RELEASE_DATE "2026-12-15")
set(KORVA_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 09:00:00 +0000")
set(KORVA_DEB_RELEASE 1)
set(KORVA_DEB_VERSION "${PROJECT_VERSION}-${KORVA_DEB_RELEASE}")

set(pkgsrc ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(pkgbin ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${pkgsrc}/changelog.in ${pkgsrc}/man/korva-control.1 ${pkgsrc}/man/korva-headsim.1
  ${pkgsrc}/man/korva-relay.8)

# The system unit lives where Debian's systemd looks for packaged units.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(KORVA_SYSTEMD_UNIT_DIR_DEFAULT "/lib/systemd/system")
else()
  set(KORVA_SYSTEMD_UNIT_DIR_DEFAULT "${CMAKE_INSTALL_PREFIX}/lib/systemd/system")
endif()
set(KORVA_SYSTEMD_UNIT_DIR "${KORVA_SYSTEMD_UNIT_DIR_DEFAULT}" CACHE PATH
    "Where korva-relay.service is installed")

# Files compressed as Debian wants them: gzip -9 without a name or time stamp, so that two
# builds of one source give the same package.
function(korva_gzip source target)
  execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
endfunction()

# Changelog and copyright in every package's documentation folder.
function(korva_package_docs component)
  set(KORVA_DEB_PACKAGE ${component})
  configure_file(${pkgsrc}/changelog.in ${pkgbin}/${component}/changelog.Debian @ONLY)
  korva_gzip(${pkgbin}/${component}/changelog.Debian ${pkgbin}/${component}/changelog.Debian.gz)
  install(FILES ${pkgsrc}/copyright ${pkgbin}/${component}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${component} COMPONENT ${component})
endfunction()

function(korva_man_page page section component)
  configure_file(${pkgsrc}/man/${page}.${section} ${pkgbin}/man/${page}.${section} @ONLY)
  korva_gzip(${pkgbin}/man/${page}.${section} ${pkgbin}/man/${page}.${section}.gz)
  install(FILES ${pkgbin}/man/${page}.${section}.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

set(KORVA_METAINFO_ID example.korva.control)
set(korva_components "")

if(TARGET korva-control)
  list(APPEND korva_components korva-control)
  korva_package_docs(korva-control)
  korva_man_page(korva-control 1 korva-control)
  configure_file(${pkgsrc}/${KORVA_METAINFO_ID}.metainfo.xml.in
                 ${pkgbin}/${KORVA_METAINFO_ID}.metainfo.xml @ONLY)
  install(FILES ${pkgsrc}/korva-control.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT korva-control)
  install(FILES ${pkgbin}/${KORVA_METAINFO_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT korva-control)
  # The 48 px picture is rendered from the SVG (rsvg-convert -w 48 -h 48) and kept beside it.
  install(FILES ${pkgsrc}/korva-control.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          COMPONENT korva-control)
  install(FILES ${pkgsrc}/korva-control-48.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
          RENAME korva-control.png COMPONENT korva-control)
endif()

if(TARGET korva-relay)
  list(APPEND korva_components korva-relay)
  korva_package_docs(korva-relay)
  korva_man_page(korva-relay 8 korva-relay)
  set(KORVA_RELAY_EXECUTABLE ${CMAKE_INSTALL_FULL_BINDIR}/korva-relay)
  configure_file(${pkgsrc}/korva-relay.service.in ${pkgbin}/korva-relay.service @ONLY)
  install(FILES ${pkgbin}/korva-relay.service
          DESTINATION ${KORVA_SYSTEMD_UNIT_DIR} COMPONENT korva-relay)
  install(FILES ${pkgsrc}/korva-relay.default
          DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/default RENAME korva-relay
          COMPONENT korva-relay)
endif()

if(TARGET korva-headsim)
  list(APPEND korva_components korva-headsim)
  korva_package_docs(korva-headsim)
  korva_man_page(korva-headsim 1 korva-headsim)
endif()

set(CPACK_PACKAGE_NAME korva)
set(CPACK_PACKAGE_VENDOR "${KORVA_PACKAGE_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${KORVA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_COMPONENTS_ALL ${korva_components})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KORVA_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KORVA_PACKAGE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Library dependencies come from dpkg-shlibdeps, never from a list kept by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_KORVA-CONTROL_PACKAGE_NAME korva-control)
set(CPACK_DEBIAN_KORVA-CONTROL_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_KORVA-CONTROL_PACKAGE_SUGGESTS korva-headsim)
set(CPACK_DEBIAN_KORVA-CONTROL_DESCRIPTION
"control panel for KORVA laser projection heads
KORVA Control Deluxe operates a KORVA laser projection head over its serial
line: it switches the head between OFF, STANDBY, TEST and RUN, shows its
status, faults and operating hours, edits the beam-stop and scan-fail windows
and the projection geometry, sets the head's timers and clock, and offers a
terminal for the head's own commands.

A head on another computer's serial port is reached through korva-relay.")

set(CPACK_DEBIAN_KORVA-RELAY_PACKAGE_NAME korva-relay)
set(CPACK_DEBIAN_KORVA-RELAY_PACKAGE_SECTION net)
# The maintainer scripts create and remove the service user.
set(CPACK_DEBIAN_KORVA-RELAY_PACKAGE_DEPENDS adduser)
set(CPACK_DEBIAN_KORVA-RELAY_PACKAGE_CONTROL_EXTRA
    ${pkgsrc}/relay/conffiles ${pkgsrc}/relay/postinst ${pkgsrc}/relay/prerm
    ${pkgsrc}/relay/postrm)
set(CPACK_DEBIAN_KORVA-RELAY_DESCRIPTION
"relay for remote operation of KORVA laser heads
korva-relay lets KORVA Control Deluxe on another computer drive a KORVA laser
projection head on this computer's serial port. It serves the relay interface
(DCE/RPC over TCP port 1004) and calls the panel back on TCP port 1005; only
the panel addresses it is told to allow may use it.

The package runs it as a hardened systemd service under a system user of its
own. The service stays idle until the head's port is set in
/etc/default/korva-relay.")

set(CPACK_DEBIAN_KORVA-HEADSIM_PACKAGE_NAME korva-headsim)
set(CPACK_DEBIAN_KORVA-HEADSIM_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_KORVA-HEADSIM_DESCRIPTION
"simulated KORVA laser head for demonstrations and training
korva-headsim plays a KORVA laser projection head on a pseudo-terminal, so
that KORVA Control Deluxe can be shown and learnt without a laser. It keeps
the head's state, answers every command of the head's serial interface and
can be told to misbehave: silence, refused commands, faults, unasked error
output and timer events.")

include(CPack)
