# KELMORIA_SANITIZE=ON builds everything (the test suite included) with
# AddressSanitizer and UndefinedBehaviorSanitizer. Undefined behaviour
# aborts the program instead of printing and going on, so a finding fails
# its test. Use a build folder of its own: the flags change every object.
option(KELMORIA_SANITIZE "build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(KELMORIA_SANITIZE)
  if(KELMORIA_FUZZ)
    message(FATAL_ERROR "KELMORIA_SANITIZE and KELMORIA_FUZZ do not go together: the fuzz build has its own sanitizers")
  endif()
  set(KELMORIA_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${KELMORIA_SANITIZE_FLAGS})
  add_link_options(-fsanitize=address,undefined)
  # Leaks count, except those of the libraries in lsan.supp, which keep
  # their state until the process ends. The OpenGL driver is unloaded
  # before the leak check runs, so its leaks have no name to suppress:
  # the GL tests check without leaks. Thread-local memory is not scanned
  # as roots: the Firebird engine loads and unloads libraries with
  # thread-local storage, and the leak check's tracer (GCC 12's runtime on
  # glibc 2.36) stops at the stale dynamic-TLS entry they leave, in any
  # test that opens a database.
  set(KELMORIA_SANITIZE_ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"
      "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0:use_tls=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  set(KELMORIA_SANITIZE_GL_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
endif()
