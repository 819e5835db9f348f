# Packaging checks, run by CTest: the desktop entry and metainfo as installed, and a real install
# into a temporary prefix. Included from cmake/Install.cmake.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)

if(DESKTOP_FILE_VALIDATE)
  add_test(NAME packaging.desktop_file_valid
    COMMAND "${DESKTOP_FILE_VALIDATE}" "${MIRABELTO_DESKTOP_FILE}")
else()
  message(WARNING "desktop-file-validate not found (desktop-file-utils): its packaging test is left out")
endif()

if(APPSTREAMCLI)
  # Pedantic and info notes are printed but pass; warnings and errors fail.
  add_test(NAME packaging.metainfo_valid
    COMMAND "${APPSTREAMCLI}" validate --pedantic --no-net "${MIRABELTO_METAINFO_FILE}")
else()
  message(WARNING "appstreamcli not found (appstream): its packaging test is left out")
endif()

# Needs the built program and content: run after a full build.
add_test(NAME packaging.install_layout
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/install_check.sh" "${CMAKE_BINARY_DIR}" "${MIRABELTO_APP_ID}"
          "${PROJECT_VERSION}" "$<IF:$<BOOL:${MIRABELTO_SCREENSHOTS}>,ON,OFF>" "${MIRABELTO_INSTALL_BINDIR}")
set_tests_properties(packaging.install_layout PROPERTIES TIMEOUT 120)

# The InGame atlas holds each character exactly as rendered, without overlaps, and the Angry atlas
# the four poses of the angry character; each set's sheet its own set's pictures (needs
# mirabelto_content).
foreach(scale IN ITEMS 1 2 3)
  if(scale EQUAL 1)
    set(suffix "")
  else()
    set(suffix "@${scale}x")
  endif()
  set(atlas_sources "")
  foreach(id RANGE 1 10)
    list(APPEND atlas_sources "${MIRABELTO_GEN_CONTENT}/Sprite/Img/Character/normal_${id}${suffix}.png")
  endforeach()
  add_test(NAME packaging.atlas_ingame${suffix}
    COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/atlas_check.py"
            "${MIRABELTO_GEN_CONTENT}/SpriteAtlas/InGame${suffix}.json" ${atlas_sources})
  set(angry_sources "")
  foreach(pose IN ITEMS ojisanAngry_1a ojisanAngry_1b obasanAngry_1a obasanAngry_1b)
    list(APPEND angry_sources "${MIRABELTO_GEN_CONTENT}/Sprite/Img/Angry/${pose}${suffix}.png")
  endforeach()
  add_test(NAME packaging.atlas_angry${suffix}
    COMMAND Python3::Interpreter "${CMAKE_CURRENT_LIST_DIR}/atlas_check.py"
            "${MIRABELTO_GEN_CONTENT}/SpriteAtlas/Angry${suffix}.json" ${angry_sources})
endforeach()

# The window belongs to its launcher: its class is the desktop entry's StartupWMClass and it carries
# the icon (needs a virtual display: xvfb-run, xprop, xdotool; skipped without them).
add_test(NAME packaging.window_matches_launcher
  COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/window_check.sh" $<TARGET_FILE:mirabelto> "${MIRABELTO_DESKTOP_FILE}")
set_tests_properties(packaging.window_matches_launcher PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120
                     ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")

# The Debian package: built by cpack from the built tree, unpacked into a temporary root, and its
# program run headless from there (needs dpkg-dev; skipped without it).
add_test(NAME packaging.debian_package
  COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/deb_check.sh" "${CMAKE_BINARY_DIR}" "${MIRABELTO_APP_ID}"
          "${PROJECT_SOURCE_DIR}" "$<IF:$<BOOL:${MIRABELTO_DPKG_BUILDFLAGS}>,ON,OFF>")
set_tests_properties(packaging.debian_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS packaging)

# --help, the manual page and the bash completion name the same options and values.
add_test(NAME packaging.options_documented_and_completed
  COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/options_check.sh" $<TARGET_FILE:mirabelto>
          "${MIRABELTO_MANPAGE}" "${PROJECT_SOURCE_DIR}/dist/mirabelto.bash-completion")
set_tests_properties(packaging.options_documented_and_completed PROPERTIES LABELS packaging)
