# libmypaint is the peer the simple brush's dab is measured against; only
# this benchmark links it, and only where it is installed.
pkg_check_modules(LIBMYPAINT IMPORTED_TARGET libmypaint)
if(LIBMYPAINT_FOUND)
  target_link_libraries(bench_${name} PRIVATE PkgConfig::LIBMYPAINT)
  target_compile_definitions(bench_${name} PRIVATE VELLORA_HAVE_LIBMYPAINT=1)
endif()
