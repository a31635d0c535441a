# Where an installed tree keeps each part, relative to the install prefix. Linux (the .deb,
# prefix /usr): tvrhost on the PATH, Tovrandi.arx and the stand-in library in a private library
# folder (in the architecture's library folder where the system has one, as Debian keeps
# plug-ins), the page and the examples in a data folder, the documents where Debian keeps them.
# Windows (the zip): one folder holds everything. tvrhost looks for its module and its page
# relative to its own folder (standin/tvrhost/install_layout.h): TVR_MODULE_FROM_BIN and
# TVR_DATA_FROM_BIN say where.
if(WIN32)
  set(TVR_INSTALL_BINDIR .)
  set(TVR_INSTALL_MODULEDIR .)
  set(TVR_INSTALL_DATADIR .)
  set(TVR_INSTALL_DOCDIR .)
else()
  set(TVR_INSTALL_BINDIR bin)
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(TVR_INSTALL_MODULEDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/tovrandi)
  else()
    set(TVR_INSTALL_MODULEDIR lib/tovrandi)
  endif()
  set(TVR_INSTALL_DATADIR share/tovrandi)
  set(TVR_INSTALL_DOCDIR share/doc/tovrandi)
  set(TVR_INSTALL_MANDIR share/man)
endif()
foreach(part MODULE DATA)
  file(RELATIVE_PATH TVR_${part}_FROM_BIN /${TVR_INSTALL_BINDIR} /${TVR_INSTALL_${part}DIR})
  if(TVR_${part}_FROM_BIN STREQUAL "")
    set(TVR_${part}_FROM_BIN .)
  endif()
endforeach()
