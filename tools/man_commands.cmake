# Writes the COMMANDS section of the man page from each command's --help.
# The command list comes from the tool, so a new command is documented
# without an edit here. Run with -DTOOL=path/to/lptbus -DOUTPUT=file.h2m.
execute_process(COMMAND "${TOOL}" --completion-words ""
                OUTPUT_VARIABLE commands COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" commands "${commands}")

set(section "[COMMANDS]\n")
foreach(command IN LISTS commands)
  if(command STREQUAL "")
    continue()
  endif()
  execute_process(COMMAND "${TOOL}" ${command} --help
                  OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)
  # roff: a backslash is written \e; a line starting with . or ' is text.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND section ".SS ${command}\n.nf\n${help}\n.fi\n")
endforeach()
file(WRITE "${OUTPUT}" "${section}")
