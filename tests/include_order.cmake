# Fails on an #include under src/ that goes against the library order: a
# library includes only headers of its own folder or of folders listed before
# it in VELLORA_SOURCE_FOLDERS (the top CMakeLists.txt); the application
# library common/qt comes last, and the folders of APP_FOLDERS belong to it
# (they share its place). Only common/qt and its subfolders use widgets, so
# no file outside them includes a header under common/qt/.
#   cmake -DSOURCE_DIR=<src> -DFOLDERS=<folder,...> -DAPP_FOLDERS=<folder,...> -P include_order.cmake
if(NOT SOURCE_DIR OR NOT FOLDERS)
  message(FATAL_ERROR "SOURCE_DIR and FOLDERS are required")
endif()
string(REPLACE "," ";" order "${FOLDERS}")
list(APPEND order common/qt)
string(REPLACE "," ";" app_folders "${APP_FOLDERS}")

# The position of a folder in the order, or -1 when it is none of them.
function(folder_rank folder out)
  list(FIND app_folders "${folder}" app)
  if(NOT app EQUAL -1)
    set(folder common/qt)
  endif()
  list(FIND order "${folder}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(violations 0)
set(checked 0)
foreach(file ${files})
  get_filename_component(dir ${file} DIRECTORY)
  folder_rank("${dir}" own)
  if(own EQUAL -1)
    message(SEND_ERROR "${file}: its folder ${dir} is not in the library order")
    math(EXPR violations "${violations} + 1")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    if(NOT EXISTS ${SOURCE_DIR}/${included})
      continue() # a generated file or one next to the includer
    endif()
    math(EXPR checked "${checked} + 1")
    get_filename_component(target ${included} DIRECTORY)
    folder_rank("${target}" rank)
    if(target MATCHES "^common/qt(/|$)" AND NOT dir MATCHES "^common/qt(/|$)")
      message(SEND_ERROR "${file} (${dir}) includes ${included}, a widgets header outside common/qt")
      math(EXPR violations "${violations} + 1")
    elseif(rank GREATER own)
      message(SEND_ERROR "${file} (${dir}) includes ${included}, of the later library ${target}")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no #include line was read under ${SOURCE_DIR}")
endif()
message(STATUS "${checked} includes read, ${violations} against the library order")
