# The test programs' working folders, one empty folder for each program under ROOT.
#   cmake -DROOT=DIR -DACTION=empty -P working_folders.cmake   empties them before the tests run
#   cmake -DROOT=DIR -DACTION=check -P working_folders.cmake   fails, naming each, if anything is there
# The folders themselves stay: CTest lists each program's tests from inside its folder.
file(GLOB_RECURSE left LIST_DIRECTORIES true "${ROOT}/*/*")
if(ACTION STREQUAL "empty")
  if(left)
    file(REMOVE_RECURSE ${left})
  endif()
elseif(ACTION STREQUAL "check")
  if(left)
    list(JOIN left "\n  " names)
    message(FATAL_ERROR "A test left this in the folder it ran in (a test writes only to its own "
                        "scratch folder):\n  ${names}")
  endif()
else()
  message(FATAL_ERROR "ACTION must be empty or check, not \"${ACTION}\"")
endif()
