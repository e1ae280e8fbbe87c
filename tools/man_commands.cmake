# Writes the COMMANDS section of the man page from each command's --help,
# and each subcommand's (lcd print, lcd read ...). The command list comes
# from the tool, so a new command is documented without an edit here. Run
# with -DTOOL=path/to/lptbus -DOUTPUT=file.h2m.
function(words_after out)
  execute_process(COMMAND "${TOOL}" --completion-words ${ARGN} ""
                  OUTPUT_VARIABLE words COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" words "${words}")
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

set(section "[COMMANDS]\n")
function(add_help)
  execute_process(COMMAND "${TOOL}" ${ARGN} --help
                  OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)
  # roff: a backslash is written \e; a line starting with . or ' is text.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(REPLACE ";" " " title "${ARGN}")
  string(APPEND section ".SS ${title}\n.nf\n${help}\n.fi\n")
  set(section "${section}" PARENT_SCOPE)
endfunction()

words_after(commands)
foreach(command IN LISTS commands)
  if(command STREQUAL "")
    continue()
  endif()
  add_help(${command})
  # A word after the command is a subcommand when its help is its own.
  words_after(words ${command})
  foreach(word IN LISTS words)
    if(word STREQUAL "" OR word MATCHES "^-")
      continue()
    endif()
    execute_process(COMMAND "${TOOL}" ${command} ${word} --help
                    OUTPUT_VARIABLE help RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND help MATCHES "Usage: [^ ]+ ${command} ${word}[ \n]")
      add_help(${command} ${word})
    endif()
  endforeach()
endforeach()
file(WRITE "${OUTPUT}" "${section}")
