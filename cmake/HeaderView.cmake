# velmora_header_view(<var> <folder> <path>): an include folder that holds only a link
# named <path> (such as core/render) to the source folder <folder>, so that a target
# publishing it shows its own headers and nothing beside them. Sets <var> to the folder.
function(velmora_header_view var folder path)
  string(REPLACE "/" "_" name ${path})
  set(view ${CMAKE_CURRENT_BINARY_DIR}/include/${name})
  get_filename_component(parent ${view}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${view}/${path})
    file(CREATE_LINK ${folder} ${view}/${path} SYMBOLIC)
  endif()
  set(${var} ${view} PARENT_SCOPE)
endfunction()
