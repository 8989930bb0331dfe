# A bounded fuzzing run for CTest: seeds the corpus with a few real ADTS frames when the
# ffmpeg tool is there, then fuzzes for SECONDS.
file(MAKE_DIRECTORY ${CORPUS})
find_program(FFMPEG ffmpeg)
if(FFMPEG AND NOT EXISTS ${CORPUS}/seed-stereo.aac)
  execute_process(COMMAND ${FFMPEG} -nostdin -loglevel error -y -f lavfi
      -i "aevalsrc=0.4*sin(2*PI*440*t)|0.3*sin(2*PI*3000*t):s=22050" -t 0.12 -c:a aac -b:a 32k
      -f adts ${CORPUS}/seed-stereo.aac)
  execute_process(COMMAND ${FFMPEG} -nostdin -loglevel error -y -f lavfi
      -i "anoisesrc=r=8000:a=0.3" -t 0.3 -ac 1 -c:a aac -b:a 16k -f adts ${CORPUS}/seed-mono-pns.aac)
endif()
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=2048 -max_len=4096 -seed=11 ${CORPUS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fuzzer failed with ${result}")
endif()
