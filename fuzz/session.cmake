# One fuzzing session from the committed seeds: a fresh work corpus, the
# given seed and number of inputs, and a time bound in case the machine is
# very slow. Run by CTest (api_fuzzer_session) and by scripts/fuzz.sh.
#
#   cmake -DFUZZER=api_fuzzer -DWORK=DIR -DSEEDS=DIR -DARTIFACTS=DIR/ \
#         [-DSEED=N] [-DRUNS=N] [-DSECONDS=N] -P session.cmake
foreach(required FUZZER WORK SEEDS ARTIFACTS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "session.cmake needs -D${required}=...")
  endif()
endforeach()
if(NOT DEFINED SECONDS)
  set(SECONDS 600)
endif()
set(options -max_total_time=${SECONDS} -timeout=30 -max_len=512 -print_final_stats=1
            -artifact_prefix=${ARTIFACTS})
if(DEFINED SEED)
  list(APPEND options -seed=${SEED})
endif()
if(DEFINED RUNS)
  list(APPEND options -runs=${RUNS})
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${FUZZER} ${WORK} ${SEEDS} ${options} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzzer stopped with ${result}: a promise broken (the input is in ${ARTIFACTS})")
endif()
