# Writes a linker dynamic list of every symbol the media module names (the ones it needs and the
# ones it defines), so the executable exports just those of its own.
#   cmake -DNM=<nm> -DMODULO=<module.so> -DSALIDA=<list> -P ListaExportadas.cmake
execute_process(COMMAND ${NM} -D ${MODULO} OUTPUT_VARIABLE tabla RESULT_VARIABLE fallo)
if(fallo)
  message(FATAL_ERROR "${NM} no pudo leer ${MODULO}")
endif()
string(REPLACE "\n" ";" lineas "${tabla}")
set(lista "{\n")
foreach(linea ${lineas})
  string(REGEX REPLACE "^.* " "" nombre "${linea}")
  string(REGEX REPLACE "@.*$" "" nombre "${nombre}")
  if(nombre)
    string(APPEND lista "  ${nombre};\n")
  endif()
endforeach()
string(APPEND lista "};\n")
file(WRITE ${SALIDA}.nueva "${lista}")
file(COPY_FILE ${SALIDA}.nueva ${SALIDA} ONLY_IF_DIFFERENT)
