# Installs Ostrabe's sample brand index and brand files beside the program, for
# a first run. Nothing is installed where a liste.dat is already there, and no
# file already present is ever replaced: the user's own data stays as it is.
# Expects OSTRABE_SAMPLE_DIR (the sample folder of the source tree).
set(dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
if(EXISTS "${dest}/liste.dat" OR IS_SYMLINK "${dest}/liste.dat")
  message(STATUS "Kept: ${dest}/liste.dat (sample data not installed)")
else()
  file(GLOB brand_files RELATIVE "${OSTRABE_SAMPLE_DIR}" "${OSTRABE_SAMPLE_DIR}/db/*.dat")
  # The index last, so an interrupted install leaves no index without its files.
  foreach(name IN LISTS brand_files ITEMS liste.dat)
    if(EXISTS "${dest}/${name}" OR IS_SYMLINK "${dest}/${name}")
      message(STATUS "Kept: ${dest}/${name}")
    else()
      get_filename_component(dir "${dest}/${name}" DIRECTORY)
      file(MAKE_DIRECTORY "${dir}")
      file(COPY_FILE "${OSTRABE_SAMPLE_DIR}/${name}" "${dest}/${name}")
      message(STATUS "Installing: ${dest}/${name}")
    endif()
  endforeach()
endif()
