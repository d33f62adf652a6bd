# Builds the install source tree: TWRSETUP.INF and the files it lists.
#   -DFILES=<installer/files>  -DOUT=<tree>  [-DTWR4=<program>] [-DTWRSETUP=<installer>]
#   [-DHELP=<twrhelp.txt>]  [-DEXAMPLES=<twr_make_examples>]
# A help text that does not exist (yet) is left out; the INF marks it optional.
file(MAKE_DIRECTORY ${OUT})
foreach(name TWRSETUP.INF TWR4.INI Twr-Demo.txt tonewright.svg)
  file(COPY_FILE ${FILES}/${name} ${OUT}/${name} ONLY_IF_DIFFERENT)
endforeach()

if(TWR4 AND EXISTS ${TWR4})
  file(COPY_FILE ${TWR4} ${OUT}/twr4 ONLY_IF_DIFFERENT)
endif()
if(TWRSETUP AND EXISTS ${TWRSETUP})
  file(COPY_FILE ${TWRSETUP} ${OUT}/twrsetup ONLY_IF_DIFFERENT)
endif()

if(HELP AND EXISTS ${HELP})
  file(COPY_FILE ${HELP} ${OUT}/twrhelp.txt ONLY_IF_DIFFERENT)
else()
  file(REMOVE ${OUT}/twrhelp.txt)
endif()

if(EXAMPLES AND EXISTS ${EXAMPLES})
  execute_process(COMMAND ${EXAMPLES} ${OUT} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "twr_make_examples failed (${result})")
  endif()
endif()
