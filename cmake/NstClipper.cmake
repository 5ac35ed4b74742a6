# Clipper 1 (Debian package libpolyclipping-dev) as the imported target Clipper::polyclipping: the
# geometry library's Boolean operations and the engine bench's exact checker link it.
if(NOT TARGET Clipper::polyclipping)
  find_path(NST_POLYCLIPPING_INCLUDE polyclipping/clipper.hpp REQUIRED)
  find_library(NST_POLYCLIPPING_LIBRARY polyclipping REQUIRED)
  add_library(Clipper::polyclipping UNKNOWN IMPORTED)
  set_target_properties(Clipper::polyclipping PROPERTIES
    IMPORTED_LOCATION ${NST_POLYCLIPPING_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${NST_POLYCLIPPING_INCLUDE})
endif()
