# Makes the demo library in both of its forms, once for a whole ctest run, for the suites
# that compare the two (tests/cli/demotwins.h):
#   cmake -DCLI=<velmora-cli> -DDIR=<folder> -P demotwins.cmake
# DIR/files is the library of BIN files, DIR/uop the folder of its archive, and
# DIR/uop-demo-output.txt what `demo --uop` printed.
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
execute_process(COMMAND "${CLI}" demo "${DIR}/files" RESULT_VARIABLE files_exit OUTPUT_QUIET ERROR_VARIABLE files_said)
if(NOT files_exit EQUAL 0)
  message(FATAL_ERROR "demo ${DIR}/files ended with ${files_exit}: ${files_said}")
endif()
execute_process(COMMAND "${CLI}" demo "${DIR}/uop" --uop RESULT_VARIABLE uop_exit OUTPUT_VARIABLE uop_out
                ERROR_VARIABLE uop_said)
if(NOT uop_exit EQUAL 0)
  message(FATAL_ERROR "demo ${DIR}/uop --uop ended with ${uop_exit}: ${uop_said}")
endif()
file(WRITE "${DIR}/uop-demo-output.txt" "${uop_out}")
