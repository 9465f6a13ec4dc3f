# Fails the build when the intro linked at two bases differs (an absolute reference to
# one of its own labels), else copies it to OUTPUT.
#   cmake -DFIRST=a.bin -DSECOND=b.bin -DOUTPUT=int.dll -P CheckRelocatable.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FIRST} ${SECOND} RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "The intro is not position-independent: linked at two bases it gives different "
                      "bytes (${FIRST}, ${SECOND}). Address its own labels relative to the PC.")
endif()
file(SIZE ${FIRST} size)
if(size LESS 37344)
  message(FATAL_ERROR "The intro is ${size} bytes, shorter than its picture area's end (37344).")
endif()
configure_file(${FIRST} ${OUTPUT} COPYONLY)
