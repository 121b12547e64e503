# velmo_embed_manifest(<target>)
# Embeds the Windows application manifest (packaging/windows/velmo.manifest)
# in the program <target>; nothing on other systems. Included by the top
# folder, which is where the resource compiler has to be enabled.
if(WIN32)
  enable_language(RC)
endif()

function(velmo_embed_manifest target)
  if(NOT WIN32)
    return()
  endif()
  set(folder ${PROJECT_SOURCE_DIR}/packaging/windows)
  set_source_files_properties(${folder}/manifest.rc PROPERTIES OBJECT_DEPENDS ${folder}/velmo.manifest)
  target_sources(${target} PRIVATE ${folder}/manifest.rc)
endfunction()
