# Writes the intro's labels with their offsets, one "offset type name" a line (nm -n).
#   cmake -DNM=m68k-linux-gnu-nm -DELF=intro.elf -DOUTPUT=intro-symbols.txt -P ListSymbols.cmake
execute_process(COMMAND ${NM} -n ${ELF} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} could not list the symbols of ${ELF}")
endif()
