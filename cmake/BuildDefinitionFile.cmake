# cmake -DPROGRAM=<Tessora> -DBIN_FILE=<Tessora.bin> -P BuildDefinitionFile.cmake
# Runs the program's definition build mode, which ends with 5000 when the file was built; the system
# keeps the low 8 bits of an exit code, so that is seen as 136.
file(REMOVE "${BIN_FILE}")
execute_process(COMMAND "${PROGRAM}" --AppCfg -EncryptDump RESULT_VARIABLE result)
if(NOT result EQUAL 136)
  message(FATAL_ERROR "Building ${BIN_FILE} failed with exit code ${result}")
endif()
