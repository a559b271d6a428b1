# The fuzz targets: for each, its source in fuzz/ and the libraries it links. Built with
# libFuzzer by fuzz/CMakeLists.txt (-DKENSA_FUZZ=ON) and as corpus replays for ctest by
# tests/fuzz/CMakeLists.txt (any compiler).
set(KENSA_FUZZ_TARGETS picture_reader file_picture_reader code39 barcode_read engine cli_arguments recipe_reader)

set(KENSA_FUZZ_picture_reader_SOURCE PictureReaderFuzz.cpp)
set(KENSA_FUZZ_picture_reader_LIBS kensa_platform Qt6::Gui)
set(KENSA_FUZZ_file_picture_reader_SOURCE FilePictureReaderFuzz.cpp)
set(KENSA_FUZZ_file_picture_reader_LIBS kensa_pictures)
set(KENSA_FUZZ_code39_SOURCE Code39Fuzz.cpp)
set(KENSA_FUZZ_code39_LIBS inspection_core)
set(KENSA_FUZZ_barcode_read_SOURCE BarcodeReadFuzz.cpp)
set(KENSA_FUZZ_barcode_read_LIBS inspection_core)
set(KENSA_FUZZ_engine_SOURCE EngineFuzz.cpp)
set(KENSA_FUZZ_engine_LIBS inspection_core)
set(KENSA_FUZZ_cli_arguments_SOURCE CliArgumentsFuzz.cpp)
set(KENSA_FUZZ_cli_arguments_LIBS kensa_cli_lib Qt6::Gui)
set(KENSA_FUZZ_recipe_reader_SOURCE RecipeReaderFuzz.cpp)
set(KENSA_FUZZ_recipe_reader_LIBS kensa_recipes)

set(KENSA_FUZZ_DIR ${PROJECT_SOURCE_DIR}/fuzz)

# The executable `name` from the fuzz target `target` and the extra sources.
function(kensa_fuzz_executable name target)
  add_executable(${name} ${KENSA_FUZZ_DIR}/${KENSA_FUZZ_${target}_SOURCE} ${ARGN})
  target_link_libraries(${name} PRIVATE ${KENSA_FUZZ_${target}_LIBS})
  target_include_directories(${name} PRIVATE ${KENSA_FUZZ_DIR})
endfunction()
