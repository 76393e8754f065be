# Runs the fuzzer for a short while over a fresh corpus seeded with real programs.
# -DFUZZER=<program> -DCORPUS=<dir> -DSEEDS=<file;file...> -DSECONDS=<n>
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
foreach(seed IN LISTS SEEDS)
  file(COPY ${seed} DESTINATION ${CORPUS})
endforeach()
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
                        -artifact_prefix=${CORPUS}/ ${CORPUS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzzer found a fault (see the crash file in ${CORPUS})")
endif()
