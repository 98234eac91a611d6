# Runs the game headless for 600 frames and checks the report it writes.
# Called by ctest with -DEMBERWING=<binary> -DWORKDIR=<dir>.
set(report "${WORKDIR}/headless-report.json")
set(prefs "${WORKDIR}/headless-prefs.json")
file(REMOVE "${report}")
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
foreach(phase update fixed anim render total)
  string(JSON p99 GET "${json}" frameMs ${phase} p99)
endforeach()
string(JSON errors GET "${json}" log errors)
if(NOT errors EQUAL 0)
  message(FATAL_ERROR "the run logged ${errors} errors\n${err}")
endif()
message(STATUS "headless run ok: ${frames} frames")
