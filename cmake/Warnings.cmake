# Warnings are errors in our own targets; third-party headers come in as system headers.
function(fotorake_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Werror)
    # GCC 12 at -O2 and above takes std::string concatenation for an overlapping __builtin_memcpy inside
    # libstdc++'s char_traits: a false alarm on correct code, so only that warning goes.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
       AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
    # ThreadSanitizer's instrumentation hides from GCC's null-pointer analysis that libstdc++'s strings are
    # never null, so it warns inside std::basic_string; the other flavours keep the warning.
    if(FOTORAKE_TSAN AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-null-dereference)
    endif()
endfunction()
