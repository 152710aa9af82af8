# Compiles one source with the cross compiler (syntax only) and checks the outcome. Without
# EXPECT_ERROR the source must compile. With it the source must fail to compile, and the compiler's
# output must match EXPECT_ERROR, so that a source rejected for another reason (a typo, a missing
# include) does not pass.
#
#   cmake -DCOMPILER=<c++ compiler> -DFLAGS=<flag>|<flag>|... -DSOURCE=<file>
#         [-DEXPECT_ERROR=<regex>] -P compile_check.cmake
foreach(required COMPILER FLAGS SOURCE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "compile_check.cmake needs -D${required}=...")
  endif()
endforeach()

string(REPLACE "|" ";" flags "${FLAGS}")
# The compiler's messages in plain ASCII quotes, whatever the caller's locale.
set(ENV{LC_ALL} C)
execute_process(
  COMMAND ${COMPILER} ${flags} -fsyntax-only ${SOURCE}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
)

if(NOT DEFINED EXPECT_ERROR OR EXPECT_ERROR STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SOURCE} must compile with ${flags}, but did not (${result}):\n${output}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} must not compile with ${flags}, but did")
elseif(NOT output MATCHES "${EXPECT_ERROR}")
  message(FATAL_ERROR
    "${SOURCE} with ${flags} was rejected, but not with an error matching '${EXPECT_ERROR}':\n${output}")
endif()
