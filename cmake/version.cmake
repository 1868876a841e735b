# The program's version lives in src/foundation/version.h (the logon window, the settings file and
# --version take it from there). The build reads it from that header, so that the package version
# cannot drift from what the program says.
#   dravn_read_version(HEADER OUT) sets OUT to "Number-Build", e.g. 11.69-3361, and
#   OUT_NUMBER and OUT_BUILD to the two parts.
function(dravn_read_version header out)
    file(READ "${header}" text)
    foreach(part Number Build)
        if(NOT text MATCHES "constexpr const char\\* ${part} = \"([^\"]+)\"")
            message(FATAL_ERROR "${header}: no ${part} = \"...\"")
        endif()
        set(${part} "${CMAKE_MATCH_1}")
    endforeach()
    set(${out} "${Number}-${Build}" PARENT_SCOPE)
    set(${out}_NUMBER "${Number}" PARENT_SCOPE)
    set(${out}_BUILD "${Build}" PARENT_SCOPE)
endfunction()
