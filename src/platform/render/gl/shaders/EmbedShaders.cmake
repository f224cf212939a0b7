# Turns the renderer's GLSL files into one C++ source of raw string literals,
# so that the game needs no shader files at run time.
#   cmake -DSHADER_DIR=<folder of *.vert and *.frag> -DOUTPUT=<file.cpp> -P EmbedShaders.cmake
# "mesh.vert" becomes pz::shaders::kMeshVertex, "text.frag" kTextFragment;
# GlShaderSources.h declares them.
if(NOT SHADER_DIR OR NOT OUTPUT)
  message(FATAL_ERROR "EmbedShaders.cmake needs SHADER_DIR and OUTPUT")
endif()

file(GLOB shaders ${SHADER_DIR}/*.vert ${SHADER_DIR}/*.frag)
list(SORT shaders)
set(text "// Made by EmbedShaders.cmake from the files in src/platform/render/gl/shaders.\n")
string(APPEND text "// Edit those files, not this one.\n\n")
string(APPEND text "#include \"platform/render/gl/GlShaderSources.h\"\n\nnamespace pz::shaders {\n")
foreach(shader ${shaders})
  get_filename_component(base ${shader} NAME_WE)
  get_filename_component(stage ${shader} LAST_EXT)
  if(stage STREQUAL ".vert")
    set(stage "Vertex")
  else()
    set(stage "Fragment")
  endif()
  string(SUBSTRING ${base} 0 1 first)
  string(SUBSTRING ${base} 1 -1 rest)
  string(TOUPPER ${first} first)
  file(READ ${shader} source)
  string(FIND "${source}" ")glsl\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${shader} holds )glsl\", which would end its string literal")
  endif()
  string(APPEND text "\nconst char* const k${first}${rest}${stage} = R\"glsl(${source})glsl\";\n")
endforeach()
string(APPEND text "\n}  // namespace pz::shaders\n")

# Rewritten only when it changes, so that an unchanged shader rebuilds nothing.
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
