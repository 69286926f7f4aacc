# cmake -DSOURCE=file -DDEST=file -P CopyIfAbsent.cmake
# Copies SOURCE to DEST only when DEST does not exist yet.
if(NOT EXISTS "${DEST}")
    configure_file("${SOURCE}" "${DEST}" COPYONLY)
endif()
