# Runs the game headless for 600 frames and checks the report it writes; then checks
# that bad arguments stop the game before it runs, with status 2 and one message.
# Called by ctest with -DEMBERWING=<binary> -DWORKDIR=<dir>.
set(report "${WORKDIR}/headless-report.json")
set(prefs "${WORKDIR}/headless-prefs.json")
file(REMOVE "${report}")

function(expect_refused option value)
  execute_process(
    COMMAND "${EMBERWING}" --headless --frames 600 --prefs "${prefs}" "${option}" "${value}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT status EQUAL 2)
    message(FATAL_ERROR "${option} \"${value}\": exit status ${status}, expected 2\n${out}\n${err}")
  endif()
  string(FIND "${err}" "emberwing: ${option}" at)
  string(REGEX MATCHALL "\n" lines "${err}")
  list(LENGTH lines count)
  if(NOT at EQUAL 0 OR NOT count EQUAL 1)
    message(FATAL_ERROR "${option} \"${value}\": expected one message naming the option, got:\n${err}")
  endif()
endfunction()
execute_process(
  COMMAND "${EMBERWING}" --headless --frames 600 --report "${report}" --prefs "${prefs}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "emberwing exited with ${status}\n${out}\n${err}")
endif()
file(READ "${report}" json)
string(JSON frames GET "${json}" frames)
if(NOT frames EQUAL 600)
  message(FATAL_ERROR "report says ${frames} frames, expected 600")
endif()
foreach(key scene gameTime seed log frameMs memory)
  string(JSON type ERROR_VARIABLE missing TYPE "${json}" ${key})
  if(missing)
    message(FATAL_ERROR "report has no \"${key}\": ${json}")
  endif()
endforeach()
foreach(phase update fixed anim render present total)
  string(JSON p99 GET "${json}" frameMs ${phase} p99)
endforeach()
string(JSON errors GET "${json}" log errors)
if(NOT errors EQUAL 0)
  message(FATAL_ERROR "the run logged ${errors} errors\n${err}")
endif()

expect_refused(--scene 99999999999999999999)
expect_refused(--seconds nan)
expect_refused(--seconds 1e13)
expect_refused(--fixed-dt nan)
expect_refused(--script "${WORKDIR}")
expect_refused(--lang "")
expect_refused(--content "")
expect_refused(--report "${WORKDIR}/no-such-folder/report.json")
expect_refused(--screenshot "${WORKDIR}/no-such-folder/shot.png")
message(STATUS "headless run ok: ${frames} frames; bad arguments refused")
