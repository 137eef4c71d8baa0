# Fails when a lower layer includes a higher one: the core (src/data) and the
# list-window framework (src/forms, and its tests) must build without the
# staff program's shell and subsystems, so the public catalogue
# (src/peruselle) can link them alone. Run by CTest: cmake -DSOURCE_DIR=<tree> -P layers.cmake
set(staff shell catalogue readers circulation maintenance import catalogue_terminal peruselle app)

# check(folder forbidden...): no file under the folder includes a header of
# the forbidden folders.
set(found "")
function(check folder)
    list(JOIN ARGN "|" alternatives)
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(f IN LISTS files)
        file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        foreach(line IN LISTS includes)
            if(line MATCHES "include[ \t]*[\"<](\\.\\./)*(${alternatives})/")
                file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
                string(APPEND found "\n  ${rel}: ${line}")
            endif()
        endforeach()
    endforeach()
    set(found "${found}" PARENT_SCOPE)
endfunction()

check(src/data forms ${staff})
check(src/forms ${staff})
check(tests/forms ${staff})
# The public catalogue shares the catalogue's book search; the linker keeps
# it off the staff program's windows.
check(src/peruselle shell readers circulation maintenance import app)

if(found)
    message(FATAL_ERROR "A lower layer includes a higher one:${found}")
endif()
message(STATUS "No lower layer includes a higher one.")
